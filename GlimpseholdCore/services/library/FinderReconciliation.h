#pragma once

#include "platform/time/TaskSlot.h"

#include <functional>

namespace glimpsehold {

class Clock;

/// When the library looks at its saved files again to follow what the user
/// did in the file manager: once at launch, after the launch has shown
/// itself, and each time the app becomes active while the library window
/// shows. Told only events; the library window reports its own (shown,
/// hidden, painted) and the app's state, start-up reports the launch.
///
/// A look at every file of a large library takes a while, so an activation
/// before the window's first drawing (at launch the window manager activates
/// it on mapping) waits for that drawing, and is dropped when another look
/// starts meanwhile.
class FinderReconciliation final {
public:
    /// `reconcile` starts one look at the files; `clock` runs the wait after a drawing.
    explicit FinderReconciliation(std::function<void()> reconcile, Clock &clock);

    /// The launch has shown itself: the first look.
    void launched();
    /// The app became active (or inactive).
    void applicationActiveChanged(bool active);
    /// The library window was shown or hidden.
    void windowShownChanged(bool shown);
    /// The library window drew itself.
    void windowPainted();

    /// Whether an activation waits for the window's drawing, or for the turn after it.
    [[nodiscard]] bool isWaiting() const { return m_waitsForPaint || m_afterPaint.isActive(); }

private:
    void reconcile();

    std::function<void()> m_reconcile;
    TaskSlot m_afterPaint;
    bool m_appActive = false;
    bool m_windowShown = false;
    bool m_painted = false;
    bool m_waitsForPaint = false;
};

} // namespace glimpsehold
