#pragma once

#include <QString>

namespace glimpsehold {

/// What the last drop of files onto the tray did, as the tray's header shows it.
struct TrayDropFeedback {
    /// Dropped files that became Inbox captures.
    int added = 0;
    /// Dropped files (other than the tray's own drag-outs) that did not.
    int failed = 0;

    /// "Couldn’t add images", "Added 1 image", "Added 3 images" or "Added 3 · 1 skipped".
    [[nodiscard]] QString label() const;

    friend bool operator==(const TrayDropFeedback &, const TrayDropFeedback &) = default;
};

} // namespace glimpsehold
