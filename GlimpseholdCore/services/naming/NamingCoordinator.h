#pragma once

#include "models/NamingQueue.h"
#include "models/ScreenshotRecord.h"
#include "platform/time/Clock.h"
#include "platform/time/TaskSlot.h"
#include "services/library/DraftSaver.h"
#include "services/library/LibraryModel.h"
#include "services/naming/NamingPanelPresenting.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace glimpsehold {

/// The naming window's model and flow: the Inbox records the user works
/// through one at a time, the draft of the one on screen (written into the
/// library once typing pauses, and whenever the user moves on), the folder
/// it goes to, the save and the copy. It writes nothing itself: drafts go
/// through a DraftSaver, saves and copies through the library. The window is
/// reached only through NamingPanelPresenting, made on first use.
///
/// One lives for the whole run. The library window's "Name & Save…" calls
/// open(); start-up connects the library's removals to recordsRemoved().
class NamingCoordinator final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<glimpsehold::ScreenshotRecord> currentRecord READ currentRecord
                   NOTIFY currentRecordChanged)
    Q_PROPERTY(QString draftName READ draftName WRITE setDraftName NOTIFY draftNameChanged)
    Q_PROPERTY(QString draftNote READ draftNote WRITE setDraftNote NOTIFY draftNoteChanged)
    Q_PROPERTY(std::optional<QString> destinationPath READ destinationPath NOTIFY destinationPathChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
    Q_PROPERTY(bool isChoosingFolder READ isChoosingFolder NOTIFY isChoosingFolderChanged)
    Q_PROPERTY(std::optional<QString> panelError READ panelError NOTIFY panelErrorChanged)
    Q_PROPERTY(bool copyConfirmation READ copyConfirmation NOTIFY copyConfirmationChanged)
    Q_PROPERTY(quint64 focusRequest READ focusRequest NOTIFY focusRequestChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(qsizetype pendingCount READ pendingCount NOTIFY pendingCountChanged)

public:
    /// Makes the window the first time the coordinator needs it.
    using PanelFactory = std::function<std::unique_ptr<NamingPanelPresenting>(NamingCoordinator &)>;

    /// How long "Copied" shows after a copy.
    static constexpr Duration copyConfirmationTime = std::chrono::milliseconds(1500);
    /// The title of the alert for a save that failed after the user moved on.
    static inline const QString saveFailedTitle = u"Screenshot Not Saved"_qs;

    /// `library` must outlive the coordinator. `clock` runs the pause before a
    /// draft is written and the copy confirmation.
    NamingCoordinator(LibraryModel &library, PanelFactory makePanel, Clock &clock = Clock::shared(),
                      QObject *parent = nullptr);
    /// Writes what is still typed.
    ~NamingCoordinator() override;

    // --- state

    /// The Inbox record on screen; none when the window has nothing to show.
    [[nodiscard]] const std::optional<ScreenshotRecord> &currentRecord() const { return m_currentRecord; }
    /// The name field as typed; empty for a record whose name is automatic.
    [[nodiscard]] const QString &draftName() const { return m_draftName; }
    void setDraftName(const QString &name);
    [[nodiscard]] const QString &draftNote() const { return m_draftNote; }
    void setDraftNote(const QString &note);
    /// The folder the record will be saved into (its own draft folder, else
    /// the last folder saved into); none until known.
    [[nodiscard]] const std::optional<QString> &destinationPath() const { return m_destinationPath; }
    /// A save started here is running.
    [[nodiscard]] bool isSaving() const { return m_isSaving; }
    [[nodiscard]] bool isChoosingFolder() const { return m_isChoosingFolder; }
    /// One line of failure text inside the panel.
    [[nodiscard]] const std::optional<QString> &panelError() const { return m_panelError; }
    /// "Copied" shows while this is true.
    [[nodiscard]] bool copyConfirmation() const { return m_copyConfirmation; }
    /// Grows by one each time the name field should take the keyboard.
    [[nodiscard]] quint64 focusRequest() const { return m_focusRequest; }
    /// A record is shown, nothing runs, the name is valid and the library
    /// can be written. A missing folder does not count: Save asks for one.
    [[nodiscard]] bool canSave() const;
    /// The records waiting behind the one on screen.
    [[nodiscard]] qsizetype pendingCount() const { return m_queue.pending().size(); }

    [[nodiscard]] LibraryModel &library() const { return m_library; }

    // --- actions

    /// Shows the record (an Inbox record; anything else is ignored) and
    /// focuses its name field. While a save runs it only lines the record up.
    void open(const QUuid &id);
    /// The library removed these records: they leave the queue, and the
    /// window moves on when the one on screen went. Nothing is written for them.
    void recordsRemoved(const QList<QUuid> &ids);
    /// Saves the record on screen into the destination, asking for a folder first when there is none.
    void save();
    /// Puts the record's image on the clipboard; "Copied" shows for a moment.
    void copyImage();
    /// Opens the folder chooser (one at a time); with `thenSave`, a chosen folder is saved into at once.
    void changeFolder(bool thenSave);
    /// Makes `folder` the destination and keeps it in the record's draft.
    void chooseDestination(const QString &folder);
    /// Leaves the record in the Inbox with its draft and shows the next one.
    void nameLater();
    /// The user closed the window: the draft is written and the queue emptied.
    void panelWillClose();
    /// Writes the draft of the record on screen into the library, with the
    /// folder as given (unchanged keeps the record's own).
    void persistDraft(const LibraryModel::DraftDestination &destination);

signals:
    void currentRecordChanged();
    void draftNameChanged();
    void draftNoteChanged();
    void destinationPathChanged();
    void isSavingChanged();
    void isChoosingFolderChanged();
    void panelErrorChanged();
    void copyConfirmationChanged();
    void focusRequestChanged();
    void canSaveChanged();
    void pendingCountChanged();

private:
    NamingPanelPresenting &panel();
    /// Shows `id` with its stored draft, without writing anything.
    void load(const QUuid &id);
    /// Writes the draft as typed, now.
    void flushDraft();
    void scheduleDraftSave();
    /// The next waiting record that is still in the Inbox, or the window closes.
    void advance();
    void requestFocus();
    /// Saves into `folder`; never cancelled. What the user sees of its end
    /// depends on what is on screen when it ends.
    static QCoro::Task<> runSave(QPointer<NamingCoordinator> self, QUuid id, QString stem, QString folder);
    void saveFailed(const QUuid &id, const QString &message);

    void setCurrentRecord(std::optional<ScreenshotRecord> record);
    void setDestinationPath(std::optional<QString> path);
    void setIsSaving(bool saving);
    void setIsChoosingFolder(bool choosing);
    void setPanelError(std::optional<QString> error);
    void setCopyConfirmation(bool shown);
    /// Tells the derived values that changed since they were last told.
    void refreshDerived();

    LibraryModel &m_library;
    PanelFactory m_makePanel;
    std::unique_ptr<NamingPanelPresenting> m_panel;
    NamingQueue m_queue;
    std::optional<ScreenshotRecord> m_currentRecord;
    QString m_draftName;
    QString m_draftNote;
    std::optional<QString> m_destinationPath;
    bool m_isSaving = false;
    bool m_isChoosingFolder = false;
    std::optional<QString> m_panelError;
    bool m_copyConfirmation = false;
    quint64 m_focusRequest = 0;
    bool m_isLoadingDraft = false;
    bool m_toldCanSave = false;
    qsizetype m_toldPendingCount = 0;
    TaskSlot m_copyReset;
    // Last, so it goes first: its final write may still report to the members above.
    DraftSaver m_drafts;
};

} // namespace glimpsehold
