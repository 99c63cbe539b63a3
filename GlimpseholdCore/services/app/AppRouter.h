#pragma once

#include "models/Coding.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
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
/// plus the two callbacks through which anything opens the library window or
/// toggles the folder finder without holding them. GUI thread only.
class AppRouter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(glimpsehold::LibrarySection librarySection READ librarySection WRITE setLibrarySection
                   NOTIFY librarySectionChanged)
    Q_PROPERTY(std::optional<QUuid> selectedRecordID READ selectedRecordID WRITE setSelectedRecordID
                   NOTIFY selectedRecordIDChanged)
    Q_PROPERTY(std::optional<QString> revealFolderPath READ revealFolderPath WRITE setRevealFolderPath
                   NOTIFY revealFolderPathChanged)

public:
    /// `activateApplication` brings the app in front of others; it runs at the
    /// end of every showLibrary().
    explicit AppRouter(std::function<void()> activateApplication = {}, QObject *parent = nullptr);

    [[nodiscard]] LibrarySection librarySection() const { return m_librarySection; }
    /// A different section clears the selection: it never survives a switch.
    void setLibrarySection(LibrarySection section);

    [[nodiscard]] const std::optional<QUuid> &selectedRecordID() const { return m_selectedRecordID; }
    void setSelectedRecordID(const std::optional<QUuid> &id);

    [[nodiscard]] const std::optional<QString> &revealFolderPath() const { return m_revealFolderPath; }
    void setRevealFolderPath(const std::optional<QString> &path);

    /// Shows or dismisses the folder finder; empty until start-up sets it.
    std::function<void()> toggleFolderFinder;
    /// Opens or re-fronts the library window; empty until start-up sets it.
    std::function<void()> openLibraryWindow;
    /// Opens the Settings window; empty while there is none.
    std::function<void()> openSettings;

    /// Switches to `section`, opens the library window and brings the app to
    /// the front.
    void showLibrary(LibrarySection section);

signals:
    void librarySectionChanged();
    void selectedRecordIDChanged();
    void revealFolderPathChanged();

private:
    std::function<void()> m_activateApplication;
    LibrarySection m_librarySection = LibrarySection::inbox;
    std::optional<QUuid> m_selectedRecordID;
    std::optional<QString> m_revealFolderPath;
};

} // namespace glimpsehold
