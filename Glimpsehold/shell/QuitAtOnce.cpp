#include "shell/QuitAtOnce.h"

#include <QCoreApplication>
#include <QEvent>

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
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
        return false;
    // QCoreApplication's own answer to the event, without QApplication's
    // closing of every window before it.
    event->accept();
    QCoreApplication::exit(0);
    return true;
}

} // namespace glimpsehold
