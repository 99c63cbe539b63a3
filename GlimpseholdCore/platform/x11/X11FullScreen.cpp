/*
 * Looks for a visible full-screen window whose frame contains the whole screen rectangle; one that
 * falls a pixel short on a side doesn't count, and an empty list gives false.
 */
#include "platform/x11/X11FullScreen.h"

namespace glimpsehold::X11FullScreen {

bool covers(const QList<WindowFacts> &windows, const QRect &nativeScreen)
{
    return std::any_of(windows.cbegin(), windows.cend(), [&](const WindowFacts &window) {
        return window.isFullScreen && window.isViewable && !window.isHidden && window.isOnCurrentDesktop
            && window.nativeFrame.contains(nativeScreen);
    });
}

bool coversScreen(const QRect &nativeScreen)
{
    X11WindowList list;
    return covers(list.facts(list.clientWindows()), nativeScreen);
}

} // namespace glimpsehold::X11FullScreen
