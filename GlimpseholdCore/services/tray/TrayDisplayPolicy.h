#pragma once

#include "services/tray/TrayDisplayInfo.h"

namespace glimpsehold::TrayDisplayPolicy {

/// The displays that get a tray, in list order. A stored display identity
/// decides alone: its display, else the first. Without one, a stored number
/// does the same. Without either, an attached tray stands on every display
/// and the floating island on the first.
[[nodiscard]] QList<TrayDisplayInfo> targets(const QList<TrayDisplayInfo> &displays,
                                             std::optional<std::uint32_t> preferred, bool floating,
                                             const std::optional<QString> &preferredUUID);

} // namespace glimpsehold::TrayDisplayPolicy
