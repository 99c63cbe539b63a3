/*
 * Settles what the tray's root view shows and which drops it takes, as free functions that keep
 * nothing between calls. The same save-session flag steers body and acceptsDrop, so an open form
 * both replaces the footer and refuses files. The list droppedFiles builds has the form
 * acceptsDrop takes.
 */
#include "models/TrayRootRules.h"

#include <QSet>

#include <algorithm>

namespace glimpsehold::TrayRootRules {

HeaderZone headerZone(bool isArtificialNotch, qreal notchHeight)
{
    // Tested first, so a drawn notch wins whatever notchHeight holds.
    if (isArtificialNotch)
        return HeaderZone::drawnNotchThenHeader;
    return notchHeight > 0 ? HeaderZone::notchWings : HeaderZone::plainHeader;
}

CompactForm compactForm(qreal notchHeight, bool isMovable)
{
    // A real height outranks isMovable: a height of 32 with isMovable true gives notch, not
    // islandIcon.
    if (notchHeight > 0)
        return CompactForm::notch;
    return isMovable ? CompactForm::islandIcon : CompactForm::plainHeader;
}

Body body(bool hasSaveSession)
{
    return {hasSaveSession, !hasSaveSession};
}

bool showsRim(bool isCollapsed, bool isNotched)
{
    return !(isCollapsed && isNotched);
}

bool showsDropHighlight(bool isDropTargeted, int draggingCount)
{
    return isDropTargeted && draggingCount == 0;
}

int expandedFadeMilliseconds(bool collapsing)
{
    return collapsing ? 120 : 220;
}

QStringList droppedFiles(const QList<QUrl> &urls, const std::function<QString(const QUrl &)> &localPath)
{
    QStringList files;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        // An empty path leaves its URL out, so the result can be shorter than urls, or empty.
        if (QString path = localPath(url); !path.isEmpty())
            files.append(std::move(path));
    }
    return files;
}

bool acceptsDrop(bool hasSaveSession, const QStringList &files)
{
    return !hasSaveSession && !files.isEmpty();
}

bool pulses(bool isMovable, const QList<QUuid> &before, const QList<QUuid> &after)
{
    if (!isMovable)
        return false;
    // Only additions count: going from a, b to b gives false, from a to c, a gives true.
    const QSet<QUuid> known(before.cbegin(), before.cend());
    return std::any_of(after.cbegin(), after.cend(), [&known](const QUuid &id) { return !known.contains(id); });
}

} // namespace glimpsehold::TrayRootRules
