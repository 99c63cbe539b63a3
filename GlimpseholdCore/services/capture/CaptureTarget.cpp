/*
 * Builds the three kinds of capture target, compares them and prints them for debugging. One
 * number field serves all three, holding a display for `display` and `area` but a window for
 * `window`, so it means nothing without the kind.
 */
#include "services/capture/CaptureTarget.h"

namespace glimpsehold {

CaptureTarget CaptureTarget::display(std::uint32_t displayID)
{
    return {Kind::display, displayID, {}};
}

CaptureTarget CaptureTarget::window(std::uint32_t windowID)
{
    return {Kind::window, windowID, {}};
}

CaptureTarget CaptureTarget::area(const QRectF &rect, std::uint32_t displayID)
{
    return {Kind::area, displayID, rect};
}

bool operator==(const CaptureTarget &a, const CaptureTarget &b)
{
    // The kind counts too: display 5 and window 5 carry the same number and the same empty
    // rectangle.
    return a.m_kind == b.m_kind && a.m_id == b.m_id && a.m_rect.x() == b.m_rect.x()
        && a.m_rect.y() == b.m_rect.y() && a.m_rect.width() == b.m_rect.width()
        && a.m_rect.height() == b.m_rect.height();
}

QDebug operator<<(QDebug debug, const CaptureTarget &target)
{
    // Gives the caller's stream its spacing back on return; nospace() would otherwise stay in
    // force for what the caller prints next.
    QDebugStateSaver saver(debug);
    debug.nospace();
    switch (target.kind()) {
    case CaptureTarget::Kind::display:
        return debug << "CaptureTarget::display(" << target.displayID() << ')';
    case CaptureTarget::Kind::window:
        return debug << "CaptureTarget::window(" << target.windowID() << ')';
    case CaptureTarget::Kind::area:
        return debug << "CaptureTarget::area(" << target.rect() << ", " << target.displayID() << ')';
    }
    return debug;
}

} // namespace glimpsehold
