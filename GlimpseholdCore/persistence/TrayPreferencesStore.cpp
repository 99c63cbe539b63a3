/*
 * Translates the tray's preferences to and from separate keys in the stored defaults. Loading
 * checks each key by itself, so one bad value costs only its own field. Saving writes the whole
 * set key by key and removes the keys of absent optionals, which makes them load as absent again.
 */
#include "persistence/TrayPreferencesStore.h"

#include "persistence/PreferenceSuite.h"

#include <limits>

namespace glimpsehold {

namespace {

const QString frameKey = u"trayFrame"_qs;
const QString collapsedKey = u"trayCollapsed"_qs;
const QString visibleKey = u"trayVisible"_qs;
const QString enabledKey = u"trayEnabled"_qs;
const QString modeKey = u"trayPresentationMode"_qs;
const QString displayIDKey = u"trayPreferredDisplayID"_qs;
const QString displayUUIDKey = u"trayPreferredDisplayUUID"_qs;
// Written by older versions and read by nothing.
const QString afterCaptureKey = u"afterCapture"_qs;
const QString dismissedIDsKey = u"trayDismissedIDs"_qs;

// Exactly four numbers: x, y, width, height.
std::optional<QRectF> frameFrom(const std::optional<QVariantList> &items)
{
    if (!items || items->size() != 4)
        return std::nullopt;
    double numbers[4];
    for (int index = 0; index < 4; ++index) {
        // One entry that is not a number rejects the whole frame, so no frame is built from a mix
        // of stored and made-up numbers.
        const auto number = UserDefaults::asNumber(items->at(index));
        if (!number)
            return std::nullopt;
        numbers[index] = *number;
    }
    return QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
}

// A number that is no display number (negative, fractional, too large) is none.
std::optional<quint32> displayIDFrom(std::optional<qint64> number)
{
    // The range is checked before the cast, which would wrap: 4294967295 is accepted, while
    // 4294967296 would turn into 0.
    if (!number || *number < 0 || *number > std::numeric_limits<quint32>::max())
        return std::nullopt;
    return quint32(*number);
}

} // namespace

TrayPreferencesStore TrayPreferencesStore::forCurrentEnvironment(const QProcessEnvironment &environment)
{
    return TrayPreferencesStore(PreferenceSuite::forEnvironment(environment));
}

TrayPreferences TrayPreferencesStore::load() const
{
    const UserDefaults &defaults = stored();
    TrayPreferences preferences;
    preferences.frame = frameFrom(defaults.list(frameKey));
    preferences.isCollapsed = defaults.boolean(collapsedKey).value_or(false);
    preferences.isVisible = defaults.boolean(visibleKey).value_or(false);
    // Enabled is the one flag that defaults to true; a tray with nothing stored is enabled, yet
    // neither visible nor collapsed.
    preferences.isEnabled = defaults.boolean(enabledKey).value_or(true);
    // Missing text and an unknown mode name both end as notch.
    preferences.mode = fromRaw<TrayMode>(defaults.string(modeKey).value_or(QString())).value_or(TrayMode::notch);
    preferences.preferredDisplayID = displayIDFrom(defaults.integer(displayIDKey));
    preferences.preferredDisplayUUID = defaults.string(displayUUIDKey);
    return preferences;
}

void TrayPreferencesStore::save(const TrayPreferences &preferences)
{
    UserDefaults &defaults = stored();
    defaults.remove(afterCaptureKey);
    if (preferences.frame) {
        // Smallest x and y first, so a frame with a negative size is stored standardized.
        const QRectF frame = preferences.frame->normalized();
        // A frame at x 100 with width -40 is stored as x 60 and width 40. The order here must
        // match the one frameFrom() reads.
        defaults.set(frameKey, QVariantList{frame.x(), frame.y(), frame.width(), frame.height()});
    } else {
        defaults.remove(frameKey);
    }
    defaults.set(collapsedKey, preferences.isCollapsed);
    defaults.set(visibleKey, preferences.isVisible);
    defaults.set(enabledKey, preferences.isEnabled);
    defaults.set(modeKey, rawValue(preferences.mode));
    // The UUID and the number are stored independently; either may be present without the other.
    if (preferences.preferredDisplayUUID)
        defaults.set(displayUUIDKey, *preferences.preferredDisplayUUID);
    else
        defaults.remove(displayUUIDKey);
    if (preferences.preferredDisplayID)
        defaults.set(displayIDKey, *preferences.preferredDisplayID);
    else
        defaults.remove(displayIDKey);
    defaults.remove(dismissedIDsKey);
}

} // namespace glimpsehold
