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

/// The mode a tray takes when `requested` is asked for on hardware with or
/// without a camera notch: floating stays floating; the user picks only
/// between an attached tray and the island, and the hardware decides which
/// attached form (the notch, or the island drawn at the top centre).
[[nodiscard]] TrayMode resolvedTrayMode(TrayMode requested, bool hasNotch);

} // namespace glimpsehold
