/*
 * Finds which application is in front and describes applications by process. The constructor adds
 * property changes to the root's event mask and installs a native event filter; a change of the
 * active-window property queues activeWindowChanged(), which looks up the front application and
 * emits activated(). Both frontmost() and application() gather window hints and leave the naming
 * to describe(). A process ID is paired with its start time, which is how isTerminated()
 * recognises the process later.
 */
#include "platform/x11/X11RunningApplications.h"

#include "platform/desktop/DesktopEntries.h"
#include "platform/desktop/ProcessInfo.h"

#include <QCoreApplication>
#include <QThread>

namespace glimpsehold {

std::shared_ptr<RunningApplications> RunningApplications::system()
{
    return std::make_shared<X11RunningApplications>();
}

X11RunningApplications::X11RunningApplications(X11Connection &connection, QObject *parent)
    : RunningApplications(parent), m_x(connection), m_windows(connection)
{
    xcb_connection_t *qt = X11Connection::qtConnection();
    // Without both connections no filter is installed, so activations go unreported.
    if (!qt || !m_x.isOpen())
        return;
    m_activeWindowAtom = m_x.atom("_NET_ACTIVE_WINDOW"); // atoms are the server's, the same on every connection
    m_root = m_x.root();
    // Event masks belong to each connection: add ours to what Qt selected on
    // the root, never replace it.
    X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(qt, xcb_get_window_attributes(qt, m_root), X11Error()));
    const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(qt, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(qt);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11RunningApplications::~X11RunningApplications()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11RunningApplications::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    const xcb_property_notify_event_t *property = propertyChangeIn(eventType, message);
    if (!property)
        return false;
    // Several changes before the queued call runs lead to one lookup: if A, B and C become active
    // in quick succession, only C is read.
    if (property->window == m_root && property->atom == m_activeWindowAtom && !m_changePending) {
        // Read the new window after Qt has handled this batch of events, once.
        m_changePending = true;
        QMetaObject::invokeMethod(this, &X11RunningApplications::activeWindowChanged, Qt::QueuedConnection);
    }
    return false; // Qt watches root properties too
}

void X11RunningApplications::activeWindowChanged()
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Cleared before the lookup, so a change filtered from here on queues another call.
    m_changePending = false;
    if (const auto application = frontmost())
        emit activated(*application);
}

std::optional<RunningApplication> X11RunningApplications::frontmost()
{
    const auto active = m_x.rootWindowProperty("_NET_ACTIVE_WINDOW");
    if (!active)
        return std::nullopt;
    const WindowApplicationHints hints = m_windows.applicationHints(*active);
    if (!hints.pid)
        return std::nullopt;
    return describe(*hints.pid, hints);
}

std::optional<RunningApplication> X11RunningApplications::application(qint32 pid)
{
    const auto window = m_windows.windowOf(pid);
    // A process with no window found is still described, from its pid and empty hints, so its name
    // has to come from its program.
    return describe(pid, window ? m_windows.applicationHints(*window) : WindowApplicationHints{pid, {}, {}, {}});
}

bool X11RunningApplications::isTerminated(const RunningApplication &application)
{
    // Process IDs are reused: if pid 4242 was recorded with start time 100 and now has 250, the
    // recorded application is gone. A process without a readable start time compares unequal too.
    return ProcessInfo::startTime(application.pid) != application.startTime;
}

std::optional<RunningApplication> X11RunningApplications::describe(qint32 pid, const WindowApplicationHints &hints)
{
    const auto startTime = ProcessInfo::startTime(pid);
    if (!startTime)
        return std::nullopt;
    // Both names start empty. Only a desktop entry fills the identifier, while the display name
    // falls back to the window class and then to the process name; with none of these the
    // application is still returned, unnamed.
    RunningApplication application{pid, *startTime, std::nullopt, std::nullopt};
    const auto entry = DesktopEntries::find(
        {hints.desktopFileHint, hints.wmInstance, hints.wmClass, ProcessInfo::executableName(pid)});
    if (entry) {
        application.bundleIdentifier = entry->id;
        application.localizedName = entry->name;
    } else if (!hints.wmClass.isEmpty()) {
        application.localizedName = hints.wmClass;
    } else if (const QString name = ProcessInfo::name(pid); !name.isEmpty()) {
        application.localizedName = name;
    }
    return application;
}

} // namespace glimpsehold
