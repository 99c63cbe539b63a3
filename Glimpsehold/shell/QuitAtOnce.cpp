#include "shell/QuitAtOnce.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>

namespace glimpsehold {

QuitAtOnce::QuitAtOnce(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

QuitAtOnce::~QuitAtOnce()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool QuitAtOnce::eventFilter(QObject *watched, QEvent *event)
{
    // A key that no shortcut took reaches the focused control: there the
    // library window's menu is out of reach.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && QKeySequence(static_cast<QKeyEvent *>(event)->keyCombination()) == QKeySequence(Qt::CTRL | Qt::Key_Q)) {
        QCoreApplication::quit();
        return true;
    }
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
        return false;
    // QCoreApplication's own answer to the event, without QApplication's
    // closing of every window before it.
    event->accept();
    QCoreApplication::exit(0);
    return true;
}

} // namespace glimpsehold
