#pragma once

#include <QDebug>
#include <QRectF>

#include <cstdint>

namespace glimpsehold {

/// What one capture takes: a whole display, one window, or an area of a
/// display. Display numbers are those of DisplayIdentity::displayID; window
/// numbers are X window ids as the window list gives them; an area's rectangle
/// is in global logical coordinates, not relative to its display.
class CaptureTarget {
public:
    enum class Kind { display, window, area };

    [[nodiscard]] static CaptureTarget display(std::uint32_t displayID);
    [[nodiscard]] static CaptureTarget window(std::uint32_t windowID);
    [[nodiscard]] static CaptureTarget area(const QRectF &rect, std::uint32_t displayID);

    [[nodiscard]] Kind kind() const { return m_kind; }
    /// The display of a `display` or `area` target; 0 for a window.
    [[nodiscard]] std::uint32_t displayID() const { return m_kind == Kind::window ? 0 : m_id; }
    /// The window of a `window` target; 0 otherwise.
    [[nodiscard]] std::uint32_t windowID() const { return m_kind == Kind::window ? m_id : 0; }
    /// The rectangle of an `area` target; empty otherwise.
    [[nodiscard]] const QRectF &rect() const { return m_rect; }

    /// The case and its payload compared exactly (QRectF's own == is fuzzy).
    friend bool operator==(const CaptureTarget &a, const CaptureTarget &b);

private:
    CaptureTarget(Kind kind, std::uint32_t id, QRectF rect) : m_kind(kind), m_id(id), m_rect(rect) {}

    Kind m_kind;
    std::uint32_t m_id;
    QRectF m_rect;
};

QDebug operator<<(QDebug debug, const CaptureTarget &target);

} // namespace glimpsehold
