/*
 * Watches one window through an event filter and turns its moves and resizes into a single delayed
 * write of its geometry. m_waiting holds the pending timer's id, and 0 means that nothing waits.
 * Hiding, quitting and destruction go through saveWaitingFrame(), which writes early only while a
 * timer is pending.
 */
#include "shared/FrameAutosave.h"

#include "platform/settings/UserDefaults.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace glimpsehold {

FrameAutosave::FrameAutosave(QWidget &window, QString key, std::shared_ptr<UserDefaults> defaults, Clock &clock)
    : m_window(&window), m_key(std::move(key)), m_defaults(std::move(defaults)), m_clock(clock)
{
    window.installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &FrameAutosave::saveWaitingFrame);
}

FrameAutosave::~FrameAutosave()
{
    saveWaitingFrame();
    if (m_window)
        m_window->removeEventFilter(this);
}

bool FrameAutosave::restore()
{
    const auto frame = m_defaults->data(m_key);
    return frame && m_window && m_window->restoreGeometry(*frame);
}

bool FrameAutosave::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // Only frames the user could see: building and restoring move it too.
            if (m_window->isVisible())
                frameChanged();
            break;
        case QEvent::Hide:
            saveWaitingFrame();
            break;
        default:
            break;
        }
    }
    return false;
}

void FrameAutosave::frameChanged()
{
    // Cancelling first restarts the pause: moves at 0, 200 and 400 ms lead to one write at 900 ms.
    m_clock.cancel(m_waiting);
    m_waiting = m_clock.schedule(settlePause, [this] {
        // Zeroed before the write, so a later hide or quit finds nothing waiting.
        m_waiting = 0;
        save();
    });
}

void FrameAutosave::saveWaitingFrame()
{
    if (m_waiting == 0)
        return;
    m_clock.cancel(std::exchange(m_waiting, 0));
    save();
}

void FrameAutosave::save()
{
    if (m_window)
        m_defaults->set(m_key, m_window->saveGeometry());
}

} // namespace glimpsehold
