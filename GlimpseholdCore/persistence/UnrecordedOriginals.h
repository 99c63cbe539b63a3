#pragma once

#include "models/ScreenshotRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace glimpsehold {

/// What a listing of the Originals folder holds that no record names: the
/// images a crash left unrecorded, and the bytes a crash left before they took
/// their name.
struct UnrecordedOriginals {
    /// Visible files (links to files too) that no record names, sorted.
    QStringList images;
    /// Hidden temporaries (".<UUID>.tmp"), as listed: never images, only leftovers.
    QList<QByteArray> leftovers;

    /// Lists `folder` and looks each name up in `records`. A link is
    /// followed to tell whether a file is there; nothing else is read.
    [[nodiscard]] static UnrecordedOriginals find(const QString &folder, const QList<ScreenshotRecord> &records);
};

} // namespace glimpsehold
