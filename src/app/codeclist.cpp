/*
 * Disables the preset entries while a key or wheel step runs, so that the base class passes over
 * them, then enables them again.
 */
#include "app/codeclist.h"

#include <QStandardItemModel>

QList<QStandardItem *> CodecList::holdPresets()
{
    QList<QStandardItem *> held;
    auto *entries = qobject_cast<QStandardItemModel *>(model());
    if (!entries || m_firstPreset < 0)
        return held;
    for (int position = m_firstPreset; position < count(); ++position) {
        QStandardItem *entry = entries->item(position);
        // Entries disabled beforehand stay out of the returned list, so releasing never enables
        // them.
        if (entry && entry->isEnabled()) {
            entry->setEnabled(false);
            held << entry;
        }
    }
    return held;
}

void CodecList::releasePresets(const QList<QStandardItem *> &presets)
{
    for (QStandardItem *entry : presets)
        entry->setEnabled(true);
}

void CodecList::keyPressEvent(QKeyEvent *event)
{
    const QList<QStandardItem *> held = holdPresets();
    QComboBox::keyPressEvent(event);
    releasePresets(held);
}

void CodecList::wheelEvent(QWheelEvent *event)
{
    const QList<QStandardItem *> held = holdPresets();
    QComboBox::wheelEvent(event);
    // The held pointers are used here, so handling the step must not delete preset entries.
    releasePresets(held);
}
