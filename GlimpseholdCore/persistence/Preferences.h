#pragma once

#include "models/AppTheme.h"
#include "models/AppearancePreference.h"
#include "models/KeyCombo.h"
#include "models/TrayMode.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

namespace glimpsehold {

/// Which settings a preference is kept in: the user's own, or those that
/// follow the data folder (an isolated suite while GLIMPSEHOLD_DATA_DIR is set).
enum class PreferenceScope { standard, dataFolder };

/// One stored setting: its key, the type of its value, and the value it has
/// while nothing is stored under the key, or nothing that reads as the type.
/// PreferenceStore reads and writes every type used below.
template <typename T>
struct Preference {
    QString key;
    T fallback;
    PreferenceScope scope;
};

/// A switch that counts only when stored as a bool: a number or a text such as
/// "no" is not read, and the fallback holds.
struct StrictBool {
    bool isOn = false;
    friend bool operator==(const StrictBool &, const StrictBool &) = default;
};

/// Every setting the app stores, in one table. A setting that is another
/// type's field is read and written with its group (PreferenceStore).
namespace Preferences {
using enum PreferenceScope;

// Capture shortcut (as JSON data: {"keyCode": n, "modifiers": raw}).
inline const Preference<KeyCombo> captureShortcut{u"captureShortcut"_qs, KeyCombo::defaultCapture(), standard};
inline const Preference<StrictBool> captureShortcutEnabled{u"captureShortcutEnabled"_qs, {true}, standard};

// Appearance and colour theme (raw values).
inline const Preference<AppearancePreference> appearance{u"appearance"_qs, AppearancePreference::system, standard};
inline const Preference<AppTheme> colorTheme{u"colorTheme"_qs, AppTheme::native, standard};

// The library: the file manager's deletions, the save folders, text recognition.
inline const Preference<bool> syncDeletionsWithFinder{u"syncDeletionsWithFinder"_qs, true, dataFolder};
inline const Preference<std::optional<QString>> lastDestinationPath{u"lastDestinationPath"_qs, std::nullopt,
                                                                    dataFolder};
/// Most recent first; only the first FolderPreferences::maxRecent are read.
inline const Preference<QStringList> recentDestinationPaths{u"recentDestinationPaths"_qs, {}, dataFolder};
inline const Preference<bool> recognizeText{u"recognizeText"_qs, true, dataFolder};

// The tray. The frame is exactly four numbers (x, y, width, height); a display
// number that is negative, fractional or too large reads as none.
inline const Preference<std::optional<QRectF>> trayFrame{u"trayFrame"_qs, std::nullopt, dataFolder};
inline const Preference<bool> trayCollapsed{u"trayCollapsed"_qs, false, dataFolder};
inline const Preference<bool> trayVisible{u"trayVisible"_qs, false, dataFolder};
inline const Preference<bool> trayEnabled{u"trayEnabled"_qs, true, dataFolder};
inline const Preference<TrayMode> trayPresentationMode{u"trayPresentationMode"_qs, TrayMode::notch, dataFolder};
inline const Preference<std::optional<quint32>> trayPreferredDisplayID{u"trayPreferredDisplayID"_qs, std::nullopt,
                                                                       dataFolder};
inline const Preference<std::optional<QString>> trayPreferredDisplayUUID{u"trayPreferredDisplayUUID"_qs,
                                                                         std::nullopt, dataFolder};
/// Written by older versions of the tray and read by nothing: saving the tray removes them.
inline const QStringList retiredTrayKeys{u"afterCapture"_qs, u"trayDismissedIDs"_qs};

// Notices and the screen-capture permission.
inline const Preference<bool> didCompleteNotchIntroduction{u"didCompleteNotchIntroduction"_qs, false, standard};
inline const Preference<bool> didRequestScreenCapturePermission{u"didRequestScreenCapturePermission"_qs, false,
                                                                standard};

// The library window.
inline const Preference<bool> libraryInspectorVisible{u"libraryInspectorVisible"_qs, true, standard};
inline const Preference<double> libraryInspectorWidth{u"libraryInspectorWidth"_qs, 300, standard};
/// "list" or anything else, which means cards.
inline const Preference<QString> libraryFileLayout{u"libraryFileLayout"_qs, u"cards"_qs, standard};
inline const Preference<QString> collapsedSavedFolders{u"collapsedSavedFolders"_qs, QString(), standard};
} // namespace Preferences

} // namespace glimpsehold
