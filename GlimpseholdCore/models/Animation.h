#pragma once

#include "models/Duration.h"

#include <QEasingCurve>
#include <QPointF>

namespace glimpsehold {

/// How a value moves to its new place: an easing curve over a duration, ready
/// for a QVariantAnimation.
struct Animation {
    QEasingCurve easing;
    Duration duration{0};
};

/// A spring described as its response (the period of the undamped motion, in
/// seconds) and its damping fraction (1 stops without overshoot).
struct Spring {
    double response = 0.5;
    double dampingFraction = 0.825;

    /// Share of the distance still to go after `seconds`, signed: a spring that
    /// overshoots goes below zero. 1 at the start, tending to 0.
    [[nodiscard]] double remaining(double seconds) const;
    /// When the motion stays within a thousandth of the distance from its end.
    [[nodiscard]] Duration settleTime() const;
};

namespace Animations {

/// A cubic timing curve from (0, 0) to (1, 1) with two control points.
[[nodiscard]] Animation cubic(QPointF control1, QPointF control2, Duration duration);
/// The standard ease-out curve, control points (0, 0) and (0.58, 1).
[[nodiscard]] Animation easeOut(Duration duration);

/// The spring's progress at `progress` of its settle time: an easing function
/// QEasingCurve can hold (it takes no captures, hence one per spring).
template <const Spring &shape>
qreal springProgress(qreal progress)
{
    if (progress >= 1)
        return 1;
    const double seconds = progress * double(shape.settleTime().count()) / 1000.0;
    return 1 - shape.remaining(seconds);
}

/// A spring as one easing curve over its settle time.
template <const Spring &shape>
Animation spring()
{
    QEasingCurve easing;
    easing.setCustomType(&springProgress<shape>);
    return {easing, shape.settleTime()};
}

} // namespace Animations
} // namespace glimpsehold
