/*
 * Maps the light, dark or system choice to its stored text, its menu title and its symbol name,
 * and back from stored text.
 */
#include "models/AppearancePreference.h"

#include "models/RawValues.h"

namespace glimpsehold {

// Settings hold these words, so they must stay stable even if the titles below change.
QString rawValue(AppearancePreference preference)
{
    switch (preference) {
    case AppearancePreference::system:
        return u"system"_qs;
    case AppearancePreference::light:
        return u"light"_qs;
    case AppearancePreference::dark:
        return u"dark"_qs;
    }
    Q_UNREACHABLE();
}

template <>
std::optional<AppearancePreference> fromRaw<AppearancePreference>(QStringView raw)
{
    return caseWithRawValue<AppearancePreference>(raw);
}

// Keeps the declared order; a new preference must be added here as well as in the three switches.
template <>
QList<AppearancePreference> allCases<AppearancePreference>()
{
    return {AppearancePreference::system, AppearancePreference::light, AppearancePreference::dark};
}

// Spelled out separately from the raw values, so a title can be reworded without touching saved
// settings.
QString title(AppearancePreference preference)
{
    switch (preference) {
    case AppearancePreference::system:
        return u"System"_qs;
    case AppearancePreference::light:
        return u"Light"_qs;
    case AppearancePreference::dark:
        return u"Dark"_qs;
    }
    Q_UNREACHABLE();
}

QString systemImage(AppearancePreference preference)
{
    switch (preference) {
    case AppearancePreference::system:
        return u"circle.lefthalf.filled"_qs;
    case AppearancePreference::light:
        return u"sun.max"_qs;
    case AppearancePreference::dark:
        return u"moon"_qs;
    }
    Q_UNREACHABLE();
}

} // namespace glimpsehold
