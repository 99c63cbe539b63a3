#pragma once

#include "models/TrayMode.h"
#include "services/tray/NotchTrayLayout.h"
#include "services/tray/TrayDisplayInfo.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace glimpsehold {

class TrayController;

/// What sizes a tray's content.
struct TrayContent {
    int itemCount = 0;
    /// The inline form's height while one is open.
    std::optional<qreal> saveFormHeight;
    /// The trash confirmation's row.
    bool hasPendingTrash = false;
    /// The message or Undo row.
    bool hasMessageRow = false;

    /// As the tray holds it now.
    [[nodiscard]] static TrayContent of(const TrayController &tray);

    /// The size the content needs at `width`, under a notch `notchHeight`
    /// tall (0: none).
    [[nodiscard]] QSizeF fittedSize(qreal width, qreal notchHeight) const;
    /// The size the content needs at `width` below the drawn notch, which
    /// hangs above the header: a grid as narrow as below any notch.
    [[nodiscard]] QSizeF fittedBelowDrawnNotch(qreal width) const;

    friend bool operator==(const TrayContent &, const TrayContent &) = default;

private:
    /// The trash confirmation's and the message's rows below the tiles.
    [[nodiscard]] qreal extraFooterHeight() const;
};

/// The screens as a display's tray panel sees them, in global logical
/// coordinates (y down).
struct TrayScreens {
    /// The screen the panel stands on (an attached tray), or none.
    std::optional<TrayDisplayInfo> target;
    /// The primary screen's visible frame, where a floating tray first opens.
    std::optional<QRectF> mainVisibleFrame;
    /// Every screen's visible frame, in the desktop's order.
    QList<QRectF> visibleFrames;
};

/// The frames of one display's tray panel: the open and compact frames in
/// each mode, and the open floating frame it remembers. Pure geometry; the
/// panel applies what it answers.
class TrayPanelFrames {
public:
    static constexpr QSizeF defaultExpandedSize{480, 280};
    static constexpr QSizeF islandSize{44, 44};
    /// How far below the top of the visible area a floating tray first opens.
    static constexpr qreal floatingTopMargin = 12;
    static constexpr qreal placementMargin = 20;

    /// The top panel's height on `display`, held to 22…32 (22 without one).
    [[nodiscard]] static qreal menuBarHeight(const TrayDisplayInfo &display);

    /// The notch layout of an attached tray; none floating or without a screen.
    [[nodiscard]] std::optional<NotchTrayLayout> notchLayout(TrayMode mode, const TrayContent &content,
                                                             const TrayScreens &screens) const;
    /// The open frame. Floating, it hangs from its anchor (the middle of its
    /// top edge), which it sets when it had none.
    [[nodiscard]] QRectF expanded(TrayMode mode, const TrayContent &content, const TrayScreens &screens,
                                  const std::optional<QRectF> &storedFloatingFrame);
    /// The floating island: 44 × 44 at the top centre of the open frame.
    [[nodiscard]] QRectF floatingCompactFrame(const TrayContent &content, const TrayScreens &screens,
                                              const std::optional<QRectF> &storedFloatingFrame);
    /// The frame to show: compact or open, in the tray's mode.
    [[nodiscard]] QRectF target(TrayMode mode, bool collapsed, const TrayContent &content, const TrayScreens &screens,
                                const std::optional<QRectF> &storedFloatingFrame);

    /// The user left the panel at `frame`: a floating tray hangs from there
    /// from now on, and the open frame is `frame`, or, compact, the open
    /// size hanging from the same centre.
    void remember(const QRectF &frame, bool collapsed, TrayMode mode, const TrayContent &content,
                  const TrayScreens &screens, const std::optional<QRectF> &storedFloatingFrame);

    /// The last frame of the open panel.
    std::optional<QRectF> expandedFrame;
    /// The point a floating tray hangs from: the middle of its top edge.
    std::optional<QPointF> floatingAnchor;

    /// The open frame while the user drags its right (or left) edge `dx`
    /// across: wider or narrower about its top centre, held to 380…720. The
    /// height stays until the drag ends; then the content sets it.
    [[nodiscard]] static QRectF liveResized(const QRectF &start, qreal dx, bool rightEdge);

    /// Where a window the tray opens (its folder chooser, an alert of its
    /// actions) stands, so that the open panel, which stands above every
    /// managed window, hides none of it: centred 12 below the panel; where
    /// that is off the screen's available area, 12 beside it, right or left,
    /// level with its top; where nothing fits, below and kept on the screen.
    [[nodiscard]] static QPointF besideOrigin(const QRectF &panel, const QSizeF &window, const QRectF &available);

    /// A mode change: the next frames come from the content and the stored frame again.
    void forget()
    {
        expandedFrame.reset();
        floatingAnchor.reset();
    }
};

/// Whether `point` lies in `frame`, its left and top edges included and its
/// right and bottom edges not, so a point on the edge two screens share
/// belongs to one of them.
[[nodiscard]] inline bool holds(const QRectF &frame, const QPointF &point)
{
    return point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top()
        && point.y() < frame.bottom();
}

/// The middle of the top edge of `frame`.
[[nodiscard]] inline QPointF topCenter(const QRectF &frame)
{
    return {frame.center().x(), frame.top()};
}

/// A frame of `size` whose top edge has its middle at `anchor`.
[[nodiscard]] inline QRectF hangingFrom(const QPointF &anchor, const QSizeF &size)
{
    return {QPointF(anchor.x() - size.width() / 2, anchor.y()), size};
}

} // namespace glimpsehold
