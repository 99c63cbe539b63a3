/*
 * Chooses the displays that carry a tray, testing the stored identity, the stored number and the
 * floating flag in that order, and the first that applies decides.
 */
#include "services/tray/TrayDisplayPolicy.h"

#include <algorithm>

namespace glimpsehold::TrayDisplayPolicy {

namespace {

// The display `matches` finds, else the first; nothing when there is none.
template <typename Match>
QList<TrayDisplayInfo> matchingOrFirst(const QList<TrayDisplayInfo> &displays, Match matches)
{
    const auto found = std::find_if(displays.cbegin(), displays.cend(), matches);
    if (found != displays.cend())
        return {*found};
    return displays.isEmpty() ? QList<TrayDisplayInfo>() : QList{displays.first()};
}

} // namespace

QList<TrayDisplayInfo> targets(const QList<TrayDisplayInfo> &displays, std::optional<std::uint32_t> preferred,
                               bool floating, const std::optional<QString> &preferredUUID)
{
    // An identity that matches nothing does not go on to the number: with displays 3 and 5, an
    // unknown identity and preferred 5, the answer is display 3.
    if (preferredUUID)
        return matchingOrFirst(displays, [&](const TrayDisplayInfo &display) {
            return display.stableID == *preferredUUID;
        });
    if (preferred)
        return matchingOrFirst(displays, [&](const TrayDisplayInfo &display) { return display.id == *preferred; });
    // mid() gives an empty list when there are no displays, where first() would need one.
    if (floating)
        return displays.mid(0, 1);
    return displays;
}

} // namespace glimpsehold::TrayDisplayPolicy
