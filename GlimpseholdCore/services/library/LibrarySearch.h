#pragma once

#include "models/ScreenshotRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

/// Which records a typed query finds: every word must occur, ignoring case and
/// diacritics, in one of the record's texts.
namespace glimpsehold::LibrarySearch {

/// A record's recognised text, or none when there is none (yet).
using RecognizedText = std::function<std::optional<QString>(const QUuid &id)>;

/// The records that match `query`, in the given order; all of them for a query
/// without words. `recognizedText`, when set, adds each record's text.
[[nodiscard]] QList<ScreenshotRecord> filter(const QList<ScreenshotRecord> &records, const QString &query,
                                             const RecognizedText &recognizedText = {});

/// Name, note, saved file name and folder, draft folder, source application
/// name and identifier: those the record has, empty ones included.
[[nodiscard]] QStringList searchableFields(const ScreenshotRecord &record);

} // namespace glimpsehold::LibrarySearch
