#pragma once

namespace glimpsehold {

class X11Connection;

namespace X11Compositor {

/// Whether a compositing manager runs on the connection's screen (it owns the
/// "_NET_WM_CM_S<screen>" selection). Without one, translucent windows show
/// garbage behind their clear parts, so surfaces are painted opaque.
[[nodiscard]] bool isRunning(X11Connection &connection);
/// The same on the screen of Qt's own display connection.
[[nodiscard]] bool isRunningOnQtDisplay();

} // namespace X11Compositor

} // namespace glimpsehold
