/*
 * Holds the library window's navigation state and passes requests on as signals. Each setter
 * returns early on an equal value and stores a new one before emitting, so listeners read the new
 * state and writing it back ends there.
 */
#include "services/app/AppRouter.h"

#include "models/RawValues.h"

#include <QMetaMethod>

namespace glimpsehold {

QString rawValue(LibrarySection section)
{
    switch (section) {
    case LibrarySection::inbox:
        return u"inbox"_qs;
    case LibrarySection::saved:
        return u"saved"_qs;
    }
    Q_UNREACHABLE();
}

template <>
std::optional<LibrarySection> fromRaw<LibrarySection>(QStringView raw)
{
    return caseWithRawValue<LibrarySection>(raw);
}

template <>
QList<LibrarySection> allCases<LibrarySection>()
{
    return {LibrarySection::inbox, LibrarySection::saved};
}

AppRouter::AppRouter(QObject *parent) : QObject(parent) {}

bool AppRouter::canOpenSettings() const
{
    // Asked anew at each call, so the answer follows connections made or dropped later.
    return isSignalConnected(QMetaMethod::fromSignal(&AppRouter::settingsRequested));
}

void AppRouter::setLibrarySection(LibrarySection section)
{
    if (section == m_librarySection)
        return;
    m_librarySection = section;
    emit librarySectionChanged();
    // Cleared last: listeners to librarySectionChanged() still see the old section's selection.
    setSelectedRecordID(std::nullopt);
}

void AppRouter::setSelectedRecordID(const std::optional<QUuid> &id)
{
    if (id == m_selectedRecordID)
        return;
    m_selectedRecordID = id;
    emit selectedRecordIDChanged();
}

void AppRouter::setRevealFolderPath(const std::optional<QString> &path)
{
    if (path == m_revealFolderPath)
        return;
    m_revealFolderPath = path;
    emit revealFolderPathChanged();
}

void AppRouter::showLibrary(LibrarySection section)
{
    // When the section is already shown this changes nothing and the selection stays, but both
    // requests below still go out.
    setLibrarySection(section);
    emit libraryWindowRequested();
    emit activationRequested();
}

} // namespace glimpsehold
