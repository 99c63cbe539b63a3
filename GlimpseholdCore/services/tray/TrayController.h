#pragma once

#include "models/TrayDropFeedback.h"
#include "models/TrayMode.h"
#include "models/TraySelection.h"
#include "persistence/PreferenceStore.h"
#include "platform/time/TaskSlot.h"
#include "services/images/DragStaging.h"
#include "services/tray/TrayDisplayInfo.h"
#include "services/tray/TrayPanelPresenting.h"
#include "services/tray/TraySaveSession.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSharedPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace glimpsehold {

class AppRouter;
class LibraryModel;
class TrayController;

/// Makes the panel a tray drives.
using TrayPanelFactory = std::function<std::unique_ptr<TrayPanelPresenting>(TrayController &)>;

/// What every tray of the app works with. The root tray hands it on to each
/// tray it makes for a display. `library` and `router` outlive the trays.
struct TrayServices {
    LibraryModel &library;
    /// The views open the library window on the Inbox through it.
    AppRouter &router;
    /// Where dragged-out copies go.
    DragStaging staging;
    PreferenceStore store;
    /// The connected displays, in the desktop's order (TrayDisplayInfo::connected).
    std::function<QList<TrayDisplayInfo>()> connectedDisplays;
    /// The pointer in global coordinates: the root panel's focused display.
    std::function<QPointF()> pointerLocation;
    /// Times every delay of the trays.
    Clock &clock;
    /// Makes the root tray's panel, which keeps one tray per display; given
    /// by the application, whose panels are widgets.
    TrayPanelFactory makeRootPanel;
};

