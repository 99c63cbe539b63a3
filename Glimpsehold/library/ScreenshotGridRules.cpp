/*
 * Works out card columns, key outcomes, double-click targets and shadow sizes from plain numbers
 * and flags, keeping no state. cardColumns() prepares the width that columnCount() and cardWidth()
 * then share out. The remaining functions stand alone.
 */
#include "library/ScreenshotGridRules.h"

#include <algorithm>

namespace glimpsehold::ScreenshotGridRules {

int columnCount(int width)
{
    // The last column has no spacing after it, so one spacing is added before dividing: 600 gives
    // 614 / 194 = 3, and 100 gives 0, raised to 1.
    return std::max(1, (width + columnSpacing) / (minimumCardWidth + columnSpacing));
}

int cardWidth(int width)
{
    const int columns = columnCount(width);
    // At 600, three columns share 572 and get 190 each; the 2 pixels left over stay unused.
    return std::max(0, (width - (columns - 1) * columnSpacing) / columns);
}

CardColumns cardColumns(int bounds)
{
    // For 615 this leaves 600: three cards of 190 in cells of 204 take 612.
    const int shared = bounds - 1 - columnSpacing; // the cards and the spacing between them
    return {columnCount(shared), cardWidth(shared)};
}

KeyOutcome keyOutcome(int key, const KeyContext &context)
{
    switch (key) {
    case Qt::Key_Escape:
        return context.hasFocusOrSelection ? KeyOutcome::clearSelection : KeyOutcome::passOn;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return context.hasSelectedItem && context.hasPrimaryAction ? KeyOutcome::runPrimary : KeyOutcome::passOn;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return context.hasSelectedItem && context.hasDestructiveAction ? KeyOutcome::runDestructive
                                                                      : KeyOutcome::passOn;
    default:
        return KeyOutcome::passOn;
    }
}

QString accessibilityHint(const std::optional<QString> &primaryActionName)
{
    if (!primaryActionName)
        return {};
    return u"Press Return to "_qs + primaryActionName->toLower();
}

std::optional<QUuid> doubleClickTarget(const std::optional<QUuid> &firstPress, const std::optional<QUuid> &secondPress,
                                       bool movedBetween)
{
    // A move between the presses outweighs whatever the second one hit.
    if (firstPress && (secondPress == firstPress || movedBetween))
        return firstPress;
    return std::nullopt;
}

Navigation navigation(bool hasFocusedItem, bool focusedIsSelected)
{
    if (!hasFocusedItem)
        return Navigation::selectFirst;
    return focusedIsSelected ? Navigation::move : Navigation::selectFocused;
}

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

Shadow fittedShadow(const Shadow &wanted, double room)
{
    // Below the card the shadow reaches furthest: its offset plus half its blur.
    const double reach = wanted.offsetY + wanted.blur / 2;
    // The second test also keeps a zero reach out of the division. A blur of 10 with offset 5
    // reaches 10, so a room of 5 halves both.
    if (reach <= room || reach <= 0)
        return wanted;
    const double scale = std::max(0.0, room) / reach;
    return {wanted.blur * scale, wanted.offsetY * scale};
}

} // namespace glimpsehold::ScreenshotGridRules
