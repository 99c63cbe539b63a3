/*
 * Works out a damped spring's motion in closed form and builds cubic easing curves. The spring
 * templates in the header take the running time from settleTime and feed it back into remaining,
 * so both must keep describing the same motion. Both divide by response, which must be above zero.
 */
#include "models/Animation.h"

#include <cmath>
#include <numbers>

namespace glimpsehold {

namespace {
constexpr double settledShare = 0.001;
}

double Spring::remaining(double seconds) const
{
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = dampingFraction;
    if (zeta < 1) {
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        return std::exp(-zeta * omega * seconds)
            * (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
    }
    if (zeta == 1)
        return std::exp(-omega * seconds) * (1 + omega * seconds);
    // Above 1 the motion is a sum of two decays. Both roots are negative, and at zero seconds the
    // quotient is 1, the whole distance.
    const double root = omega * std::sqrt(zeta * zeta - 1);
    const double fast = -zeta * omega - root;
    const double slow = -zeta * omega + root;
    return (fast * std::exp(slow * seconds) - slow * std::exp(fast * seconds)) / (fast - slow);
}

Duration Spring::settleTime() const
{
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = dampingFraction;
    if (zeta < 1) {
        // The oscillation stays inside its decaying envelope.
        const double envelopeScale = 1 / std::sqrt(1 - zeta * zeta);
        // For the default spring, log(1.77 / 0.001) / (0.825 * 12.57) is about 0.7214 s, which
        // rounds up to 722 ms.
        const double seconds = std::log(envelopeScale / settledShare) / (zeta * omega);
        return Duration(std::llround(std::ceil(seconds * 1000)));
    }
    // Without overshoot the remaining share only falls: step until it is small.
    for (int millisecond = 1; millisecond < 60'000; ++millisecond) {
        if (remaining(millisecond / 1000.0) <= settledShare)
            return Duration(millisecond);
    }
    // The search gives up at one minute, so a very slow spring still gets a finite length.
    return Duration(60'000);
}

Animation Animations::cubic(QPointF control1, QPointF control2, Duration duration)
{
    QEasingCurve easing(QEasingCurve::BezierSpline);
    easing.addCubicBezierSegment(control1, control2, QPointF(1, 1));
    return {easing, duration};
}

Animation Animations::easeOut(Duration duration)
{
    return cubic(QPointF(0, 0), QPointF(0.58, 1), duration);
}

} // namespace glimpsehold
