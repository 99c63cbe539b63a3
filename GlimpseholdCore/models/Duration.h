#pragma once

#include <chrono>

namespace glimpsehold {

/// Delays, animation lengths and monotonic time, in milliseconds.
using Duration = std::chrono::milliseconds;

} // namespace glimpsehold
