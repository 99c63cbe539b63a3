/*
 * Picks the first non-empty candidate that isFolder accepts, in a fixed order of preference.
 */
#include "models/FolderChooserStart.h"

namespace glimpsehold::FolderChooserStart {

QString folder(const Candidates &candidates, const std::function<bool(const QString &)> &isFolder)
{
    for (const std::optional<QString> &each :
         {candidates.destination, candidates.lastUsed, std::optional<QString>(candidates.pictures)}) {
        if (each && !each->isEmpty() && isFolder(*each))
            return *each;
    }
    // Home is returned without asking isFolder, even when it is empty.
    return candidates.home;
}

} // namespace glimpsehold::FolderChooserStart
