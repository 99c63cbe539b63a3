#pragma once

#include "models/Coding.h"

#include <QString>

namespace glimpsehold {

/// The light or dark look the user chose; `system` follows the desktop. The raw
/// value is what the settings store.
enum class AppearancePreference { system, light, dark };

QString rawValue(AppearancePreference preference);
template <> std::optional<AppearancePreference> fromRaw<AppearancePreference>(QStringView raw);
template <> QList<AppearancePreference> allCases<AppearancePreference>();
/// "System", "Light", "Dark".
QString title(AppearancePreference preference);
/// Symbol name shown beside the title.
QString systemImage(AppearancePreference preference);

} // namespace glimpsehold
