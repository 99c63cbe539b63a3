/*
 * Maps tray modes to their stored and displayed texts, and settles which mode the hardware gives.
 */
#include "models/TrayMode.h"

#include "models/RawValues.h"

namespace glimpsehold {

QString rawValue(TrayMode mode)
{
    // A mode added to the enum needs a case here and in title(), because reaching Q_UNREACHABLE is
    // undefined behaviour.
    switch (mode) {
    case TrayMode::notch:
        return u"notch"_qs;
    case TrayMode::floating:
        return u"floating"_qs;
    case TrayMode::topCenter:
        return u"topCenter"_qs;
    }
    Q_UNREACHABLE();
}

template <>
std::optional<TrayMode> fromRaw<TrayMode>(QStringView raw)
{
    return caseWithRawValue<TrayMode>(raw);
}

template <>
QList<TrayMode> allCases<TrayMode>()
{
    return {TrayMode::notch, TrayMode::floating, TrayMode::topCenter};
}

QString title(TrayMode mode)
{
    switch (mode) {
    case TrayMode::notch:
        return u"Notch"_qs;
    case TrayMode::floating:
        return u"Island"_qs;
    case TrayMode::topCenter:
        return u"Top-Center Island"_qs;
    }
    Q_UNREACHABLE();
}

TrayMode resolvedTrayMode(TrayMode requested, bool hasNotch)
{
    if (requested == TrayMode::floating)
        return TrayMode::floating;
    // Both attached modes are treated alike: topCenter requested with a notch becomes notch, and
    // notch requested without one becomes topCenter.
    return hasNotch ? TrayMode::notch : TrayMode::topCenter;
}

} // namespace glimpsehold
