#pragma once

#include "TestFiles.h"

#include "models/GlimpseholdError.h"
#include "models/ScreenshotRecord.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <optional>

namespace glimpsehold::test {

/// The error an operation throws, or none.
template <typename Operation>
std::optional<GlimpseholdError> failureOf(Operation operation)
{
    try {
        operation();
    } catch (const GlimpseholdError &error) {
        return error;
    }
    return std::nullopt;
}

/// The file's bytes; empty when it cannot be read.
/// The names of the files in a folder, hidden ones too, sorted.
inline QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

/// The records' ids, in their order (of a list or a selection).
template <typename Records>
QList<QUuid> recordIDs(const Records &records)
{
    QList<QUuid> list;
    for (const ScreenshotRecord &record : records)
        list << record.id;
    return list;
}

} // namespace glimpsehold::test
