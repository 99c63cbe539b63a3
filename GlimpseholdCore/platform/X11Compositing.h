#pragma once

#include "platform/X11Connection.h"

namespace glimpsehold::X11Compositing {

/// Whether a compositing manager runs on the default screen (it owns
/// "_NET_WM_CM_S0"). Without one, a translucent window shows black where it
/// is clear, so rounded panels cut their corners with a mask instead.
[[nodiscard]] bool isActive(X11Connection &connection = X11Connection::shared());

} // namespace glimpsehold::X11Compositing
