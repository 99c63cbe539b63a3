#pragma once

#include <cstdint>
#include <optional>

namespace glimpsehold {

/// What a finished capture reports besides its record.
struct CaptureContext {
    /// The display the capture came from: the one under the pointer for an
    /// entire screen, the one showing most of the chosen window, or the one
    /// the area was dragged on.
    std::optional<std::uint32_t> displayID;
    friend bool operator==(const CaptureContext &, const CaptureContext &) = default;
};

} // namespace glimpsehold
