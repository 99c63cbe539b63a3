#pragma once

#include <QColor>

namespace glimpsehold::TrayAccent {

/// The selected theme's accent as it reads on the dark tray surfaces (tray
/// tiles, notices). Read on every paint, so a theme change shows at the next
/// repaint.
[[nodiscard]] QColor current();

} // namespace glimpsehold::TrayAccent
