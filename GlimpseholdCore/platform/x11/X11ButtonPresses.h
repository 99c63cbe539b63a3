#pragma once

#include <QObject>

#include <cstdint>
#include <memory>

class QSocketNotifier;

namespace glimpsehold {

class X11Connection;

/// Every press of a pointer button anywhere on the X display, the moment it
/// happens: XInput 2 raw button events, selected on the root window of a
/// connection of its own. The server sends them whoever holds a grab and
/// however short the press (a touchpad tap lasts a few milliseconds), and
/// selecting them needs no grab. Wheel steps are no presses. Without an X
/// server or XInput 2.1, nothing is reported.
class X11ButtonPresses final : public QObject {
    Q_OBJECT
public:
    explicit X11ButtonPresses(QObject *parent = nullptr);
    ~X11ButtonPresses() override;

    /// The one listener of the process, made on first use on the GUI thread.
    static X11ButtonPresses &shared();

signals:
    /// A button went down somewhere; where the pointer is, ask the pointer.
    void pressed();

private:
    /// Whether a raw press of X button `button` counts: 4 to 7 are steps of
    /// the wheels, not presses.
    [[nodiscard]] static bool isPress(std::uint32_t button);
    void readEvents();

    std::unique_ptr<X11Connection> m_x;
    std::uint8_t m_inputOpcode = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace glimpsehold