/// The tray's state machine. One root tray, made at start-up, answers the
/// menu, the capture hook and the notices and keeps the tray preferences;
/// its panel makes one child tray per display (makeDisplayTray), which the
/// views of that display observe and call. The controller decides; panels
/// only show it, through TrayPanelPresenting.
///
/// One state machine in one file, in sections: visibility, mode and
/// displays; expansion, collapse and the pointer; selection, trash,
/// messages, drag-out and drops; the inline Name & Save form. Every section
/// changes what holds the tray open, so they share one state (docs/tray.md).
class TrayController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(glimpsehold::TrayMode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool hardwareNotchAvailable READ hardwareNotchAvailable NOTIFY hardwareNotchAvailableChanged)
    Q_PROPERTY(std::optional<quint32> preferredDisplayID READ preferredDisplayID NOTIFY preferredDisplayIDChanged)
    Q_PROPERTY(std::optional<QString> preferredDisplayUUID READ preferredDisplayUUID
                   NOTIFY preferredDisplayUUIDChanged)
    Q_PROPERTY(QList<glimpsehold::TrayDisplayInfo> displays READ displays NOTIFY displaysChanged)
    Q_PROPERTY(bool isCollapsed READ isCollapsed NOTIFY isCollapsedChanged)
    Q_PROPERTY(glimpsehold::TraySelection selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(std::optional<QString> message READ message NOTIFY messageChanged)
    Q_PROPERTY(std::optional<glimpsehold::TrayDropFeedback> dropFeedback READ dropFeedback NOTIFY dropFeedbackChanged)
    Q_PROPERTY(bool isPinned READ isPinned NOTIFY isPinnedChanged)
    Q_PROPERTY(int draggingCount READ draggingCount WRITE setDraggingCount NOTIFY draggingCountChanged)
    Q_PROPERTY(QList<QUuid> pendingTrashIDs READ pendingTrashIDs NOTIFY pendingTrashIDsChanged)
    Q_PROPERTY(QSharedPointer<glimpsehold::TraySaveSession> saveSession READ saveSession NOTIFY saveSessionChanged)
    Q_PROPERTY(bool isDropTargeted READ isDropTargeted WRITE setIsDropTargeted NOTIFY isDropTargetedChanged)

public:
    /// How one tray is made. The root takes the defaults: no panel given, the
    /// mode stored, preferences kept.
    struct Options {
        /// A panel given at construction.
        std::unique_ptr<TrayPanelPresenting> panel;
        /// Makes this tray's panel (a display's tray).
        TrayPanelFactory panelFactory;
        /// Whether the display that matters has a camera notch; none: the
        /// first connected display's.
        std::function<bool()> detectHardwareNotch;
        std::optional<TrayMode> initialMode;
        bool persistsPreferences = true;
    };

    static constexpr Duration messageDuration = std::chrono::seconds(3);
    static constexpr Duration dropFeedbackDuration = std::chrono::milliseconds(1500);
    static constexpr Duration floatingRevealDelay = std::chrono::milliseconds(180);
    static constexpr Duration menuRevealHold = std::chrono::seconds(1);
    static constexpr Duration savedFormDuration = std::chrono::milliseconds(650);
    static constexpr Duration launchRetryDelay = std::chrono::milliseconds(100);
    static constexpr int launchPasses = 30;

    /// Hidden and collapsed whatever was stored; enabled and on the display
    /// preference as stored (a display's tray: always enabled).
    TrayController(TrayServices services, Options options, QObject *parent = nullptr);
    /// The root tray, as start-up makes it.
    explicit TrayController(TrayServices services, QObject *parent = nullptr);
    ~TrayController() override;

    // --- state

    [[nodiscard]] bool isVisible() const { return m_isVisible; }
    [[nodiscard]] bool isEnabled() const { return m_isEnabled; }
    /// The menu's "Tray" switch sets it, then shows or hides.
    void setIsEnabled(bool enabled);
    [[nodiscard]] TrayMode mode() const { return m_mode; }
    [[nodiscard]] bool hardwareNotchAvailable() const { return m_hardwareNotchAvailable; }
    [[nodiscard]] const std::optional<quint32> &preferredDisplayID() const { return m_preferredDisplayID; }
    [[nodiscard]] const std::optional<QString> &preferredDisplayUUID() const { return m_preferredDisplayUUID; }
    /// As last refreshed by displayConfigurationChanged().
    [[nodiscard]] const QList<TrayDisplayInfo> &displays() const { return m_displays; }
    [[nodiscard]] bool persistsPreferences() const { return m_persistsPreferences; }
    [[nodiscard]] bool isCollapsed() const { return m_isCollapsed; }
    [[nodiscard]] const TraySelection &selection() const { return m_selection; }
    /// A short status line, gone 3 s after the last flash().
    [[nodiscard]] const std::optional<QString> &message() const { return m_message; }
    /// The last drop's counts, for 1.5 s.
    [[nodiscard]] const std::optional<TrayDropFeedback> &dropFeedback() const { return m_dropFeedback; }
    [[nodiscard]] bool isPinned() const { return m_isPinned; }
    /// Files being dragged out of this tray; the tiles write it.
    [[nodiscard]] int draggingCount() const { return m_draggingCount; }
    void setDraggingCount(int count);
    /// Captures awaiting the Move-to-Trash confirmation, in Inbox order.
    [[nodiscard]] const QList<QUuid> &pendingTrashIDs() const { return m_pendingTrashIDs; }
    /// The open inline Name & Save form, if any.
    [[nodiscard]] const QSharedPointer<TraySaveSession> &saveSession() const { return m_saveSession; }
    [[nodiscard]] int interactionCount() const { return m_interactionCount; }
    /// A file drag hovers the tray: true expands, false may collapse, on
    /// every assignment (the drop target sets it both ways).
    [[nodiscard]] bool isDropTargeted() const { return m_isDropTargeted; }
    void setIsDropTargeted(bool targeted);

    [[nodiscard]] const TrayServices &services() const { return m_services; }
    /// The panel this tray drives, made on first use.
    [[nodiscard]] TrayPanelPresenting &panel();
    [[nodiscard]] LibraryModel &library() const { return m_services.library; }

    // --- visibility, mode, displays, preferences

    /// A tray for one display, made by the root panel: the same services, the
    /// given panel factory, nothing persisted, a notch exactly when `hasNotch`.
    [[nodiscard]] std::unique_ptr<TrayController> makeDisplayTray(TrayMode mode, bool hasNotch,
                                                                  TrayPanelFactory panelFactory);
    /// On screen, when enabled.
    void show();
    /// Off screen: drops the inline form (its draft written), the pending
    /// trash, the selection, the pin and the holds, collapsed.
    void hide();
    /// The menu's "Tray style": an attached form or the floating island.
    void setMode(TrayMode requested);
    /// The menu's "Display"; none is "All displays".
    void setPreferredDisplay(std::optional<quint32> displayID);
    /// Re-reads the displays; a display that came back under a new number is
    /// found again by its identity.
    void displayConfigurationChanged();
    /// Shows the tray once a screen exists: up to 30 tries, 0.1 s apart.
    void activateAtLaunch();
    /// Writes the persisted state (the root only).
    void savePreferences();
    /// Refits the panel unless an interaction runs.
    void refreshContentLayout();
    /// Where a notice hangs from the visible tray on `displayID`; none while hidden.
    [[nodiscard]] std::optional<QRectF> noticeAnchor(std::optional<std::uint32_t> displayID) const;

    // --- expansion, collapse and the pointer

    /// The compact header: expands, or closes even with the pointer inside.
    void toggleCollapsed();
    void togglePinned();
    /// The floating island's icon: shows, expands and holds it open for 1 s.
    void revealFromMenu();
    /// A mouse-down outside the tray's panel.
    void clickedOutside();
    /// The pointer sample: inside the tray's hover region or not.
    void hoverChanged(bool inside);
    /// A drag, a menu, a live resize or a drop being loaded starts or ends.
    void interactionChanged(bool started);
    /// A drag of the floating island starts or ends.
    void islandMoveChanged(bool moving);

    // --- selection, trash, messages, drag-out and drops

    void click(const QUuid &id, TraySelection::Modifier modifier);
    void clearSelection();
    /// After the Inbox changed: drops what left it from the selection, the
    /// pending trash and an idle form.
    void pruneSelection();
    /// Asks to confirm trashing these captures (none: the selected ones).
    void moveToTrash(const std::optional<QList<QUuid>> &ids = std::nullopt);
    void moveAllToTrash();
    void confirmPendingTrash();
    void cancelPendingTrash();
    /// Shows `text` for 3 s.
    void flash(const QString &text);
    /// The footer's Undo: puts the last removal back and says so, or says
    /// why it could not. Never throws.
    QCoro::Task<> undoLastRemoval();
    /// Escape in the tray's panel: closes the inline form, else cancels the
    /// pending trash, else clears a selection of Inbox captures. False when
    /// there was nothing to undo, so the key goes on.
    bool escape();
    /// Staged copies of what a drag from this tile carries.
    [[nodiscard]] QStringList dragURLs(const QUuid &id);
    /// Imports the dropped files, leaving out the tray's own drag-outs;
    /// returns how many captures were added. The files are copied off the
    /// GUI thread.
    QCoro::Task<int> importDropped(QStringList paths);

    // --- the inline Name & Save form

    /// Opens the form for these captures (none: the selected ones).
    void nameAndSave(const std::optional<QList<QUuid>> &ids = std::nullopt);
    /// Back or Esc: keeps what was typed as the draft and closes the form.
    void cancelInlineSave();
    void chooseInlineSaveFolder(bool thenSave);
    void saveInline();

signals:
    /// The tray opened; a display's tray tells its root too.
    void expanded();
    void isVisibleChanged();
    void isEnabledChanged();
    void modeChanged();
    void hardwareNotchAvailableChanged();
    void preferredDisplayIDChanged();
    void preferredDisplayUUIDChanged();
    void displaysChanged();
    void isCollapsedChanged();
    void selectionChanged();
    void messageChanged();
    void dropFeedbackChanged();
    void isPinnedChanged();
    void draggingCountChanged();
    void pendingTrashIDsChanged();
    /// On every assignment, also of the same session.
    void saveSessionChanged();
    void isDropTargetedChanged();

private:
    /// The notch of the preferred display when it is connected, else the notch test's answer.
    [[nodiscard]] bool resolvedHardwareNotch() const;

    // expansion
    void setExpanded();
    /// Collapses at once when nothing holds the tray open.
    void scheduleCollapse();
    void expandForHover();
    /// The closing every collapse path shares: selection cleared, compact, saved.
    void collapseNow();
    /// Holds the tray open with the answer to a trash until the pointer has
    /// been over the tray and left it, or the answer's time is over.
    void holdForAnswer();
    void endAnswerHold();

    // actions
    /// The Inbox's ids, newest first, read now.
    [[nodiscard]] QList<QUuid> inboxOrder() const;
    /// The given ids, or the selected ones, that are Inbox captures, in order.
    [[nodiscard]] QList<QUuid> qualifying(const std::optional<QList<QUuid>> &ids) const;
    QCoro::Task<> performTrash(QList<QUuid> ids);

    // inline save
    void finishInlineSave();
    /// The form goes, and the panel gives back the keyboard it took for it.
    void closeSaveSession();
    /// Writes the closing form's draft; a failure reaches the library's
    /// notice, since the form that would show it is going.
    void flushClosingDraft(TraySaveSession &session);
    static QCoro::Task<> runInlineSave(QPointer<TrayController> tray, QSharedPointer<TraySaveSession> session);

    void setIsVisible(bool visible);
    void setModeValue(TrayMode mode);
    void setHardwareNotchAvailable(bool available);
    void setPreferredDisplayID(const std::optional<quint32> &id);
    void setPreferredDisplayUUID(const std::optional<QString> &uuid);
    void setDisplays(const QList<TrayDisplayInfo> &displays);
    void setIsCollapsed(bool collapsed);
    void setSelection(const TraySelection &selection);
    void setMessage(const std::optional<QString> &message);
    void setDropFeedback(const std::optional<TrayDropFeedback> &feedback);
    void setIsPinned(bool pinned);
    void setPendingTrashIDs(const QList<QUuid> &ids);
    void setSaveSession(QSharedPointer<TraySaveSession> session);

    TrayServices m_services;
    bool m_isVisible = false;
    bool m_isEnabled = true;
    TrayMode m_mode = TrayMode::notch;
    bool m_hardwareNotchAvailable = false;
    std::optional<quint32> m_preferredDisplayID;
    std::optional<QString> m_preferredDisplayUUID;
    QList<TrayDisplayInfo> m_displays;
    bool m_persistsPreferences;
    TrayPanelFactory m_panelFactory;
    std::function<bool()> m_detectHardwareNotch;
    bool m_isCollapsed = true;
    TraySelection m_selection;
    std::optional<QString> m_message;
    std::optional<TrayDropFeedback> m_dropFeedback;
    TaskSlot m_dropFeedbackTask;
    bool m_isPinned = false;
    int m_draggingCount = 0;
    QList<QUuid> m_pendingTrashIDs;
    QSharedPointer<TraySaveSession> m_saveSession;
    /// An inline save runs; it is never cancelled.
    bool m_isSaveRunning = false;
    bool m_pointerInside = false;
    int m_interactionCount = 0;
    TaskSlot m_floatingRevealTask;
    TaskSlot m_notchStartupTask;
    TaskSlot m_menuRevealTask;
    bool m_isMenuRevealHeld = false;
    /// The answer to a trash from the tray holds it open (holdForAnswer).
    bool m_isAnswerHeld = false;
    TaskSlot m_answerHoldTask;
    bool m_isDropTargeted = false;
    std::unique_ptr<TrayPanelPresenting> m_panel;
    TaskSlot m_messageTask;
};

} // namespace glimpsehold
