/*
 * Keeps the appearance choice as its raw text in the settings that the base class provides.
 */
#include "persistence/AppearancePreferenceStore.h"

namespace glimpsehold {

namespace {
const QString appearanceKey = u"appearance"_qs;
} // namespace

AppearancePreference AppearancePreferenceStore::value() const
{
    // Text that fromRaw cannot match to a preference yields system rather than an error.
    return fromRaw<AppearancePreference>(stored().string(appearanceKey).value_or(QString()))
        .value_or(AppearancePreference::system);
}

void AppearancePreferenceStore::setValue(AppearancePreference preference)
{
    stored().set(appearanceKey, rawValue(preference));
}

} // namespace glimpsehold
