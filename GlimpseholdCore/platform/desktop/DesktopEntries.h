#pragma once

#include <QString>
#include <QStringList>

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

/// What an entry's Icon names: an image file, or names to look up in the
/// desktop's icon theme, best first. Both empty when it names nothing.
struct DesktopEntryIcon {
    std::optional<QString> filePath;
    QStringList themedNames;
    friend bool operator==(const DesktopEntryIcon &, const DesktopEntryIcon &) = default;
};

/// Finding an application's .desktop entry through GIO, as desktop shells do.
namespace DesktopEntries {

/// The entry the hints point at, tried in this order: the desktop-file hint
/// as an id; WM_CLASS against an entry's StartupWMClass, then against its id;
/// the executable against an entry's program. None when nothing matches.
[[nodiscard]] std::optional<DesktopEntry> find(const DesktopEntryHints &hints);

/// The icon of the installed entry with this desktop-file id; none when no
/// such entry is installed or it is hidden.
[[nodiscard]] std::optional<DesktopEntryIcon> icon(const QString &id);

} // namespace DesktopEntries
} // namespace glimpsehold
