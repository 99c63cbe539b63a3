/*
 * Decides whether animations should be reduced, from an environment variable, the GNOME setting
 * and the KDE setting. Each source gives an optional, where empty means it has no say, and
 * decide() combines them without reading anything itself. Nothing is cached, so each call to
 * isOn() reads afresh.
 */
#include "platform/ReduceMotion.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtGlobal>

#undef signals // gio uses the word as a member name
#include <gio/gio.h>

namespace glimpsehold::ReduceMotion {

namespace {

std::optional<bool> environmentOverride()
{
    const QByteArray value = qgetenv("GLIMPSEHOLD_REDUCE_MOTION");
    // Only exactly "1" or "0" counts; unset or any other text leaves the choice to the desktop
    // settings.
    if (value == "1")
        return true;
    if (value == "0")
        return false;
    return std::nullopt;
}

std::optional<bool> gnomeAnimations()
{
    // g_settings_new aborts on a schema that is not installed: look it up first.
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return std::nullopt;
    GSettingsSchema *schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (!schema)
        return std::nullopt;
    std::optional<bool> result;
    // Reading a key the schema lacks would abort the process, so its presence is checked first.
    if (g_settings_schema_has_key(schema, "enable-animations")) {
        GSettings *settings = g_settings_new_full(schema, nullptr, nullptr);
        result = g_settings_get_boolean(settings, "enable-animations") != FALSE;
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return result;
}

std::optional<double> kdeAnimationFactor()
{
    const QString path = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, u"kdeglobals"_qs);
    if (path.isEmpty())
        return std::nullopt;
    // kdeglobals is KDE's own INI file; we only read one number from it.
    QSettings kde(path, QSettings::IniFormat);
    // Text that is not a number, or a missing key, leaves this false and the factor empty instead
    // of 0, which would read as animations off.
    bool ok = false;
    const double factor = kde.value(u"KDE/AnimationDurationFactor"_qs).toDouble(&ok);
    return ok ? std::optional(factor) : std::nullopt;
}

} // namespace

bool decide(std::optional<bool> override, std::optional<bool> gnome, std::optional<double> kdeFactor)
{
    if (override)
        return *override;
    // Only animations turned off settles it here; when GNOME has them on, the KDE factor is still
    // consulted.
    if (gnome && !*gnome)
        return true;
    // A factor of 0 gives true and 0.5 gives false; no factor at all gives false.
    return kdeFactor && *kdeFactor <= 0.0;
}

bool isOn()
{
    // Asked first so that a forced answer skips reading both desktop settings.
    if (const auto forced = environmentOverride())
        return *forced;
    return decide(std::nullopt, gnomeAnimations(), kdeAnimationFactor());
}

} // namespace glimpsehold::ReduceMotion
