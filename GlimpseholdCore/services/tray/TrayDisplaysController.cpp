/*
 * Keeps a map from display number to tray and passes the root's requests on to the trays in it.
 * reconcile() is where trays are made: it asks the policy for the target displays, retires trays
 * that no longer fit, then creates, refits or shows the rest. It runs on show, on a change of mode
 * and on a change of screens. Hiding keeps the trays for the next show, while dispose() retires
 * them and empties the map. Opening and notices go to one focused tray, found from the pointer.
 */
#include "services/tray/TrayDisplaysController.h"

#include "platform/x11/ScreenChanges.h"
#include "services/tray/TrayDisplayPolicy.h"
#include "services/tray/TrayPanelFrames.h"

#include <algorithm>

namespace glimpsehold {

TrayPanelController::TrayPanelController(TrayController &root, TrayDisplayPanelFactory makeDisplayPanel,
                                         std::function<QList<TrayDisplayInfo>()> screens,
                                         std::function<QPointF()> pointer, bool observeScreens)
    : m_root(root), m_makeDisplayPanel(std::move(makeDisplayPanel)), m_screens(std::move(screens)),
      m_pointer(std::move(pointer))
{
    if (!observeScreens)
        return;
    m_screenChanges = std::make_unique<ScreenChanges>();
    // The watcher is also the connection's context, because this class is no QObject: the captured
    // pointer is used only while the watcher, which this object owns, lives.
    QObject::connect(m_screenChanges.get(), &ScreenChanges::changed, m_screenChanges.get(),
                     [this] { screensChanged(); });
}

TrayPanelController::~TrayPanelController() = default;

void TrayPanelController::show()
{
    m_visible = true;
    reconcile();
}

void TrayPanelController::hide()
{
    m_visible = false;
    for (const auto &[displayID, tray] : m_sessions)
        tray->hide();
}

void TrayPanelController::dispose()
{
    m_visible = false;
    // Trays are retired while still in the map, since clearing it destroys them.
    for (const auto &[displayID, tray] : m_sessions)
        retire(*tray);
    m_sessions.clear();
}

void TrayPanelController::setCollapsed(bool collapsed)
{
    if (collapsed) {
        for (const auto &[displayID, tray] : m_sessions) {
            // toggleCollapsed() flips the state, so a closed tray is skipped or it would open. A
            // tray showing its inline form ignores the call and stays open.
            if (!tray->isCollapsed())
                tray->toggleCollapsed();
        }
        return;
    }
    // Opening the tray opens it where the user is looking, not on every display.
    if (TrayController *focused = displayTray(focusedDisplayID()); focused && focused->isCollapsed())
        focused->toggleCollapsed();
}

void TrayPanelController::refreshContentLayout()
{
    for (const auto &[displayID, tray] : m_sessions)
        tray->refreshContentLayout();
}

void TrayPanelController::islandMoveChanged(bool moving)
{
    // Floating, there is at most one tray.
    if (!m_sessions.empty())
        m_sessions.begin()->second->islandMoveChanged(moving);
}

void TrayPanelController::chooseSaveFolder(const std::optional<QString> &,
                                           std::function<void(std::optional<QString>)> completion)
{
    // An answer is due even here: a tray's own handler clears the form's choosing flag in it, and
    // without one that form could be neither cancelled nor asked again.
    completion(std::nullopt);
}

void TrayPanelController::presentationModeChanged()
{
    reconcile();
}

std::optional<QRectF> TrayPanelController::noticeAnchor() const
{
    TrayController *focused = displayTray(focusedDisplayID());
    if (!focused || !focused->isVisible())
        return std::nullopt;
    return focused->panel().noticeAnchor();
}

std::optional<QRectF> TrayPanelController::noticeAnchor(std::optional<std::uint32_t> displayID) const
{
    if (TrayController *tray = displayTray(displayID); tray && tray->isVisible()) {
        // A visible tray may still have no anchor; the focused display's tray is then asked
        // instead.
        if (const std::optional<QRectF> anchor = tray->panel().noticeAnchor())
            return anchor;
    }
    return noticeAnchor();
}

void TrayPanelController::reconcile()
{
    // Taken once, so that both passes below work from the same list.
    const QList<TrayDisplayInfo> targets = TrayDisplayPolicy::targets(
        m_screens(), m_root.preferredDisplayID(), m_root.mode() == TrayMode::floating, m_root.preferredDisplayUUID());

    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        const std::uint32_t displayID = it->first;
        const bool isTarget = std::any_of(targets.cbegin(), targets.cend(),
                                          [displayID](const TrayDisplayInfo &target) { return target.id == displayID; });
        if (isTarget) {
            ++it;
            continue;
        }
        // Retiring comes before erasing, which destroys the tray; erase() then hands back the next
        // valid iterator. With trays on 1 and 2 and only 2 a target, 1 goes and the loop continues
        // at 2.
        retire(*it->second);
        it = m_sessions.erase(it);
    }

    for (const TrayDisplayInfo &display : targets) {
        // Each display takes the form its hardware allows; the root only
        // chooses between attached and floating.
        const TrayMode mode = resolvedTrayMode(m_root.mode(), display.notch.has_value());
        // A tray whose mode no longer matches is replaced, not converted: it leaves the map here
        // and is made anew below.
        if (const auto existing = m_sessions.find(display.id);
            existing != m_sessions.end() && existing->second->mode() != mode) {
            retire(*existing->second);
            m_sessions.erase(existing);
        }
        // Indexing adds an empty entry for a display without a tray, which the next check fills,
        // so new and replaced trays take the same path.
        auto &tray = m_sessions[display.id];
        if (!tray) {
            const std::optional<std::uint32_t> standsOn =
                mode == TrayMode::floating ? std::nullopt : std::optional(display.id);
            tray = m_root.makeDisplayTray(mode, display.notch.has_value(),
                                          [this, standsOn](TrayController &made) {
                                              return m_makeDisplayPanel(made, standsOn);
                                          });
        }
        // While hidden, trays are still made and retired, but none is shown or refitted until
        // show() reconciles again.
        if (!m_visible)
            continue;
        if (tray->isVisible())
            tray->refreshContentLayout();
        else
            tray->show(); // does nothing for a tray switched off
    }
}

void TrayPanelController::screensChanged()
{
    // The root goes first because reconcile() reads its preferred display.
    m_root.displayConfigurationChanged();
    reconcile();
}

std::optional<std::uint32_t> TrayPanelController::focusedDisplayID() const
{
    const QPointF pointer = m_pointer();
    for (const TrayDisplayInfo &display : m_screens()) {
        if (!holds(display.frame, pointer))
            continue;
        if (m_sessions.contains(display.id))
            return display.id;
        // The pointer's display has no tray, so the search ends: with trays on 2 and 7 and the
        // pointer on 5, the answer is 2.
        break;
    }
    if (m_sessions.empty())
        return std::nullopt;
    return m_sessions.begin()->first; // the smallest display number
}

TrayController *TrayPanelController::displayTray(std::optional<std::uint32_t> displayID) const
{
    if (!displayID)
        return nullptr;
    const auto found = m_sessions.find(*displayID);
    return found == m_sessions.end() ? nullptr : found->second.get();
}

void TrayPanelController::retire(TrayController &tray)
{
    // The tray is hidden while its panel is still in use, and only then is the panel released. The
    // tray object itself stays alive until the caller drops it from the map.
    tray.hide();
    tray.panel().dispose();
    QObject::disconnect(&tray, &TrayController::expanded, nullptr, nullptr);
}

} // namespace glimpsehold
