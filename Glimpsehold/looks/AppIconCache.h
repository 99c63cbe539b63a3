#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

namespace glimpsehold {

/// The icons of the applications screenshots came from, looked up once per
/// application and kept for the life of the process, so lists and inspectors
/// that redraw often do not ask the desktop again. GUI thread only.
class AppIconCache {
public:
    /// The icon of the installed application with this identifier (its
    /// desktop-file id): none when no such application is installed; a null
    /// icon when it is installed but neither its icon nor a generic one exists.
    using Resolver = std::function<std::optional<QIcon>(const QString &identifier)>;

    /// Looks up through the desktop entries unless a test passes its own.
    explicit AppIconCache(Resolver resolver = {});

    /// The one table the app's views share, made on first use.
    static AppIconCache &shared();

    /// The installed entry's icon: its image file, else the first of its names
    /// the icon theme (or a "pixmaps" data folder) has, else the theme's generic
    /// program icon. None when no entry has the id.
    [[nodiscard]] static std::optional<QIcon> desktopEntryIcon(const QString &identifier);

    /// None without an identifier, for an application that is not installed
    /// (asked again next time, so a later install is found) or one without any
    /// icon. An installed application is asked about once.
    [[nodiscard]] std::optional<QIcon> icon(const std::optional<QString> &identifier);

    [[nodiscard]] bool holds(const QString &identifier) const { return m_icons.contains(identifier); }

private:
    Resolver m_resolver;
    QHash<QString, QIcon> m_icons;
};

} // namespace glimpsehold
