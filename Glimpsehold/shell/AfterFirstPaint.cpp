#include "shell/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace glimpsehold {

AfterFirstPaint::AfterFirstPaint(QObject *owner, std::function<void()> work)
    : QObject(owner), m_work(std::move(work))
{
}

void AfterFirstPaint::run(QObject *owner, std::function<void()> work, std::chrono::milliseconds latest)
{
    auto *waiter = new AfterFirstPaint(owner, std::move(work));
    QCoreApplication::instance()->installEventFilter(waiter);
    QTimer::singleShot(latest, waiter, &AfterFirstPaint::finish);
}

bool AfterFirstPaint::eventFilter(QObject *, QEvent *event)
{
    // Queued: the paint is drawn and shown on screen before the work starts.
    if (event->type() == QEvent::Paint)
        QMetaObject::invokeMethod(this, &AfterFirstPaint::finish, Qt::QueuedConnection);
    return false;
}

void AfterFirstPaint::finish()
{
    if (!m_work)
        return; // a paint and the deadline both asked
    QCoreApplication::instance()->removeEventFilter(this);
    const std::function<void()> work = std::exchange(m_work, nullptr);
    deleteLater();
    work();
}

} // namespace glimpsehold
