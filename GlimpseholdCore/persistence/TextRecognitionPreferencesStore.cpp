/*
 * Reads and writes the switch for text recognition as one boolean in the preference suite that the
 * given environment selects, going to the stored defaults on each call.
 */
#include "persistence/TextRecognitionPreferencesStore.h"

#include "persistence/PreferenceSuite.h"

namespace glimpsehold {

namespace {
const QString recognizeTextKey = u"recognizeText"_qs;
} // namespace

TextRecognitionPreferencesStore TextRecognitionPreferencesStore::forCurrentEnvironment(const QProcessEnvironment &environment)
{
    return TextRecognitionPreferencesStore(PreferenceSuite::forEnvironment(environment));
}

bool TextRecognitionPreferencesStore::isEnabled() const
{
    // An absent value counts as on, so only a stored false turns it off.
    return stored().boolean(recognizeTextKey).value_or(true);
}

void TextRecognitionPreferencesStore::setEnabled(bool enabled)
{
    stored().set(recognizeTextKey, enabled);
}

} // namespace glimpsehold
