#pragma once

#include <QList>
#include <QString>

#include <cstdint>

class QScreen;

namespace glimpsehold::DisplayIdentity {

// X11 has no display numbers of its own, and RandR output ids change when a
// monitor is plugged in again. Every part of the app that names a display
// (capture targets, the tray, notices) goes through these functions so that
// they all agree.

/// The display number of a screen: a non-zero 32-bit hash of its name (the
/// RandR output, "DP-1"), the same in every run of the app.
[[nodiscard]] std::uint32_t displayID(const QScreen &screen);
[[nodiscard]] std::uint32_t displayID(const QString &screenName);

/// The display's stable identity as upper-case UUID text: a name-based UUID
/// (version 5) of the monitor's manufacturer, model and serial number, which
/// follows the monitor from one connector to another. A monitor that reports
/// no serial number is told apart from its twin by the connector's name.
[[nodiscard]] QString stableID(const QScreen &screen);
[[nodiscard]] QString stableID(const QString &manufacturer, const QString &model, const QString &serialNumber,
                               const QString &screenName);

/// Whether a screen of that name is the stand-in xcb makes while no monitor
/// is connected: it is named like the X display (":0.0", "host:1.0"), which
/// no RandR output is. A server without RandR has no outputs to name, and its
/// one screen, named like the display, is real.
[[nodiscard]] bool isPlaceholder(const QString &screenName, bool serverHasRandR);

/// Qt's screens in its own order, without xcb's placeholder: no monitor, no screen.
[[nodiscard]] QList<QScreen *> connectedScreens();

/// The connected screen whose displayID() is `displayID`, or none.
[[nodiscard]] QScreen *screen(std::uint32_t displayID);

/// The first screen, in Qt's screen order, whose geometry holds the pointer;
/// else the primary screen; none when there is no screen at all.
[[nodiscard]] QScreen *underMouse();

} // namespace glimpsehold::DisplayIdentity
