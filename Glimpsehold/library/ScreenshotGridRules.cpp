#include "library/ScreenshotGridRules.h"

#include <algorithm>

namespace glimpsehold::ScreenshotGridRules {

int columnCount(int width)
{
    return std::max(1, (width + columnSpacing) / (minimumCardWidth + columnSpacing));
}

int cardWidth(int width)
{
    const int columns = columnCount(width);
    return std::max(0, (width - (columns - 1) * columnSpacing) / columns);
}

KeyOutcome keyOutcome(int key, const KeyContext &context)
{
    switch (key) {
    case Qt::Key_Escape:
        return context.hasFocusOrSelection ? KeyOutcome::clearSelection : KeyOutcome::passOn;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return context.hasCurrentItem && context.hasPrimaryAction ? KeyOutcome::runPrimary : KeyOutcome::passOn;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return context.hasCurrentItem && context.hasDestructiveAction ? KeyOutcome::runDestructive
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

} // namespace glimpsehold::ScreenshotGridRules
