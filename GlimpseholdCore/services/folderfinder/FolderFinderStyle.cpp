/*
 * Builds each motion once, on first use, and derives the staggered row progress from the appear
 * spring.
 */
#include "services/folderfinder/FolderFinderStyle.h"

#include <algorithm>

namespace glimpsehold::FolderFinderStyle {

namespace {
constexpr Spring finderAppearSpring{0.38, 0.76};
} // namespace

const Animation &appear()
{
    static const Animation motion = Animations::spring<finderAppearSpring>();
    return motion;
}

const Animation &disappear()
{
    static const Animation motion = Animations::cubic(QPointF(0.42, 0), QPointF(1, 1), Duration(120));
    return motion;
}

double rowProgress(int row, Duration elapsed, bool shown)
{
    const Animation &motion = appear();
    // Row 3 waits 84 ms, rows from 8 on 224 ms. Until then the share is negative and clamps to 0,
    // so a hiding row stays at 1 - eased.
    const Duration delay = rowCascadeStep * std::min(std::max(row, 0), cascadingRows);
    const double share = double((elapsed - delay).count()) / double(motion.duration.count());
    const double eased = motion.easing.valueForProgress(std::clamp(share, 0.0, 1.0));
    return shown ? eased : 1 - eased;
}

} // namespace glimpsehold::FolderFinderStyle
