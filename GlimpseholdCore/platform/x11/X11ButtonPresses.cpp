/*
 * Listens on a private X connection and turns its raw button events into pressed() signals. The
 * constructor selects the events and then watches the socket; each wake-up drains the queue in
 * readEvents(). If a setup step fails, no notifier is made, and its absence keeps readEvents()
 * idle.
 */
#include "platform/x11/X11ButtonPresses.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11RawInput.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <xcb/xinput.h>

namespace glimpsehold {

namespace {

Q_LOGGING_CATEGORY(pressesLog, "local.glimpsehold.native.presses")

} // namespace

X11ButtonPresses::X11ButtonPresses(QObject *parent) : QObject(parent), m_x(std::make_unique<X11Connection>())
{
    xcb_connection_t *c = m_x->get();
    if (!m_x->isOpen())
        return;
    const std::optional<std::uint8_t> opcode = X11RawInput::opcode(c, pressesLog(), "presses outside the tray");
    if (!opcode)
        return;
    m_inputOpcode = *opcode;
    // The request reads the mask words straight after the header, whose length of 1 announces a
    // single 32-bit word, so bits must directly follow head.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    const xcb_void_cookie_t selected = xcb_input_xi_select_events_checked(c, m_x->root(), 1, &mask.head);
    if (xcb_generic_error_t *refused = xcb_request_check(c, selected)) {
        qCWarning(pressesLog) << "the X server refused raw button events (error" << refused->error_code
                              << "): presses outside the tray go unseen";
        std::free(refused);
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11ButtonPresses::readEvents);
    // Events may already wait in libxcb's queue, where the notifier can't see them.
    QMetaObject::invokeMethod(this, &X11ButtonPresses::readEvents, Qt::QueuedConnection);
}

X11ButtonPresses::~X11ButtonPresses() = default;

X11ButtonPresses &X11ButtonPresses::shared()
{
    static auto *presses = new X11ButtonPresses; // lives for the process
    return *presses;
}

bool X11ButtonPresses::isPress(std::uint32_t button)
{
    // Buttons 1 to 3 and those from 8 up count, so 3 and 8 pass while 5 does not; 0 names no
    // button.
    return button != 0 && (button < 4 || button > 7);
}

void X11ButtonPresses::readEvents()
{
    if (!m_notifier)
        return;
    xcb_connection_t *c = m_x->get();
    int presses = 0;
    while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
        const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
        // The mask strips the bit that marks events sent by a client. Extensions share the generic
        // event type, so the event number means something only once the opcode matches.
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC && generic->extension == m_inputOpcode
            && generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
            const auto *press = reinterpret_cast<const xcb_input_raw_button_press_event_t *>(event);
            if (isPress(press->detail))
                ++presses;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(c)) {
        qCWarning(pressesLog) << "the X connection for presses broke: presses outside the tray go unseen";
        // A broken connection's socket can stay readable and keep waking us; without the notifier,
        // later calls return at once. Presses counted so far are still told.
        m_notifier.reset();
    }
    // Told only once the queue is read, so a listener's own X requests can't
    // interleave with reading it.
    for (int press = 0; press < presses; ++press)
        emit pressed();
}

} // namespace glimpsehold
