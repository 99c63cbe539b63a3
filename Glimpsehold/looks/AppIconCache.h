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

    explicit AppIconCache(Resolver resolver);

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
