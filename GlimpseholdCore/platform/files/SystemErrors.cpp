#include "platform/files/SystemErrors.h"

#include <cerrno>
#include <cstring>

namespace glimpsehold::SystemErrors {

QString sentence(int error)
{
    // A full disk and a used-up quota look the same to the user.
    if (error == ENOSPC || error == EDQUOT)
        return u"There isn’t enough space on the disk."_qs;
    char buffer[256];
    // GNU strerror_r returns its text, which may or may not live in `buffer`.
    const char *text = strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text) + u'.';
}

} // namespace glimpsehold::SystemErrors
