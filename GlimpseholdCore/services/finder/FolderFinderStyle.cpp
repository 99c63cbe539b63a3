/*
 * Each motion is a function-local static, built on the first call and shared afterwards, so the
 * returned reference stays valid until the program's statics are destroyed.
 */
#include "services/finder/FolderFinderStyle.h"

namespace glimpsehold::FolderFinderStyle {

namespace {
// constexpr because the springs serve as template arguments.
constexpr Spring appearSpring{0.38, 0.76};
constexpr Spring resizeSpring{0.34, 0.84};
} // namespace

const Animation &appear()
{
    static const Animation motion = Animations::spring<appearSpring>();
    return motion;
}

const Animation &disappear()
{
    static const Animation motion = Animations::cubic(QPointF(0.42, 0), QPointF(1, 1), Duration(120));
    return motion;
}

const Animation &resize()
{
    static const Animation motion = Animations::spring<resizeSpring>();
    return motion;
}

} // namespace glimpsehold::FolderFinderStyle
