#pragma once

#include "models/TrayMode.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>

namespace glimpsehold {

/// One connected display as the menu-bar menu offers it.
struct TrayDisplayChoice {
    std::uint32_t id = 0; // never 0 for a real display
    QString name;
    friend bool operator==(const TrayDisplayChoice &, const TrayDisplayChoice &) = default;
};

/// What start-up, the menu-bar menu and the notices use of the root tray
/// controller; the tray fills it. What happens to the tray is told through
/// its signals.
class TrayPlace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    [[nodiscard]] virtual bool isVisible() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void savePreferences() = 0;

    [[nodiscard]] virtual TrayMode mode() const = 0;
    virtual void setMode(TrayMode mode) = 0;
    [[nodiscard]] virtual bool hardwareNotchAvailable() const = 0;
    [[nodiscard]] virtual QList<TrayDisplayChoice> displays() const = 0;
    [[nodiscard]] virtual std::optional<std::uint32_t> preferredDisplayID() const = 0;
    virtual void setPreferredDisplay(std::optional<std::uint32_t> id) = 0;

    /// Drops removed captures from the tray's selection.
    virtual void pruneSelection() = 0;
    /// Shows the tray once a screen exists, when it is enabled.
    virtual void activateAtLaunch() = 0;
    /// Where a notice hangs from the visible tray on `displayID` (none: the
    /// focused display), in global coordinates; none while it is hidden.
    [[nodiscard]] virtual std::optional<QRectF> noticeAnchor(std::optional<std::uint32_t> displayID) const = 0;

signals:
    /// The tray opened, on any display.
    void expanded();
    /// The tray stands elsewhere: its mode or the display chosen for it changed.
    void modeChanged();
};

} // namespace glimpsehold
