#include "platform/desktop/GnomeInterfaceSettings.h"

// GIO names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace glimpsehold::GnomeInterfaceSettings {

namespace {

// The key's value, or null. g_settings_new aborts on a schema that is not
// installed, so the schema is looked up first.
GVariant *value(const char *key)
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    GSettingsSchema *schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (!schema)
        return nullptr;
    GVariant *result = nullptr;
    if (g_settings_schema_has_key(schema, key)) {
        GSettings *settings = g_settings_new_full(schema, nullptr, nullptr);
        result = g_settings_get_value(settings, key);
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return result;
}

} // namespace

std::optional<bool> boolean(const char *key)
{
    GVariant *stored = value(key);
    if (!stored)
        return std::nullopt;
    std::optional<bool> result;
    if (g_variant_is_of_type(stored, G_VARIANT_TYPE_BOOLEAN))
        result = g_variant_get_boolean(stored) != FALSE;
    g_variant_unref(stored);
    return result;
}

std::optional<QString> string(const char *key)
{
    GVariant *stored = value(key);
    if (!stored)
        return std::nullopt;
    std::optional<QString> result;
    if (g_variant_is_of_type(stored, G_VARIANT_TYPE_STRING))
        result = QString::fromUtf8(g_variant_get_string(stored, nullptr));
    g_variant_unref(stored);
    return result;
}

} // namespace glimpsehold::GnomeInterfaceSettings
