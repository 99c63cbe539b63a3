/*
 * Decides whether motion should be reduced from an environment variable, a GNOME setting and a KDE
 * config value. isOn() lets the variable settle it before the desktop's settings are read, and
 * otherwise hands both readings to decide(). A source without an answer stays std::nullopt, so it
 * doesn't count as a request.
 */
#include "platform/desktop/ReduceMotion.h"

#include "platform/desktop/GnomeInterfaceSettings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtGlobal>

namespace glimpsehold::ReduceMotion {

namespace {

std::optional<bool> environmentOverride()
{
    const QByteArray value = qgetenv("GLIMPSEHOLD_REDUCE_MOTION");
    // Only these exact texts count; "true" or an unset variable leaves the choice to the desktop.
    if (value == "1")
        return true;
    if (value == "0")
        return false;
    return std::nullopt;
}

std::optional<bool> gnomeAnimations()
{
    return GnomeInterfaceSettings::boolean("enable-animations");
}

std::optional<double> kdeAnimationFactor()
{
    const QString path = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, u"kdeglobals"_qs);
    if (path.isEmpty())
        return std::nullopt;
    // kdeglobals is KDE's own INI file; we only read one number from it.
    QSettings kde(path, QSettings::IniFormat);
    bool ok = false;
    const double factor = kde.value(u"KDE/AnimationDurationFactor"_qs).toDouble(&ok);
    return ok ? std::optional(factor) : std::nullopt;
}

} // namespace

bool decide(std::optional<bool> override, std::optional<bool> gnome, std::optional<double> kdeFactor)
{
    if (override)
        return *override;
    // Enabled GNOME animations don't end the decision: true with a KDE factor of 0.0 still reduces
    // motion, with 0.5 it doesn't.
    if (gnome && !*gnome)
        return true;
    return kdeFactor && *kdeFactor <= 0.0;
}

bool isOn()
{
    if (const auto forced = environmentOverride())
        return *forced;
    return decide(std::nullopt, gnomeAnimations(), kdeAnimationFactor());
}

} // namespace glimpsehold::ReduceMotion
