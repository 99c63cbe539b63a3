#pragma once

#include "looks/DesktopAppearance.h"

#include <QDBusVariant>

#include <cstdint>
#include <optional>

namespace glimpsehold {

/// Reads the desktop's look from the desktop portal's "color-scheme" setting
/// over the session bus, then from GNOME's own "color-scheme" setting, else
/// light; follows the portal's change signal.
class PortalDesktopAppearance final : public DesktopAppearance {
    Q_OBJECT
public:
    explicit PortalDesktopAppearance(QObject *parent = nullptr);

    [[nodiscard]] ColorScheme colorScheme() const override;

private slots:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    [[nodiscard]] static std::optional<std::uint32_t> portalValue();
    [[nodiscard]] static std::optional<QString> gnomeValue();
};

} // namespace glimpsehold
