#include "services/tray/TrayController.h"

#include "models/AssignIfChanged.h"
#include "models/FolderChooserStart.h"
#include "models/GlimpseholdError.h"
#include "models/UserFacingError.h"
#include "services/library/LibraryModel.h"
#include "services/tray/TrayLog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace glimpsehold {

TrayController::TrayController(TrayServices services, Options options, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_persistsPreferences(options.persistsPreferences),
      m_panelFactory(std::move(options.panelFactory)), m_detectHardwareNotch(std::move(options.detectHardwareNotch)),
      m_dropFeedbackTask(m_services.clock), m_floatingRevealTask(m_services.clock),
      m_notchStartupTask(m_services.clock), m_menuRevealTask(m_services.clock), m_answerHoldTask(m_services.clock),
      m_panel(std::move(options.panel)), m_messageTask(m_services.clock)
{
    if (!m_detectHardwareNotch) {
        m_detectHardwareNotch = [displays = m_services.connectedDisplays] {
            const QList<TrayDisplayInfo> connected = displays();
            return !connected.isEmpty() && connected.first().notch.has_value();
        };
    }
    m_hardwareNotchAvailable = m_detectHardwareNotch();
    // Read once. The stored visible and collapsed flags are written but never
    // read back: every launch starts hidden and collapsed.
    const TrayPreferences stored = m_services.store.trayPreferences();
    m_preferredDisplayID = stored.preferredDisplayID;
    m_preferredDisplayUUID = stored.preferredDisplayUUID;
    m_isEnabled = m_persistsPreferences ? stored.isEnabled : true;
    m_mode = resolvedTrayMode(options.initialMode.value_or(stored.mode), m_hardwareNotchAvailable);
}

TrayController::TrayController(TrayServices services, QObject *parent)
    : TrayController(std::move(services), Options(), parent)
{
}

TrayController::~TrayController()
{
    // While every member still stands: a folder chooser the panel ends on
    // the way out answers a tray that is still whole.
    if (m_panel)
        m_panel->dispose();
}

std::unique_ptr<TrayController> TrayController::makeDisplayTray(TrayMode mode, bool hasNotch,
                                                                TrayPanelFactory panelFactory)
{
    Options options;
    options.panelFactory = std::move(panelFactory);
    options.detectHardwareNotch = [hasNotch] { return hasNotch; };
    options.initialMode = mode;
    options.persistsPreferences = false;
    auto tray = std::make_unique<TrayController>(m_services, std::move(options));
    connect(tray.get(), &TrayController::expanded, this, &TrayController::expanded);
    return tray;
}

TrayPanelPresenting &TrayController::panel()
{
    if (!m_panel)
        m_panel = m_panelFactory ? m_panelFactory(*this) : m_services.makeRootPanel(*this);
    return *m_panel;
}

bool TrayController::resolvedHardwareNotch() const
{
    if (m_preferredDisplayID) {
        const QList<TrayDisplayInfo> connected = m_services.connectedDisplays();
        const auto preferred = std::find_if(connected.cbegin(), connected.cend(), [this](const TrayDisplayInfo &display) {
            return display.id == *m_preferredDisplayID;
        });
        if (preferred != connected.cend())
            return preferred->notch.has_value();
    }
    return m_detectHardwareNotch();
}

void TrayController::show()
{
    if (!m_isEnabled)
        return;
    setIsVisible(true);
    panel().setCollapsed(m_isCollapsed);
    panel().show();
    savePreferences();
}

void TrayController::hide()
{
    m_floatingRevealTask.cancel();
    if (const QSharedPointer<TraySaveSession> session = m_saveSession)
        flushClosingDraft(*session);
    closeSaveSession();
    m_notchStartupTask.cancel();
    m_menuRevealTask.cancel();
    m_isMenuRevealHeld = false;
    endAnswerHold();
    setPendingTrashIDs({});
    scheduleCollapse();
    panel().hide();
    setIsCollapsed(true);
    setSelection({});
    setIsPinned(false);
    m_pointerInside = false;
    panel().setCollapsed(true);
    setIsVisible(false);
    savePreferences();
    // A running inline save is not cancelled: it finds its form gone when it ends.
}

void TrayController::setMode(TrayMode requested)
{
    setHardwareNotchAvailable(resolvedHardwareNotch());
    const TrayMode mode = resolvedTrayMode(requested, m_hardwareNotchAvailable);
    if (mode == m_mode)
        return;
    m_floatingRevealTask.cancel();
    setModeValue(mode);
    panel().presentationModeChanged();
    savePreferences();
}

void TrayController::setPreferredDisplay(std::optional<quint32> displayID)
{
    if (displayID == m_preferredDisplayID)
        return;
    setPreferredDisplayID(displayID);
    std::optional<QString> uuid;
    if (displayID) {
        const auto chosen = std::find_if(m_displays.cbegin(), m_displays.cend(),
                                         [&](const TrayDisplayInfo &display) { return display.id == *displayID; });
        if (chosen != m_displays.cend())
            uuid = chosen->stableID;
    }
    setPreferredDisplayUUID(uuid);
    displayConfigurationChanged();
    panel().presentationModeChanged();
    savePreferences();
}

void TrayController::displayConfigurationChanged()
{
    setDisplays(m_services.connectedDisplays());
    if (m_preferredDisplayUUID) {
        const auto found = std::find_if(m_displays.cbegin(), m_displays.cend(), [this](const TrayDisplayInfo &display) {
            return display.stableID == *m_preferredDisplayUUID;
        });
        // The chosen display may have come back under a new number.
        if (found != m_displays.cend())
            setPreferredDisplayID(found->id);
    }
    setHardwareNotchAvailable(resolvedHardwareNotch());
    if (const TrayMode mode = resolvedTrayMode(m_mode, m_hardwareNotchAvailable); mode != m_mode)
        setMode(mode);
}

void TrayController::activateAtLaunch()
{
    m_notchStartupTask.cancel();
    if (!m_isEnabled)
        return;
    m_notchStartupTask.start([tray = QPointer(this), &clock = m_services.clock](CancellationToken token) -> QCoro::Task<> {
        for (int pass = 0; pass < launchPasses; ++pass) {
            if (token.isCancelled() || !tray || !tray->m_isEnabled || tray->m_isVisible)
                co_return;
            if (tray->m_services.connectedDisplays().isEmpty()) {
                co_await clock.sleep(launchRetryDelay);
                continue;
            }
            tray->displayConfigurationChanged();
            tray->show();
            co_return;
        }
        // No screen in about 3 s: the capture hook or the menu's switch shows it later.
    });
}

void TrayController::savePreferences()
{
    if (!m_persistsPreferences)
        return;
    TrayPreferences preferences = m_services.store.trayPreferences();
    preferences.isCollapsed = m_isCollapsed;
    preferences.isVisible = m_isVisible;
    preferences.isEnabled = m_isEnabled;
    preferences.mode = m_mode;
    preferences.preferredDisplayID = m_preferredDisplayID;
    preferences.preferredDisplayUUID = m_preferredDisplayUUID;
    m_services.store.setTrayPreferences(preferences); // the floating frame stays as the panel stored it
}

void TrayController::refreshContentLayout()
{
    if (m_interactionCount == 0)
        panel().refreshContentLayout();
}

std::optional<QRectF> TrayController::noticeAnchor(std::optional<std::uint32_t> displayID) const
{
    if (!m_isVisible || !m_panel)
        return std::nullopt;
    return m_panel->noticeAnchor(displayID);
}

// --- expansion, collapse and the pointer

// Something holds the tray open while it is pinned, the pointer or a file
// drag is over it, an interaction runs, the trash confirmation or the inline
// form is up, the menu's reveal holds it, or it answers a trash. Collapse
// happens the moment the last hold goes, never after a delay.

void TrayController::setExpanded()
{
    if (!m_isCollapsed)
        return;
    m_floatingRevealTask.cancel();
    setIsCollapsed(false);
    panel().setCollapsed(false);
    emit expanded();
    savePreferences();
}

void TrayController::scheduleCollapse()
{
    // Sampled 30 times a second: the first failing check returns.
    if (!m_isVisible || m_isCollapsed || m_isPinned || m_pointerInside || m_isDropTargeted || m_interactionCount > 0
        || !m_pendingTrashIDs.isEmpty() || m_saveSession || m_isMenuRevealHeld || m_isAnswerHeld)
        return;
    collapseNow();
}

void TrayController::collapseNow()
{
    endAnswerHold();
    setSelection({});
    setIsCollapsed(true);
    panel().setCollapsed(true);
    savePreferences();
}

void TrayController::holdForAnswer()
{
    // A trash refits the tray around fewer captures: the pointer that
    // confirmed may be outside the shorter tray, which would close before its
    // answer and Undo were ever seen.
    m_isAnswerHeld = true;
    m_answerHoldTask.startAfter(messageDuration, [this] {
        m_isAnswerHeld = false;
        scheduleCollapse();
    });
}

void TrayController::endAnswerHold()
{
    m_answerHoldTask.cancel();
    m_isAnswerHeld = false;
}

void TrayController::hoverChanged(bool inside)
{
    m_pointerInside = inside;
    if (inside) {
        // Over the tray, the pointer holds it; leaving closes it as usual.
        if (m_isAnswerHeld)
            endAnswerHold();
        if (m_isVisible && m_interactionCount == 0)
            expandForHover();
        return;
    }
    m_floatingRevealTask.cancel();
    scheduleCollapse();
}

void TrayController::expandForHover()
{
    if (m_mode != TrayMode::floating || !m_isCollapsed) {
        setExpanded();
        return;
    }
    // A closed island opens only when the pointer rests on it; a pending
    // reveal is not restarted by the next sample.
    if (m_floatingRevealTask.isActive())
        return;
    m_floatingRevealTask.startAfter(floatingRevealDelay, [this] {
        if (m_isVisible && m_pointerInside && m_interactionCount == 0)
            setExpanded();
    });
}

void TrayController::revealFromMenu()
{
    m_menuRevealTask.cancel();
    m_isMenuRevealHeld = true;
    if (!m_isVisible)
        show();
    setExpanded();
    m_menuRevealTask.startAfter(menuRevealHold, [this] {
        m_isMenuRevealHeld = false;
        scheduleCollapse();
    });
}

void TrayController::toggleCollapsed()
{
    if (m_saveSession)
        return; // the inline form keeps the tray as it is
    if (m_isCollapsed) {
        setExpanded();
        return;
    }
    // Closes even with the pointer inside, a drag over it or an interaction running.
    setPendingTrashIDs({});
    scheduleCollapse();
    setIsPinned(false);
    collapseNow();
}

void TrayController::togglePinned()
{
    setIsPinned(!m_isPinned);
    if (m_isPinned)
        setExpanded();
    else
        scheduleCollapse();
}

void TrayController::clickedOutside()
{
    if (m_saveSession)
        m_saveSession->setFocusResetRequest(m_saveSession->focusResetRequest() + 1);
    if (!m_isVisible || m_isCollapsed || m_isPinned || m_isDropTargeted || m_interactionCount > 0)
        return;
    if (m_saveSession && m_saveSession->isChoosingFolder())
        return;
    if (const QSharedPointer<TraySaveSession> session = m_saveSession) {
        // The form stays open behind the closed tray; what was typed is kept.
        session->flushDraft();
        panel().requestKeyboard(TrayKeyboardRequest::leave);
    }
    setPendingTrashIDs({});
    scheduleCollapse();
    m_pointerInside = false;
    collapseNow();
}

void TrayController::interactionChanged(bool started)
{
    m_interactionCount = std::max(0, m_interactionCount + (started ? 1 : -1));
    if (started) {
        m_floatingRevealTask.cancel();
        return;
    }
    // Refits held back during the interaction happen now.
    refreshContentLayout();
    scheduleCollapse();
}

void TrayController::islandMoveChanged(bool moving)
{
    if (m_mode != TrayMode::floating)
        return;
    if (moving) {
        interactionChanged(true);
        panel().islandMoveChanged(true);
        return;
    }
    panel().islandMoveChanged(false);
    interactionChanged(false);
}

// --- selection, trash, messages, drag-out and drops

QList<QUuid> TrayController::inboxOrder() const
{
    return library().inboxIDs();
}

QList<QUuid> TrayController::qualifying(const std::optional<QList<QUuid>> &ids) const
{
    // Captures saved or removed since the user acted drop out here.
    QList<QUuid> captures = ids ? *ids : m_selection.ordered(inboxOrder());
    captures.removeIf([this](const QUuid &id) { return !library().isInInbox(id); });
    return captures;
}

void TrayController::click(const QUuid &id, TraySelection::Modifier modifier)
{
    TraySelection selection = m_selection;
    selection.click(id, modifier, inboxOrder());
    setSelection(selection);
}

void TrayController::clearSelection()
{
    if (m_saveSession)
        m_saveSession->setFocusResetRequest(m_saveSession->focusResetRequest() + 1);
    setSelection({});
}

void TrayController::pruneSelection()
{
    if (m_saveSession && m_saveSession->activeIDs().isEmpty() && !m_saveSession->isSaving()
        && !m_saveSession->didSave())
        closeSaveSession();
    const QList<QUuid> order = inboxOrder();
    TraySelection selection = m_selection;
    selection.prune(QSet<QUuid>(order.cbegin(), order.cend()));
    setSelection(selection);

    const bool wasPending = !m_pendingTrashIDs.isEmpty();
    setPendingTrashIDs(qualifying(m_pendingTrashIDs));
    if (wasPending && m_pendingTrashIDs.isEmpty())
        scheduleCollapse();
}

void TrayController::moveToTrash(const std::optional<QList<QUuid>> &ids)
{
    const QList<QUuid> captures = qualifying(ids);
    if (captures.isEmpty())
        return;
    // Nothing goes to the Trash before the user confirms in the footer.
    setPendingTrashIDs(captures);
    setExpanded();
}

void TrayController::moveAllToTrash()
{
    moveToTrash(inboxOrder());
}

void TrayController::cancelPendingTrash()
{
    setPendingTrashIDs({});
    scheduleCollapse();
}

void TrayController::confirmPendingTrash()
{
    const QList<QUuid> captures = qualifying(m_pendingTrashIDs);
    if (captures.isEmpty()) {
        setPendingTrashIDs({});
        return; // saved or removed elsewhere meanwhile: the tray stays as it is
    }
    // The tray holds still while the files go, and refits once, to the Inbox
    // without them and the message: the pointer that confirmed is judged
    // against that frame, not against the shorter ones of the steps between.
    interactionChanged(true);
    setPendingTrashIDs({});
    performTrash(captures);
}

QCoro::Task<> TrayController::performTrash(QList<QUuid> ids)
{
    const QPointer<TrayController> alive(this);
    LibraryModel::TrashOutcome outcome;
    QString refusal;
    try {
        outcome = co_await library().moveToTrash(ids, LibraryModel::RemovalReason::user);
    } catch (const UserFacingError &error) {
        refusal = error.message();
    } catch (const std::exception &bug) {
        qCCritical(trayLog) << "moving captures to the Trash failed unexpectedly:" << bug.what();
        refusal = QString::fromUtf8(bug.what());
    }
    if (!alive)
        co_return; // the tray went while the files were moved
    if (!refusal.isEmpty()) {
        flash(refusal);
    } else {
        pruneSelection();
        flash(outcome.failures.isEmpty() ? u"Moved %1 to the Trash."_qs.arg(outcome.removed.size())
                                         : outcome.failures.first());
    }
    holdForAnswer();
    interactionChanged(false); // refits, and closes the tray when nothing else holds it open
}

bool TrayController::escape()
{
    if (m_saveSession) {
        cancelInlineSave(); // ignored while saving or choosing a folder, but the key is still taken
        return true;
    }
    if (!m_pendingTrashIDs.isEmpty()) {
        cancelPendingTrash();
        return true;
    }
    if (!m_selection.ordered(inboxOrder()).isEmpty()) {
        clearSelection();
        return true;
    }
    return false;
}

void TrayController::flash(const QString &text)
{
    setMessage(text);
    m_messageTask.startAfter(messageDuration, [this] { setMessage(std::nullopt); });
}

QCoro::Task<> TrayController::undoLastRemoval()
{
    const QPointer<TrayController> alive(this);
    std::optional<QString> said;
    try {
        // A click as the undo window ends finds nothing left to restore: nothing to announce.
        if (co_await library().undoLastRemoval())
            said = u"Screenshots restored."_qs;
    } catch (const UserFacingError &error) {
        said = error.message();
    } catch (const std::exception &bug) {
        qCCritical(trayLog) << "undoing a removal failed unexpectedly:" << bug.what();
        said = QString::fromUtf8(bug.what());
    }
    if (alive && said)
        flash(*said);
}

QStringList TrayController::dragURLs(const QUuid &id)
{
    QStringList copies;
    for (const QUuid &dragged : m_selection.dragItems(id, inboxOrder())) {
        const std::optional<ScreenshotRecord> record = library().record(dragged);
        if (!record)
            continue;
        // Other programs get copies named for the user; the library's own files stay ours.
        const QString name = library().displayName(*record);
        try {
            copies.append(m_services.staging.stage(library().originalURL(*record), name));
        } catch (const std::exception &failure) {
            qCWarning(trayLog) << "staging a dragged capture failed:" << failure.what();
            flash(u"Couldn’t prepare “"_qs + name + u"” for dragging."_qs);
        }
    }
    return copies;
}

QCoro::Task<int> TrayController::importDropped(QStringList paths)
{
    // The tray's own drag-outs coming back are no new images.
    QStringList files = std::move(paths);
    files.removeIf([this](const QString &path) { return m_services.staging.contains(path); });
    if (files.isEmpty())
        co_return 0;
    const QPointer<TrayController> alive(this);
    const QList<ScreenshotRecord> added = co_await library().importImages(files);
    if (!alive)
        co_return int(added.size()); // the tray went while the files were copied
    setDropFeedback(TrayDropFeedback{int(added.size()), int(files.size() - added.size())});
    m_dropFeedbackTask.startAfter(dropFeedbackDuration, [this] { setDropFeedback(std::nullopt); });
    if (!added.isEmpty()) {
        TraySelection selection = m_selection;
        selection.click(added.first().id, TraySelection::Modifier::none, inboxOrder());
        setSelection(selection);
    }
    co_return int(added.size());
}

// --- the inline Name & Save form

void TrayController::nameAndSave(const std::optional<QList<QUuid>> &ids)
{
    if (m_saveSession)
        return; // one form at a time, even for other captures
    const QList<QUuid> captures = qualifying(ids);
    if (captures.isEmpty())
        return;
    setPendingTrashIDs({}); // the trash confirmation gives way to the form
    setSaveSession(QSharedPointer<TraySaveSession>::create(captures, library(), m_services.clock));
    if (!m_isVisible)
        show();
    setExpanded();
    refreshContentLayout(); // to the form's height
    panel().requestKeyboard(TrayKeyboardRequest::take);
}

void TrayController::cancelInlineSave()
{
    const QSharedPointer<TraySaveSession> session = m_saveSession;
    if (!session || session->isSaving() || session->isChoosingFolder() || session->didSave())
        return;
    flushClosingDraft(*session);
    finishInlineSave();
}

void TrayController::finishInlineSave()
{
    closeSaveSession();
    pruneSelection();
    refreshContentLayout();
    scheduleCollapse();
}

void TrayController::closeSaveSession()
{
    setSaveSession(nullptr);
    panel().requestKeyboard(TrayKeyboardRequest::giveBack);
}

void TrayController::flushClosingDraft(TraySaveSession &session)
{
    if (const std::optional<QString> failure = session.flushDraft())
        library().setPresentedError(PresentableError(u"Draft Not Saved"_qs, *failure));
}

void TrayController::chooseInlineSaveFolder(bool thenSave)
{
    const QSharedPointer<TraySaveSession> session = m_saveSession;
    if (!session || session->isSaving() || session->isChoosingFolder())
        return;
    session->setIsChoosingFolder(true);
    // Never the folder the app was started from: the same start as the
    // naming window's chooser.
    const QString start = FolderChooserStart::folder(
        {session->destinationURL(), library().folderPreferences().lastDestinationPath,
         QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QDir::homePath()},
        [](const QString &path) { return QFileInfo(path).isDir(); });
    panel().chooseSaveFolder(start, [tray = QPointer(this), weakSession = session.toWeakRef(),
                                                         thenSave](const std::optional<QString> &folder) {
        const QSharedPointer<TraySaveSession> answered = weakSession.toStrongRef();
        // A chooser that ends after the form closed or was replaced changes nothing.
        if (!tray || !answered || tray->m_saveSession != answered)
            return;
        answered->setIsChoosingFolder(false);
        if (!folder)
            return;
        answered->chooseDestination(*folder);
        tray->panel().requestKeyboard(TrayKeyboardRequest::take); // the chooser took the keyboard
        if (thenSave)
            tray->saveInline();
    });
}

void TrayController::saveInline()
{
    const QSharedPointer<TraySaveSession> session = m_saveSession;
    if (!session || !session->canSave())
        return;
    if (!session->destinationURL()) {
        chooseInlineSaveFolder(true); // saving starts once a folder is chosen
        return;
    }
    if (m_isSaveRunning)
        return;
    m_isSaveRunning = true;
    runInlineSave(this, session);
}

// Never cancelled: the save runs to its end even when the tray is hidden or
// gone meanwhile. It holds the form strongly and the tray weakly, and looks
// again at both after every wait.
QCoro::Task<> TrayController::runInlineSave(QPointer<TrayController> tray, QSharedPointer<TraySaveSession> session)
{
    try {
        Clock &clock = tray->m_services.clock;
        const bool saved = co_await session->save();
        if (!tray)
            co_return;
        if (saved) {
            co_await clock.sleep(savedFormDuration); // the success card stays that long
            if (!tray)
                co_return;
        }
        tray->m_isSaveRunning = false;
        if (tray->m_saveSession != session)
            co_return; // hidden, or the form was dropped meanwhile
        // A failure keeps the form open with its error for another try,
        // unless nothing is left to save.
        if (saved || session->activeIDs().isEmpty())
            tray->finishInlineSave();
    } catch (const std::exception &bug) { // nobody awaits this task: say what escaped
        qCCritical(trayLog) << "the inline save failed unexpectedly:" << bug.what();
        if (tray)
            tray->m_isSaveRunning = false; // a later Save may try again
    }
}

// --- observed state

void TrayController::setIsVisible(bool visible)
{
    if (assignIfChanged(m_isVisible, visible))
        emit isVisibleChanged();
}

void TrayController::setIsEnabled(bool enabled)
{
    if (assignIfChanged(m_isEnabled, enabled))
        emit isEnabledChanged();
}

void TrayController::setModeValue(TrayMode mode)
{
    if (assignIfChanged(m_mode, mode))
        emit modeChanged();
}

void TrayController::setHardwareNotchAvailable(bool available)
{
    if (assignIfChanged(m_hardwareNotchAvailable, available))
        emit hardwareNotchAvailableChanged();
}

void TrayController::setPreferredDisplayID(const std::optional<quint32> &id)
{
    if (assignIfChanged(m_preferredDisplayID, id))
        emit preferredDisplayIDChanged();
}

void TrayController::setPreferredDisplayUUID(const std::optional<QString> &uuid)
{
    if (assignIfChanged(m_preferredDisplayUUID, uuid))
        emit preferredDisplayUUIDChanged();
}

void TrayController::setDisplays(const QList<TrayDisplayInfo> &displays)
{
    if (assignIfChanged(m_displays, displays))
        emit displaysChanged();
}

void TrayController::setIsCollapsed(bool collapsed)
{
    if (assignIfChanged(m_isCollapsed, collapsed))
        emit isCollapsedChanged();
}

void TrayController::setSelection(const TraySelection &selection)
{
    if (assignIfChanged(m_selection, selection))
        emit selectionChanged();
}

void TrayController::setMessage(const std::optional<QString> &message)
{
    if (assignIfChanged(m_message, message))
        emit messageChanged();
}

void TrayController::setDropFeedback(const std::optional<TrayDropFeedback> &feedback)
{
    if (assignIfChanged(m_dropFeedback, feedback))
        emit dropFeedbackChanged();
}

void TrayController::setIsPinned(bool pinned)
{
    if (assignIfChanged(m_isPinned, pinned))
        emit isPinnedChanged();
}

void TrayController::setDraggingCount(int count)
{
    if (assignIfChanged(m_draggingCount, count))
        emit draggingCountChanged();
}

void TrayController::setPendingTrashIDs(const QList<QUuid> &ids)
{
    if (assignIfChanged(m_pendingTrashIDs, ids))
        emit pendingTrashIDsChanged();
}

void TrayController::setSaveSession(QSharedPointer<TraySaveSession> session)
{
    m_saveSession = std::move(session);
    emit saveSessionChanged();
}

void TrayController::setIsDropTargeted(bool targeted)
{
    if (assignIfChanged(m_isDropTargeted, targeted))
        emit isDropTargetedChanged();
    if (targeted)
        setExpanded();
    else
        scheduleCollapse();
}

} // namespace glimpsehold
