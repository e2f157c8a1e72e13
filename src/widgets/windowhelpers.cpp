#include "windowhelpers.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {
// The boxes ShowMessage is showing, innermost last.
QList<QPointer<QMessageBox>> &shownMessages()
{
    static QList<QPointer<QMessageBox>> boxes;
    return boxes;
}
} // namespace

void CenterOverOwner(QWidget *window)
{
    QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    window->ensurePolished();
    window->adjustSize();
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    QPoint topLeft;
    QScreen *screen = owner ? owner->screen() : window->screen();
    if (owner && owner->isVisible())
        topLeft = owner->frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2);
    else if (screen)
        topLeft = screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2);
    if (screen) {
        const QRect desktop = screen->availableVirtualGeometry();
        topLeft.setX(qMax(topLeft.x(), desktop.left()));
        topLeft.setY(qMax(topLeft.y(), desktop.top()));
    }
    window->move(topLeft);
}

void ShowMessage(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    shownMessages().append(&box);
    box.show();
    box.raise();
    box.activateWindow();
    loop.exec();
    shownMessages().removeAll(&box);
}

void CloseMessages()
{
    const QList<QPointer<QMessageBox>> boxes = shownMessages();
    for (const QPointer<QMessageBox> &box : boxes) {
        if (box)
            box->reject();
    }
}
