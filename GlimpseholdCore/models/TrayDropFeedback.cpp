/*
 * Words a drop's result, testing for nothing added first, so skipped files are counted only beside
 * a success.
 */
#include "models/TrayDropFeedback.h"

namespace glimpsehold {

QString TrayDropFeedback::label() const
{
    if (added == 0)
        return u"Couldn’t add images"_qs;
    if (failed <= 0)
        return u"Added %1 image%2"_qs.arg(added).arg(added == 1 ? QString() : u"s"_qs);
    return u"Added %1 · %2 skipped"_qs.arg(added).arg(failed);
}

} // namespace glimpsehold
