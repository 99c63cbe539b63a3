/*
 * Names a record's source by the first usable text, treating an empty name or identifier like a
 * missing one.
 */
#include "platform/desktop/RunningApplications.h"

namespace glimpsehold {

SourceApp RunningApplication::sourceApp() const
{
    if (localizedName && !localizedName->isEmpty())
        return {*localizedName, bundleIdentifier};
    if (bundleIdentifier && !bundleIdentifier->isEmpty())
        return {*bundleIdentifier, bundleIdentifier};
    return {u"Unknown App"_qs, std::nullopt};
}

} // namespace glimpsehold
