#pragma once

#include <QString>

#include <optional>

namespace glimpsehold {

/// What a window and its process say about the application behind them.
struct DesktopEntryHints {
    QString desktopFileHint; // _GTK_APPLICATION_ID or _KDE_NET_WM_DESKTOP_FILE
    QString wmInstance;      // WM_CLASS, first part
    QString wmClass;         // WM_CLASS, second part
    QString executable;      // file name of the process's program
};

/// An installed application's .desktop entry.
struct DesktopEntry {
    QString id;   // the desktop-file id, "org.gnome.TextEditor.desktop"
    QString name; // its Name in the user's language
    friend bool operator==(const DesktopEntry &, const DesktopEntry &) = default;
};

/// Finding an application's .desktop entry through GIO, as desktop shells do.
namespace DesktopEntries {

/// The entry the hints point at, tried in this order: the desktop-file hint
/// as an id; WM_CLASS against an entry's StartupWMClass, then against its id;
/// the executable against an entry's program. None when nothing matches.
[[nodiscard]] std::optional<DesktopEntry> find(const DesktopEntryHints &hints);

} // namespace DesktopEntries
} // namespace glimpsehold
