/*
 * Counts the watchers of one kind of root-window event and has the server send those events only
 * while the count is above zero. The first Watch selects them and the last one deselects them,
 * both through select(). A socket notifier on the private connection calls readEvents(), which
 * drains the queue and emits happened() at most once per pass. If the connection can't be opened
 * or lacks what the kind needs, select() does nothing and watchers simply hear nothing.
 */
#include "platform/x11/X11RootEvents.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11RawInput.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <xcb/xinput.h>

namespace glimpsehold {

namespace {

Q_LOGGING_CATEGORY(rootEventsLog, "local.glimpsehold.native.rootevents")

constexpr std::uint32_t windowChangeMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;

} // namespace

X11RootEvents::Watch::Watch(X11RootEvents &events) : m_events(events)
{
    // Only the step from 0 to 1 sends a request; a second Watch just raises the count.
    if (++m_events.m_watches == 1)
        m_events.select(true);
}

X11RootEvents::Watch::~Watch()
{
    if (--m_events.m_watches == 0)
        m_events.select(false);
}

X11RootEvents::X11RootEvents(Kind kind, QObject *parent)
    : QObject(parent), m_kind(kind), m_x(std::make_unique<X11Connection>())
{
    xcb_connection_t *c = m_x->get();
    if (!m_x->isOpen())
        return;
    if (m_kind == Kind::pointerMotion) {
        const std::optional<std::uint8_t> opcode = X11RawInput::opcode(c, rootEventsLog(), "the pointer's moves");
        if (!opcode)
            return;
        m_inputOpcode = *opcode;
    }
    // Reached only with an open connection and, for motion, a usable opcode. The early returns
    // above leave this false and create no notifier.
    m_canSelect = true;
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11RootEvents::readEvents);
}

X11RootEvents::~X11RootEvents() = default;

X11RootEvents &X11RootEvents::shared(Kind kind)
{
    // Each lives for the process.
    switch (kind) {
    case Kind::pointerMotion: {
        static auto *motion = new X11RootEvents(Kind::pointerMotion);
        return *motion;
    }
    case Kind::windowChanges: {
        static auto *windows = new X11RootEvents(Kind::windowChanges);
        return *windows;
    }
    }
    Q_UNREACHABLE();
}

void X11RootEvents::select(bool selected)
{
    if (!m_canSelect || selected == m_isSelected)
        return;
    xcb_connection_t *c = m_x->get();
    xcb_void_cookie_t request;
    if (m_kind == Kind::pointerMotion) {
        // The request reads its mask words straight after the head, so bits must directly follow
        // it; the 1 in the head counts that single 32-bit word.
        struct {
            xcb_input_event_mask_t head;
            std::uint32_t bits;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, selected ? std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION) : 0};
        request = xcb_input_xi_select_events_checked(c, m_x->root(), 1, &mask.head);
    } else {
        const std::uint32_t mask = selected ? windowChangeMask : 0;
        request = xcb_change_window_attributes_checked(c, m_x->root(), XCB_CW_EVENT_MASK, &mask);
    }
    // Waits for the server's answer. On a refusal m_isSelected keeps its old value, so a later
    // call with the same argument tries again.
    if (xcb_generic_error_t *refused = xcb_request_check(c, request)) {
        qCWarning(rootEventsLog) << "the X server refused to select events on the root (error"
                                 << refused->error_code << ")";
        std::free(refused);
        return;
    }
    m_isSelected = selected;
    // Events may already wait in libxcb's queue, where the notifier can't see them.
    if (selected)
        QMetaObject::invokeMethod(this, &X11RootEvents::readEvents, Qt::QueuedConnection);
}

void X11RootEvents::readEvents()
{
    if (!m_notifier)
        return;
    xcb_connection_t *c = m_x->get();
    bool happenedNow = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
        // The top bit only marks events another client sent with SendEvent; clearing it leaves the
        // type, where 0 is an error.
        const std::uint8_t type = event->response_type & 0x7f;
        if (m_kind == Kind::pointerMotion) {
            const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            happenedNow |= type == XCB_GE_GENERIC && generic->extension == m_inputOpcode
                && generic->event_type == XCB_INPUT_RAW_MOTION;
        } else {
            happenedNow |= type != 0; // anything but an error
        }
        std::free(event);
    }
    // A failed xcb connection never recovers, so the notifier goes and later select() calls return
    // at once.
    if (xcb_connection_has_error(c)) {
        qCWarning(rootEventsLog) << "the X connection for events on the root broke";
        m_notifier.reset();
        m_canSelect = false;
    }
    // Those that came after the last watch went are nobody's business.
    if (happenedNow && m_isSelected)
        emit happened();
}

} // namespace glimpsehold
