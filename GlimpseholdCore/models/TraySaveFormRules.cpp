/*
 * Chooses the save form's wording and the folder list's height from counts and flags, and splits a
 * folder path into the two lines of its row. The title, placeholder and accessible name share one
 * test for several captures, so their wording switches together.
 */
#include "models/TraySaveFormRules.h"

#include <algorithm>

namespace glimpsehold::TraySaveFormRules {

namespace {

constexpr qreal chooseFolderButtonHeight = 38;
constexpr qreal folderRowPitch = 36; // a 32-point row and the 4 points below it
constexpr qreal folderListMaximum = 88;

// A count of 0 is not several, so it gets the singular wording.
bool isSeveral(qsizetype captureCount)
{
    return captureCount >= 2;
}

} // namespace

QString title(qsizetype captureCount)
{
    return isSeveral(captureCount) ? u"Save %1 screenshots"_qs.arg(captureCount) : u"Save screenshot"_qs;
}

QString namePlaceholder(qsizetype captureCount)
{
    return isSeveral(captureCount) ? u"Shared name, e.g. Login flow"_qs : u"Screenshot name"_qs;
}

QString nameAccessibleName(qsizetype captureCount)
{
    return isSeveral(captureCount) ? u"Shared screenshot name"_qs : u"Screenshot name"_qs;
}

QString saveButtonTitle(bool hasDestination)
{
    return hasDestination ? u"Save"_qs : u"Choose folder & Save"_qs;
}

QString successTitle(int savedCount)
{
    // Tests for exactly one, unlike isSeveral, so 0 reads "0 screenshots saved".
    return savedCount == 1 ? u"Screenshot saved"_qs : u"%1 screenshots saved"_qs.arg(savedCount);
}

qreal folderListHeight(qsizetype folderCount)
{
    if (folderCount <= 0)
        return chooseFolderButtonHeight;
    // One folder gives 36 - 2 = 34 and two give 70; three would give 106 and are held to 88.
    return std::min(folderRowPitch * qreal(folderCount) - 2, folderListMaximum);
}

bool isSelected(const std::optional<QString> &destination, const QString &folder)
{
    // An unset destination selects no row, and testing it first guards the dereference.
    return destination && *destination == folder;
}

bool isEditorEnabled(bool isSaving, bool isChoosingFolder)
{
    return !isSaving && !isChoosingFolder;
}

QString folderName(const QString &folder)
{
    // Without a slash this is -1, so mid(0) keeps the whole text. A path ending in a slash, "/"
    // included, has an empty last part and is shown whole.
    const qsizetype slash = folder.lastIndexOf(u'/');
    const QString name = folder.mid(slash + 1);
    return name.isEmpty() ? folder : name;
}

QString parentPath(const QString &folder)
{
    const qsizetype slash = folder.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    // The root needs its own case: for "/tmp" the slash is at 0 and left(0) would lose it.
    return slash == 0 ? u"/"_qs : folder.left(slash);
}

} // namespace glimpsehold::TraySaveFormRules
