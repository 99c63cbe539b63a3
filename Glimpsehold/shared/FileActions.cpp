/*
 * Words the library's dialogs and turns their raw answers into simple results. They run through
 * the replaceable functions in FileDialogs, so a substitute set there answers these calls too.
 */
#include "shared/FileActions.h"

#include "shared/FileDialogs.h"

#include <QFileInfo>

namespace glimpsehold::FileActions {

std::optional<QString> chooseImage(const std::optional<QString> &startingIn)
{
    OpenPanelRequest request{u"Locate Screenshot"_qs, u"Choose"_qs, std::nullopt, false};
    // A folder that no longer exists leaves the request without one, and the dialog picks its own
    // starting place.
    if (startingIn && QFileInfo::exists(*startingIn))
        request.folder = startingIn;
    const QStringList chosen = FileDialogs::runOpenPanel(request);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}

bool confirmTrash(int count, int savedFiles)
{
    const QString message = count == 1 ? u"Move this screenshot to the Trash?"_qs
                                       : u"Move %1 screenshots to the Trash?"_qs.arg(count);
    const QString informative =
        savedFiles > 0
            ? u"The saved PNG and Glimpsehold’s copy go to the Trash, and you can undo for a few seconds. (File manager sync is on in Settings.)"_qs
            : u"Glimpsehold’s copy goes to the Trash, and you can undo for a few seconds. Files you imported from elsewhere aren’t affected."_qs;
    // The answer is the index of the clicked button: 0 is "Move to Trash", and any other value
    // leaves the files alone.
    return FileDialogs::runAlert({message, informative, {u"Move to Trash"_qs, u"Cancel"_qs}}) == 0;
}

} // namespace glimpsehold::FileActions

namespace glimpsehold::ImportPanel {

QStringList chooseImages()
{
    return FileDialogs::runOpenPanel({u"Import Images"_qs, u"Import"_qs, std::nullopt, true});
}

} // namespace glimpsehold::ImportPanel
