#pragma once

#include "models/Coding.h"

#include <QString>

namespace glimpsehold {

/// How the tray is presented. The raw value is what the settings store.
enum class TrayMode { notch, floating, topCenter };

QString rawValue(TrayMode mode);
template <> std::optional<TrayMode> fromRaw<TrayMode>(QStringView raw);
template <> QList<TrayMode> allCases<TrayMode>();
/// "Notch", "Island" (for floating) and "Top-Center Island", as menus show them.
QString title(TrayMode mode);

} // namespace glimpsehold
