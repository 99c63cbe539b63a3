/*
 * Turns the tray's counts and its drag and drop flags into header texts, symbols and sizes,
 * keeping no state. plainTitle and wingTitle share titleLine, which fixes the priority: a drag
 * out, then the drop status, then the idle title. The wing tests compare a width with fixed
 * minimums.
 */
#include "models/TrayHeaderRules.h"

#include <algorithm>

namespace glimpsehold::TrayHeaderRules {

namespace {

// The open tray's side padding below a notch, on each side.
constexpr qreal notchSidePadding = 12;
// The symbol needs more room than the badge, so a wing of 100 shows the badge alone.
constexpr qreal wingSymbolMinimum = 118;
constexpr qreal wingBadgeMinimum = 76;

TitleLine titleLine(bool dragging, bool dropStatusDue, const QString &sharing, const QString &idle)
{
    if (dragging)
        return {false, sharing};
    if (dropStatusDue)
        return {true, QString()};
    return {false, idle};
}

} // namespace

TitleLine plainTitle(bool compact, int draggingCount, bool isDropTargeted, bool hasDropFeedback)
{
    // The compact header has no drop status, so it keeps its idle title during a file drag.
    return titleLine(draggingCount > 0, !compact && (isDropTargeted || hasDropFeedback), u"Sharing captures"_qs,
                     compact ? u"Glimpsehold"_qs : u"Capture tray"_qs);
}

TitleLine wingTitle(int draggingCount, bool isDropTargeted, bool hasDropFeedback)
{
    return titleLine(draggingCount > 0, isDropTargeted || hasDropFeedback, u"Sharing"_qs, u"Capture tray"_qs);
}

QString statusLine(int inboxCount)
{
    return inboxCount <= 0 ? u"Ready to capture"_qs : u"%1 ready to share"_qs.arg(inboxCount);
}

QString countBadge(int inboxCount, int draggingCount)
{
    return draggingCount > 0 ? u"%1 dragging"_qs.arg(draggingCount) : QString::number(inboxCount);
}

QString wingBadge(int inboxCount, int draggingCount)
{
    return QString::number(draggingCount > 0 ? draggingCount : inboxCount);
}

QString imagesInTrayLabel(int inboxCount)
{
    return u"%1 images in tray"_qs.arg(inboxCount);
}

qreal wingWidth(qreal expandedWidth, qreal notchWidth)
{
    // With 500 expanded and a notch of 200, each wing gets (500 - 24 - 200) / 2 = 138.
    return std::max(0.0, (expandedWidth - 2 * notchSidePadding - notchWidth) * 0.5);
}

bool wingShowsSymbol(qreal wingWidth)
{
    return wingWidth >= wingSymbolMinimum;
}

bool wingShowsBadge(qreal wingWidth)
{
    return wingWidth >= wingBadgeMinimum;
}

Label dropStatus(bool isDropTargeted, const std::optional<TrayDropFeedback> &feedback)
{
    // A hovering drag hides the previous drop's result, since the next drop is what matters then.
    if (isDropTargeted || !feedback)
        return {u"Add images"_qs, u"plus"_qs};
    return {feedback->label(), feedback->failed == 0 ? u"checkmark.circle.fill"_qs : u"exclamationmark.circle"_qs};
}

Label pinButton(bool isPinned)
{
    return isPinned ? Label{u"Unpin tray"_qs, u"pin.fill"_qs} : Label{u"Pin open"_qs, u"pin"_qs};
}

int pileCount(int inboxCount)
{
    // At most three cards are drawn, and a negative count gives none.
    return std::clamp(inboxCount, 0, 3);
}

PileCard pileCard(int position)
{
    // Position 0 lies straight; position 2 is turned -14 degrees and shifted by (-6, -4).
    return {-7.0 * position, QPointF(-3.0 * position, -2.0 * position)};
}

} // namespace glimpsehold::TrayHeaderRules
