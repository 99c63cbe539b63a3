/*
 * Reduces the desktop's windows to those a user can pick, in one pass that keeps their stacking
 * order. Tests on a window's own facts come first; the coordinate conversion and the per-process
 * test, which may scan the whole list, come later. select() works on the values it is given, and
 * onScreen() feeds it the live X11 state.
 */
#include "services/capture/WindowCandidates.h"

#include "platform/x11/X11WindowList.h"

#include <QHash>

#include <algorithm>

namespace glimpsehold::WindowCandidates {

QList<WindowCandidate> select(const QList<WindowFacts> &windows, const QList<ScreenScale> &screens,
                              qint32 excludingPID)
{
    const auto showsInTheTaskbar = [](const WindowFacts &window) {
        return window.type == WindowFacts::Type::normal && !window.skipsTaskbar;
    };
    // Caches negative answers too, so the full scan below runs at most once per process.
    QHash<qint32, bool> regular; // filled on the first look-up of each process
    const auto isRegular = [&](qint32 pid) {
        if (const auto known = regular.constFind(pid); known != regular.cend())
            return *known;
        const bool answer = std::any_of(windows.cbegin(), windows.cend(), [&](const WindowFacts &window) {
            return window.ownerPID == pid && showsInTheTaskbar(window);
        });
        regular.insert(pid, answer);
        return answer;
    };
    const auto overlapsAScreen = [&](const QRectF &frame) {
        return std::any_of(screens.cbegin(), screens.cend(),
                           [&](const ScreenScale &screen) { return QRectF(screen.logical).intersects(frame); });
    };

    QList<WindowCandidate> candidates;
    for (const WindowFacts &window : windows) {
        if (!window.isViewable || window.isHidden || !window.isOnCurrentDesktop)
            continue;
        // An unknown owner equals no process ID, so such a window passes on to the later tests.
        if (window.ownerPID == excludingPID)
            continue;
        if (window.type == WindowFacts::Type::other)
            continue;
        // A window without an opacity value counts as visible.
        if (window.opacity && *window.opacity == 0)
            continue;
        // Converted before measuring because minimumSide is in points, not native pixels.
        const QRectF frame = X11Coordinates::toLogical(window.nativeFrame, screens);
        if (frame.width() < minimumSide || frame.height() < minimumSide)
            continue;
        if (!overlapsAScreen(frame))
            continue;
        // A dialog passes if its process also has a normal taskbar window, even a minimized one.
        // With no known owner it is judged alone, so a dialog is dropped.
        if (window.ownerPID ? !isRegular(*window.ownerPID) : !showsInTheTaskbar(window))
            continue;
        candidates.append({window.id, frame, window.ownerPID});
    }
    return candidates;
}

QList<WindowCandidate> onScreen(qint32 excludingPID)
{
    X11WindowList list;
    return select(list.facts(list.clientWindows()), X11Coordinates::screens(), excludingPID);
}

} // namespace glimpsehold::WindowCandidates
