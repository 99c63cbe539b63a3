#pragma once

namespace glimpsehold {

/// The light or dark look a window is drawn in.
enum class ColorScheme { light, dark };

} // namespace glimpsehold
