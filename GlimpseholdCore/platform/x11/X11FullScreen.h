#pragma once

#include "platform/x11/X11WindowList.h"

#include <QList>
#include <QRect>

namespace glimpsehold::X11FullScreen {

/// Whether one of `windows` is a full-screen window (_NET_WM_STATE_FULLSCREEN)
/// shown on the current desktop that covers `nativeScreen`, in native X pixels.
[[nodiscard]] bool covers(const QList<WindowFacts> &windows, const QRect &nativeScreen);

/// The same for the client windows of Qt's X display now; false without one.
[[nodiscard]] bool coversScreen(const QRect &nativeScreen);

} // namespace glimpsehold::X11FullScreen
