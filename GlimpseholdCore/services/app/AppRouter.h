#pragma once

#include "models/Coding.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace glimpsehold {

/// The two sections of the library window.
enum class LibrarySection { inbox, saved };
/// "inbox" or "saved"; the section itself is never stored.
QString rawValue(LibrarySection section);
template <> std::optional<LibrarySection> fromRaw<LibrarySection>(QStringView raw);
template <> QList<LibrarySection> allCases<LibrarySection>();

/// The one shared navigation state: which section the library window shows,
/// which record is selected there and which saved folder to bring into view,
/// plus the requests through which anything opens the library window, the
/// folder finder or Settings without holding them: start-up answers the
/// signals. GUI thread only.
class AppRouter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(glimpsehold::LibrarySection librarySection READ librarySection WRITE setLibrarySection
                   NOTIFY librarySectionChanged)
    Q_PROPERTY(std::optional<QUuid> selectedRecordID READ selectedRecordID WRITE setSelectedRecordID
                   NOTIFY selectedRecordIDChanged)
    Q_PROPERTY(std::optional<QString> revealFolderPath READ revealFolderPath WRITE setRevealFolderPath
                   NOTIFY revealFolderPathChanged)

public:
    explicit AppRouter(QObject *parent = nullptr);

    [[nodiscard]] LibrarySection librarySection() const { return m_librarySection; }
    /// A different section clears the selection: it never survives a switch.
    void setLibrarySection(LibrarySection section);

    [[nodiscard]] const std::optional<QUuid> &selectedRecordID() const { return m_selectedRecordID; }
    void setSelectedRecordID(const std::optional<QUuid> &id);

    [[nodiscard]] const std::optional<QString> &revealFolderPath() const { return m_revealFolderPath; }
    void setRevealFolderPath(const std::optional<QString> &path);

    /// Asks for the folder finder to show, or to go when it shows.
    void toggleFolderFinder() { emit folderFinderToggleRequested(); }
    /// Whether anything answers openSettings(): there is a Settings window.
    [[nodiscard]] bool canOpenSettings() const;
    void openSettings() { emit settingsRequested(); }

    /// Switches to `section`, opens the library window and brings the app to
    /// the front.
    void showLibrary(LibrarySection section);

signals:
    void librarySectionChanged();
    void selectedRecordIDChanged();
    void revealFolderPathChanged();

    void folderFinderToggleRequested();
    /// Open or re-front the library window; showLibrary() asks first …
    void libraryWindowRequested();
    /// … then for the app to come in front of others.
    void activationRequested();
    void settingsRequested();

private:
    LibrarySection m_librarySection = LibrarySection::inbox;
    std::optional<QUuid> m_selectedRecordID;
    std::optional<QString> m_revealFolderPath;
};

} // namespace glimpsehold
