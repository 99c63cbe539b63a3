#pragma once

#include "models/ScreenshotRecord.h"

#include <QList>

#include <optional>

namespace glimpsehold::CaptureNumbering {

/// Captures still without a number, in the order they are numbered: oldest
/// first, equal dates by the id's upper-case text.
[[nodiscard]] QList<ScreenshotRecord> unnumberedCaptures(const QList<ScreenshotRecord> &records);

/// The record's number; until numbers are saved, an unnumbered capture's
/// position among the unnumbered ones (1 for a record that is none of them).
[[nodiscard]] qint64 number(const ScreenshotRecord &record, const QList<ScreenshotRecord> &records);

/// The number of the next capture: one more than the highest capture's.
/// Numbers are not reserved, so removing the highest frees it again.
[[nodiscard]] qint64 next(const QList<ScreenshotRecord> &records);

/// The records with every unnumbered capture numbered after the highest
/// number of any record, in the order above; none when all have one.
[[nodiscard]] std::optional<QList<ScreenshotRecord>> numbered(const QList<ScreenshotRecord> &records);

} // namespace glimpsehold::CaptureNumbering
