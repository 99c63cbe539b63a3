#pragma once

#include "services/capture/ScreenSnapshot.h"
#include "services/capture/WindowCandidates.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QRectF>

#include <cstdint>
#include <optional>

namespace glimpsehold {

/// What the overlay asks the user for: one of the candidate windows
/// (front-most first), or an area dragged on one display.
struct OverlayMode {
    enum class Kind { window, area };

    Kind kind = Kind::area;
    QList<WindowCandidate> candidates; // window mode only

    [[nodiscard]] static OverlayMode window(QList<WindowCandidate> candidates)
    {
        return {Kind::window, std::move(candidates)};
    }
    [[nodiscard]] static OverlayMode area() { return {Kind::area, {}}; }
};

/// What the user picked on the overlay.
struct OverlaySelection {
    enum class Kind { area, window };

    Kind kind = Kind::area;
    QRectF rect;                 // area: global logical points
    std::uint32_t displayID = 0; // area: the display it was dragged on
    WindowCandidate window;      // window: the chosen one

    [[nodiscard]] static OverlaySelection area(const QRectF &rect, std::uint32_t displayID)
    {
        return {Kind::area, rect, displayID, {}};
    }
    [[nodiscard]] static OverlaySelection ofWindow(const WindowCandidate &window)
    {
        return {Kind::window, {}, 0, window};
    }
    friend bool operator==(const OverlaySelection &, const OverlaySelection &) = default;
};

/// The full-screen overlay on which the user picks a window or drags an area.
/// SelectionOverlay shows it on the desktop; tests substitute their own.
class SelectionOverlayPresenting {
public:
    virtual ~SelectionOverlayPresenting() = default;

    /// Shows the overlay over `snapshot` and resumes with the user's pick, or
    /// none when they cancelled. Answers none at once while another select()
    /// still waits, leaving that one undisturbed.
    [[nodiscard]] virtual QCoro::Task<std::optional<OverlaySelection>> select(OverlayMode mode,
                                                                              ScreenSnapshot snapshot) = 0;
};

} // namespace glimpsehold
