/*
 * Derives everything the row displays from plain values, with no widgets and no disk access, so
 * equal input gives equal state.
 */
#include "naming/DestinationRowState.h"

#include "models/PathNames.h"

namespace glimpsehold {

DestinationRowState DestinationRowState::of(const std::optional<QString> &destination, bool available,
                                            bool isSaving, const QStringList &recentPaths, const QString &home)
{
    DestinationRowState state;
    // Without a destination, name and path stay empty and no warning shows, whatever `available`
    // says.
    if (destination) {
        state.folderName = PathNames::lastComponent(*destination);
        state.folderPath = PathNames::abbreviatingHome(*destination, home);
        state.showsWarning = !available;
    }
    for (const QString &path : recentPaths)
        state.recentFolders << RecentFolder{path, PathNames::lastComponent(path) + u" — "_qs
                                                      + PathNames::abbreviatingHome(path, home)};
    state.canChange = !isSaving;
    // A running save locks both buttons; an empty list locks this one too.
    state.canPickRecent = !isSaving && !state.recentFolders.isEmpty();
    return state;
}

} // namespace glimpsehold
