/*
 * Finds the desktop entry behind a window from the hints it gives, and describes an entry's icon.
 * find() goes from the most explicit hint to the weakest: the desktop-file id, then the window
 * class, then the executable's name. Each candidate id passes through load(), which turns away
 * implausible and hidden ones. Results are copied into Qt strings, so no GIO object outlives a
 * call.
 */
#include "platform/desktop/DesktopEntries.h"

#include <QFileInfo>
#include <QStringList>

// GLib names struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#pragma pop_macro("signals")

#include <memory>
#include <vector>

namespace glimpsehold::DesktopEntries {

namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfo = std::unique_ptr<GDesktopAppInfo, ObjectUnref>;

// The texts come from other programs' windows: a desktop-file id never holds
// a slash or a NUL, so such a text names no entry.
bool isPlausibleId(const QString &text)
{
    return !text.isEmpty() && !text.contains(u'/') && !text.contains(QChar(0));
}

AppInfo load(const QString &id)
{
    if (!isPlausibleId(id))
        return nullptr;
    AppInfo info(g_desktop_app_info_new(id.toUtf8().constData()));
    // An entry marked Hidden counts as deleted under the desktop entry standard, so it reads as
    // not found.
    if (info && g_desktop_app_info_get_is_hidden(info.get()))
        return nullptr;
    return info;
}

AppInfo loadWithSuffix(const QString &id)
{
    return load(id.endsWith(u".desktop"_qs) ? id : id + u".desktop"_qs);
}

DesktopEntry entry(GDesktopAppInfo *info)
{
    GAppInfo *app = G_APP_INFO(info);
    return {QString::fromUtf8(g_app_info_get_id(app)), QString::fromUtf8(g_app_info_get_name(app))};
}

// The ids GIO's index offers for a text, best matches first.
std::vector<AppInfo> search(const QString &text)
{
    std::vector<AppInfo> found;
    if (!isPlausibleId(text))
        return found;
    // The result is a null-terminated array of string lists, one for each rank of match. Each list
    // is freed after its ids are loaded, the outer array at the end.
    gchar ***groups = g_desktop_app_info_search(text.toUtf8().constData());
    for (gchar ***group = groups; group && *group; ++group) {
        for (gchar **id = *group; *id; ++id) {
            if (AppInfo info = load(QString::fromUtf8(*id)))
                found.push_back(std::move(info));
        }
        g_strfreev(*group);
    }
    g_free(groups);
    return found;
}

std::optional<DesktopEntry> byWindowClass(const DesktopEntryHints &hints)
{
    // The class comes before the instance and is therefore tried first; equal names are kept once.
    QStringList names;
    for (const QString &name : {hints.wmClass, hints.wmInstance}) {
        if (isPlausibleId(name) && !names.contains(name))
            names.append(name);
    }
    if (names.isEmpty())
        return std::nullopt;
    // GIO's search index leaves StartupWMClass out, so every entry is read
    // for it; GIO parses each file once per look-up, a few milliseconds.
    GList *all = g_app_info_get_all();
    std::optional<DesktopEntry> found;
    for (GList *item = all; item; item = item->next) {
        auto *info = G_DESKTOP_APP_INFO(item->data);
        const char *startupClass = g_desktop_app_info_get_startup_wm_class(info);
        // The first match wins. Later items are only passed over, and the whole list is freed
        // after the loop, which entry()'s copies survive.
        if (!found && startupClass && !g_desktop_app_info_get_is_hidden(info)
            && names.contains(QString::fromUtf8(startupClass)))
            found = entry(info);
    }
    g_list_free_full(all, g_object_unref);
    if (found)
        return found;
    for (const QString &name : std::as_const(names)) {
        // The name is tried as given, then in lower case: "Firefox" looks for "Firefox.desktop"
        // and then "firefox.desktop".
        for (const QString &id : {name, name.toLower()}) {
            if (AppInfo info = loadWithSuffix(id))
                return entry(info.get());
        }
    }
    // "org.gnome.Nautilus.desktop" for WM_CLASS "Nautilus"
    for (const QString &name : std::as_const(names)) {
        // The search also matches texts such as an entry's name or keywords, so a hit counts only
        // if its id, or the id's last dotted part, equals one of the names.
        for (const AppInfo &info : search(name)) {
            const QString id = QFileInfo(QString::fromUtf8(g_app_info_get_id(G_APP_INFO(info.get())))).completeBaseName();
            if (names.contains(id, Qt::CaseInsensitive) || names.contains(id.section(u'.', -1), Qt::CaseInsensitive))
                return entry(info.get());
        }
    }
    return std::nullopt;
}

std::optional<DesktopEntry> byExecutable(const QString &executable)
{
    for (const AppInfo &info : search(executable)) {
        const char *program = g_app_info_get_executable(G_APP_INFO(info.get()));
        // Only the file name is compared, so "/usr/bin/gimp" matches "gimp". An executable given
        // with a slash finds nothing, as search() rejects it.
        if (program && QFileInfo(QString::fromUtf8(program)).fileName() == executable)
            return entry(info.get());
    }
    return std::nullopt;
}

} // namespace

std::optional<DesktopEntry> find(const DesktopEntryHints &hints)
{
    if (!hints.desktopFileHint.isEmpty()) {
        // A hint that names no usable entry does not end the look-up; the weaker hints still get
        // their turn.
        if (AppInfo info = loadWithSuffix(hints.desktopFileHint))
            return entry(info.get());
    }
    if (auto found = byWindowClass(hints))
        return found;
    if (!hints.executable.isEmpty())
        return byExecutable(hints.executable);
    return std::nullopt;
}

std::optional<DesktopEntryIcon> icon(const QString &id)
{
    // The id must carry its ".desktop" suffix, as the ids from find() do; none is added here.
    const AppInfo info = load(id);
    if (!info)
        return std::nullopt;
    // An entry without a usable icon yields an empty description, whereas a missing entry yields
    // none.
    DesktopEntryIcon described;
    GIcon *named = g_app_info_get_icon(G_APP_INFO(info.get())); // owned by the entry
    if (named && G_IS_FILE_ICON(named)) {
        // The path is null for an icon that has no local file, and filePath then stays empty. The
        // returned string belongs to this code, unlike the icon.
        if (gchar *path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(named)))) {
            described.filePath = QString::fromUtf8(path);
            g_free(path);
        }
    } else if (named && G_IS_THEMED_ICON(named)) {
        for (const gchar *const *name = g_themed_icon_get_names(G_THEMED_ICON(named)); name && *name; ++name)
            described.themedNames.append(QString::fromUtf8(*name));
    }
    return described;
}

} // namespace glimpsehold::DesktopEntries
