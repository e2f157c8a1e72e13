#pragma once

// The main window's codec list: the formats, then the presets. Stepping
// through the closed list (the arrow keys, Page Up and Down, Home and End,
// the wheel, typing the first letters of a name) stays among the formats: a
// preset sets every encoder option at once, which the user asks for by
// choosing it in the open list, not by stepping one entry too far.

#include <QComboBox>
#include <QList>

class QStandardItem;

class CodecList : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    // The entries from position on are presets; -1: there are none.
    void setFirstPreset(int position) { m_firstPreset = position; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // A closed list passes over the entries that cannot be chosen: while it
    // steps, the presets cannot be.
    QList<QStandardItem *> holdPresets();
    static void releasePresets(const QList<QStandardItem *> &presets);

    int m_firstPreset = -1;
};
