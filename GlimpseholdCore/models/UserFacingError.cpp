/*
 * Sorts exceptions by their dynamic type: a UserFacingError supplies its message(), any other its
 * what() read as UTF-8.
 */
#include "models/UserFacingError.h"

namespace glimpsehold {

bool isUserFacing(const std::exception &error)
{
    return dynamic_cast<const UserFacingError *>(&error) != nullptr;
}

QString userFacingText(const std::exception &error)
{
    // The pointer cast gives null on a mismatch, where a reference cast would throw.
    if (const auto *ours = dynamic_cast<const UserFacingError *>(&error))
        return ours->message();
    return QString::fromUtf8(error.what());
}

} // namespace glimpsehold
