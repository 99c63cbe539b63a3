/*
 * Keeps one on/off setting through the base class's settings; reading it does not write the
 * default back.
 */
#include "persistence/FinderSyncPreferenceStore.h"

#include "persistence/PreferenceSuite.h"

namespace glimpsehold {

namespace {
const QString syncKey = u"syncDeletionsWithFinder"_qs;
} // namespace

FinderSyncPreferenceStore FinderSyncPreferenceStore::forCurrentEnvironment(const QProcessEnvironment &environment)
{
    return FinderSyncPreferenceStore(PreferenceSuite::forEnvironment(environment));
}

bool FinderSyncPreferenceStore::isEnabled() const
{
    // The default applies only when no boolean can be read, so a stored false stays false.
    return stored().boolean(syncKey).value_or(true);
}

void FinderSyncPreferenceStore::setEnabled(bool enabled)
{
    stored().set(syncKey, enabled);
}

} // namespace glimpsehold
