/*
 * Places windows over their owner, shows message boxes that belong to no window, and closes what
 * is still open when the main window goes. Both ways of showing a box go through one helper, which
 * enters the box in a shared list and takes it out when it finishes. Closing walks that list: a
 * rejected box finishes, and that ends the nested event loop of the caller waiting on it.
 */
#include "widgets/windowhelpers.h"

#include <QApplication>
#include <QDialog>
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
    // Only the left and top edges are limited: with an owner centred at x 300, a window 800 wide
    // would start at -100 and is moved to 0 on a desktop starting there.
    if (screen) {
        const QRect desktop = screen->availableVirtualGeometry();
        topLeft.setX(qMax(topLeft.x(), desktop.left()));
        topLeft.setY(qMax(topLeft.y(), desktop.top()));
    }
    window->move(topLeft);
}

namespace {
QMessageBox *openBox(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    auto box = new QMessageBox(icon, caption, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->setWindowModality(Qt::NonModal);
    shownMessages().append(box);
    QObject::connect(box, &QMessageBox::finished, box, [box] { shownMessages().removeAll(box); });
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}
} // namespace

void ShowMessage(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox *box = openBox(icon, caption, text);
    QEventLoop loop;
    QObject::connect(box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

void OpenMessage(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    openBox(icon, caption, text);
}

void CloseMessages()
{
    // A copy, because reject() emits finished, whose handler removes the box from the shared list
    // during this loop.
    const QList<QPointer<QMessageBox>> boxes = shownMessages();
    for (const QPointer<QMessageBox> &box : boxes) {
        if (box)
            box->reject();
    }
}

void CloseOtherWindows(QWidget *mainWindow)
{
    // Closing one popup can uncover another, so the query is repeated; a popup that refuses to
    // close ends the loop, which would otherwise never finish.
    while (QWidget *popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            break;
    }
    CloseMessages();
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window == mainWindow || !window->isVisible())
            continue;
        if (auto dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
        else
            window->close();
    }
}
