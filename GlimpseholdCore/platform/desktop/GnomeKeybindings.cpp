/*
 * Gathers the accelerator strings held in GNOME's keybinding settings into one flat list.
 * accelerators() first goes through a fixed set of schemas with appendSchema(), then follows the
 * stored list of paths to the custom keybindings; both routes end in appendKey(), which turns one
 * value into zero or more strings. Each schema is looked up before it is opened, and owning
 * pointers release the GLib objects on every early return. Strings are passed on as stored, so
 * duplicates and empty ones stay in the result.
 */
#include "platform/desktop/GnomeKeybindings.h"

// GIO names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <memory>

namespace glimpsehold::GnomeKeybindings {

namespace {

constexpr const char *keybindingSchemas[] = {
    "org.gnome.desktop.wm.keybindings",
    "org.gnome.shell.keybindings",
    "org.gnome.mutter.keybindings",
    "org.gnome.mutter.wayland.keybindings",
    "org.gnome.settings-daemon.plugins.media-keys",
};
constexpr const char *mediaKeysSchema = "org.gnome.settings-daemon.plugins.media-keys";
constexpr const char *customKeybindingSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr const char *customKeybindingsKey = "custom-keybindings";

// The release function is part of the type, so the pointer carries no extra state; unique_ptr
// doesn't call it for null.
template <typename T, void (*release)(T *)>
struct Releaser {
    void operator()(T *object) const { release(object); }
};
// g_object_unref takes an untyped pointer, so it needs this wrapper to fit Releaser's parameter.
void unrefObject(GSettings *settings) { g_object_unref(settings); }
using SchemaPtr = std::unique_ptr<GSettingsSchema, Releaser<GSettingsSchema, g_settings_schema_unref>>;
using SettingsPtr = std::unique_ptr<GSettings, Releaser<GSettings, unrefObject>>;
using VariantPtr = std::unique_ptr<GVariant, Releaser<GVariant, g_variant_unref>>;
using StrvPtr = std::unique_ptr<gchar *, Releaser<gchar *, g_strfreev>>;
// g_variant_get_strv: the array is ours, its strings stay the variant's.
using BorrowedStrvPtr = std::unique_ptr<const gchar *, decltype(&g_free)>;

// g_settings_new* aborts on a schema that isn't installed, so look it up first.
SchemaPtr lookUp(const char *schemaId)
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (source == nullptr)
        return nullptr;
    // TRUE searches the parent sources as well. The lookup returns a reference of its own, which
    // SchemaPtr gives back, while the default source is only borrowed.
    return SchemaPtr(g_settings_schema_source_lookup(source, schemaId, TRUE));
}

// GSettings refuses (and may abort on) a path that is not "/…/" without "//".
bool isValidPath(const char *path)
{
    // The size is tested first because front() and back() are undefined on an empty view. "/a/b/"
    // passes; "a/b/" and "/a//b/" don't.
    const std::string_view text(path);
    return text.size() >= 1 && text.front() == '/' && text.back() == '/'
        && text.find("//") == std::string_view::npos;
}

SettingsPtr open(const SchemaPtr &schema, const char *path)
{
    return SettingsPtr(g_settings_new_full(schema.get(), nullptr, path));
}

// Text ('s') and lists of text ('as'); other types hold no accelerator.
void appendStrings(GVariant *value, QStringList &out)
{
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
        out.append(QString::fromUtf8(g_variant_get_string(value, nullptr)));
    } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
        gsize count = 0;
        BorrowedStrvPtr strings(g_variant_get_strv(value, &count), g_free);
        for (gsize i = 0; i < count; ++i)
            out.append(QString::fromUtf8(strings.get()[i]));
    }
}

void appendKey(GSettings *settings, const char *key, QStringList &out)
{
    const VariantPtr value(g_settings_get_value(settings, key));
    appendStrings(value.get(), out);
}

void appendSchema(const char *schemaId, QStringList &out)
{
    const SchemaPtr schema = lookUp(schemaId);
    // A schema without a path is relocatable: GSettings can't open it unless the caller supplies
    // one, so it is skipped like a schema that isn't installed.
    if (!schema || g_settings_schema_get_path(schema.get()) == nullptr)
        return;
    const SettingsPtr settings = open(schema, nullptr);
    const StrvPtr keys(g_settings_schema_list_keys(schema.get()));
    for (gchar **key = keys.get(); *key != nullptr; ++key) {
        if (std::string_view(*key) != customKeybindingsKey) // paths, not accelerators
            appendKey(settings.get(), *key, out);
    }
}

void appendCustomKeybindings(QStringList &out)
{
    const SchemaPtr media = lookUp(mediaKeysSchema);
    const SchemaPtr custom = lookUp(customKeybindingSchema);
    // Reading a key the schema lacks aborts the process, so both keys are checked before either is
    // read.
    if (!media || !custom || !g_settings_schema_has_key(media.get(), customKeybindingsKey)
        || !g_settings_schema_has_key(custom.get(), "binding"))
        return;
    const SettingsPtr mediaSettings = open(media, nullptr);
    const VariantPtr paths(g_settings_get_value(mediaSettings.get(), customKeybindingsKey));
    if (!g_variant_is_of_type(paths.get(), G_VARIANT_TYPE_STRING_ARRAY))
        return;
    gsize count = 0;
    BorrowedStrvPtr list(g_variant_get_strv(paths.get(), &count), g_free);
    for (gsize i = 0; i < count; ++i) {
        const char *path = list.get()[i];
        // A malformed path costs only its own entry; the rest of the list is still read. The
        // temporary settings object lives until appendKey() returns.
        if (isValidPath(path))
            appendKey(open(custom, path).get(), "binding", out);
    }
}

} // namespace

QStringList accelerators()
{
    QStringList out;
    for (const char *schemaId : keybindingSchemas)
        appendSchema(schemaId, out);
    appendCustomKeybindings(out);
    return out;
}

} // namespace glimpsehold::GnomeKeybindings
