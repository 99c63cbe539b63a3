#include "services/tray/TrayController.h"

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

// --- observed state

void TrayController::setIsVisible(bool visible)
{
    if (visible == m_isVisible)
        return;
    m_isVisible = visible;
    emit isVisibleChanged();
}

void TrayController::setIsEnabled(bool enabled)
{
    if (enabled == m_isEnabled)
        return;
    m_isEnabled = enabled;
    emit isEnabledChanged();
}

void TrayController::setModeValue(TrayMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged();
}

void TrayController::setHardwareNotchAvailable(bool available)
{
    if (available == m_hardwareNotchAvailable)
        return;
    m_hardwareNotchAvailable = available;
    emit hardwareNotchAvailableChanged();
}

void TrayController::setPreferredDisplayID(const std::optional<quint32> &id)
{
    if (id == m_preferredDisplayID)
        return;
    m_preferredDisplayID = id;
    emit preferredDisplayIDChanged();
}

void TrayController::setPreferredDisplayUUID(const std::optional<QString> &uuid)
{
    if (uuid == m_preferredDisplayUUID)
        return;
    m_preferredDisplayUUID = uuid;
    emit preferredDisplayUUIDChanged();
}

void TrayController::setDisplays(const QList<TrayDisplayInfo> &displays)
{
    if (displays == m_displays)
        return;
    m_displays = displays;
    emit displaysChanged();
}

void TrayController::setIsCollapsed(bool collapsed)
{
    if (collapsed == m_isCollapsed)
        return;
    m_isCollapsed = collapsed;
    emit isCollapsedChanged();
}

void TrayController::setSelection(const TraySelection &selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

void TrayController::setMessage(const std::optional<QString> &message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

void TrayController::setDropFeedback(const std::optional<TrayDropFeedback> &feedback)
{
    if (feedback == m_dropFeedback)
        return;
    m_dropFeedback = feedback;
    emit dropFeedbackChanged();
}

void TrayController::setIsPinned(bool pinned)
{
    if (pinned == m_isPinned)
        return;
    m_isPinned = pinned;
    emit isPinnedChanged();
}

void TrayController::setDraggingCount(int count)
{
    if (count == m_draggingCount)
        return;
    m_draggingCount = count;
    emit draggingCountChanged();
}

void TrayController::setPendingTrashIDs(const QList<QUuid> &ids)
{
    if (ids == m_pendingTrashIDs)
        return;
    m_pendingTrashIDs = ids;
    emit pendingTrashIDsChanged();
}

void TrayController::setSaveSession(QSharedPointer<TraySaveSession> session)
{
    m_saveSession = std::move(session);
    emit saveSessionChanged();
}

void TrayController::setIsDropTargeted(bool targeted)
{
    if (targeted != m_isDropTargeted) {
        m_isDropTargeted = targeted;
        emit isDropTargetedChanged();
    }
    if (targeted)
        setExpanded();
    else
        scheduleCollapse();
}

} // namespace glimpsehold
