/*
 * Computes side panel widths from stored values, drags and keyboard steps. A drag needs two
 * results from the same input: widthWhileDragging() for the bounded width and draggedWidth() for
 * the raw one that collapses() judges.
 */
#include "models/PanelResizeRules.h"

#include <algorithm>
#include <cmath>

namespace glimpsehold::PanelResizeRules {

double clamped(double width)
{
    return std::clamp(width, minimumWidth, maximumWidth);
}

double shownWidth(double stored)
{
    // std::clamp would pass NaN through and turn an infinity into a bound.
    if (!std::isfinite(stored))
        return defaultWidth;
    return clamped(stored);
}

double draggedWidth(double start, double translation, bool panelOnTrailingEdge)
{
    // With the panel trailing, moving 50 pixels left from 300 gives 300 - (-50) = 350.
    return panelOnTrailingEdge ? start - translation : start + translation;
}

double widthWhileDragging(double start, double translation, bool panelOnTrailingEdge)
{
    return clamped(draggedWidth(start, translation, panelOnTrailingEdge));
}

// A clamped width is at least 240 and could never fall below the threshold of 160.
bool collapses(double finalWidth)
{
    return finalWidth < collapseThreshold;
}

double steppedWidth(double shown, bool increment)
{
    return clamped(shown + (increment ? accessibilityStep : -accessibilityStep));
}

QString accessibleValue(double stored)
{
    return u"%1 points"_qs.arg(static_cast<qint64>(std::trunc(shownWidth(stored))));
}

QString accessibleName()
{
    return u"Inspector width"_qs;
}

QString toolTip()
{
    return u"Drag to resize · Double-click to reset"_qs;
}

} // namespace glimpsehold::PanelResizeRules
