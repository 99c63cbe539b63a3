#include "library/LibraryAppWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

namespace glimpsehold {

LibraryAppWindow::LibraryAppWindow(QWidget *parent) : QMainWindow(parent)
{
    // Events reach the focused child first; watching the application sees
    // them before that child does.
    qApp->installEventFilter(this);
}

LibraryAppWindow::~LibraryAppWindow()
{
    qApp->removeEventFilter(this);
}

void LibraryAppWindow::closeEvent(QCloseEvent *event)
{
    // An accepted close would also destroy the window on the X server, and
    // the next open would map a new one, with what the window manager kept
    // about the old one gone.
    event->ignore();
    hide();
}

bool LibraryAppWindow::isFindFolderKey(Qt::KeyboardModifiers modifiers, int key)
{
    return (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier && key == Qt::Key_K;
}

bool LibraryAppWindow::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!isFindFolderKey(key->modifiers(), key->key()))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so no shortcut or child handles it; it comes back
        // here as a key press.
        event->accept();
        return true;
    }
    if (findFolder)
        findFolder();
    return true;
}

} // namespace glimpsehold
