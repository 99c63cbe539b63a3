/*
 * Resolves an application's identifier to an icon and keeps the result in a table. icon() answers
 * from that table and calls the resolver on a miss; the default resolver reads the desktop entry
 * and works through ever more general sources for its icon. "Not installed" and "installed without
 * an icon" stay apart on the way, because only the second is remembered.
 */
#include "looks/AppIconCache.h"

#include "platform/desktop/DesktopEntries.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace glimpsehold {

namespace {

// Themes such as Adwaita ship the generic program icon only in its symbolic form.
const QStringList genericProgramIcons{u"application-x-executable"_qs, u"application-x-executable-symbolic"_qs};

QIcon fromFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return {};
    QIcon icon(path);
    // A file that is no image gives an icon that draws nothing.
    return icon.pixmap(QSize(32, 32)).isNull() ? QIcon() : icon;
}

// Older programs install "Icon=name" as a file in a "pixmaps" data folder,
// which desktops search after the icon theme.
QIcon fromPixmapsFolder(const QString &name)
{
    // PNG is looked for first, then SVG, then XPM.
    for (const QString &extension : {u".png"_qs, u".svg"_qs, u".xpm"_qs}) {
        const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                    u"pixmaps/"_qs + name + extension);
        if (!path.isEmpty())
            return fromFile(path);
    }
    return {};
}

QIcon iconFor(const DesktopEntryIcon &described)
{
    if (described.filePath) {
        if (QIcon icon = fromFile(*described.filePath); !icon.isNull())
            return icon;
    }
    // All names are tried in the theme before any in the pixmaps folders, so a theme icon for the
    // second name wins over a pixmaps file for the first.
    for (const QString &name : described.themedNames) {
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    for (const QString &name : described.themedNames) {
        if (QIcon icon = fromPixmapsFolder(name); !icon.isNull())
            return icon;
    }
    for (const QString &name : genericProgramIcons) {
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return {};
}

} // namespace

AppIconCache::AppIconCache(Resolver resolver)
    : m_resolver(resolver ? std::move(resolver) : Resolver(&AppIconCache::desktopEntryIcon))
{
}

AppIconCache &AppIconCache::shared()
{
    // Built on the first call and shared by all later ones, so its icons last as long as the
    // process.
    static AppIconCache cache;
    return cache;
}

std::optional<QIcon> AppIconCache::desktopEntryIcon(const QString &identifier)
{
    const std::optional<DesktopEntryIcon> described = DesktopEntries::icon(identifier);
    if (!described)
        return std::nullopt;
    // May be a null icon, which still tells icon() that the application is installed.
    return iconFor(*described);
}

std::optional<QIcon> AppIconCache::icon(const std::optional<QString> &identifier)
{
    if (!identifier || identifier->isEmpty())
        return std::nullopt;
    auto stored = m_icons.constFind(*identifier);
    if (stored == m_icons.constEnd()) {
        const std::optional<QIcon> found = m_resolver(*identifier);
        // Returns without storing anything, so the next call asks the resolver again.
        if (!found)
            return std::nullopt;
        stored = m_icons.insert(*identifier, *found);
    }
    // A null icon stays in the table to spare another lookup, but callers get none and can draw
    // their placeholder.
    if (stored->isNull())
        return std::nullopt;
    return *stored;
}

} // namespace glimpsehold
