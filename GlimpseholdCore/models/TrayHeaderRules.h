#pragma once

#include "models/TrayDropFeedback.h"

#include <QPointF>
#include <QString>

#include <optional>

namespace glimpsehold {

/// What the tray's top bands show: the plain header (open and closed), the
/// wings beside a notch, the drop-status capsule, the pin and the pile of
/// thumbnails. Plain values in, texts and measures out.
namespace TrayHeaderRules {

/// The first line of a header: the drop-status capsule, or a title.
struct TitleLine {
    bool showsDropStatus = false;
    QString title;
    friend bool operator==(const TitleLine &, const TitleLine &) = default;
};

/// The plain header's first line. Dragging tiles out wins; then, open, a
/// file drag or the last drop's result shows the capsule.
[[nodiscard]] TitleLine plainTitle(bool compact, int draggingCount, bool isDropTargeted, bool hasDropFeedback);
/// The left wing's first line beside a notch: the same rule, shorter words.
[[nodiscard]] TitleLine wingTitle(int draggingCount, bool isDropTargeted, bool hasDropFeedback);
/// The closed plain header's second line: "Ready to capture" or "3 ready to share".
[[nodiscard]] QString statusLine(int inboxCount);
/// The open plain header's badge: the Inbox count, or "2 dragging".
[[nodiscard]] QString countBadge(int inboxCount, int draggingCount);
/// The wing's badge: the Inbox count, or the dragging count.
[[nodiscard]] QString wingBadge(int inboxCount, int draggingCount);
/// How assistive technologies read the wing's badge, dragging or not.
[[nodiscard]] QString imagesInTrayLabel(int inboxCount);

/// The width of each wing beside a notch in an open tray of `expandedWidth`
/// (its 12-point side paddings taken off); never below 0.
[[nodiscard]] qreal wingWidth(qreal expandedWidth, qreal notchWidth);
/// Narrow wings drop the stack symbol first, then the count badge; the pin stays.
[[nodiscard]] bool wingShowsSymbol(qreal wingWidth);
[[nodiscard]] bool wingShowsBadge(qreal wingWidth);

struct Label {
    QString title;
    QString symbol;
    friend bool operator==(const Label &, const Label &) = default;
};
/// The drop-status capsule: "Add images" while a file drag hovers, else the
/// last drop's result with a check mark, or an exclamation mark when files
/// were skipped.
[[nodiscard]] Label dropStatus(bool isDropTargeted, const std::optional<TrayDropFeedback> &feedback);
/// The pin button: its help text and accessible name, and its symbol.
[[nodiscard]] Label pinButton(bool isPinned);

/// How many thumbnails the closed header's pile shows.
[[nodiscard]] int pileCount(int inboxCount);
/// The thumbnail at `position` (0 the newest, on top) leans further back:
/// turned counter-clockwise (negative degrees) and shifted up and left.
struct PileCard {
    qreal rotation = 0;
    QPointF offset;
};
[[nodiscard]] PileCard pileCard(int position);

} // namespace TrayHeaderRules

} // namespace glimpsehold
