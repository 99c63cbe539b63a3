/*
 * Tells whether the file at a path is still the one a record exported, by its bookmark where the
 * export has one and otherwise by comparing it with the PNG data of the library copy.
 */
#include "services/library/SavedFileCheck.h"

#include "models/GlimpseholdError.h"
#include "platform/files/FileBookmark.h"
#include "services/library/ExportWriter.h"

#include <QFileInfo>

namespace glimpsehold::SavedFileCheck {

bool isStillSavedFile(const ExportInfo &info, const QString &libraryCopy)
{
    if (info.bookmark) {
        // Stale means another file took the saved file's place.
        const std::optional<FileBookmark::Resolution> found = FileBookmark::resolve(*info.bookmark);
        return found && !found->isStale && found->path == info.filePath;
    }
    return holdsPngOf(info.filePath, libraryCopy);
}

bool holdsPngOf(const QString &path, const QString &libraryCopy)
{
    QByteArray png;
    try {
        png = ExportWriter::pngData(libraryCopy);
    } catch (const GlimpseholdError &) {
        return false;
    }
    // The sizes come first, so a file of another length is settled without being hashed.
    return QFileInfo(path).size() == png.size() && ExportWriter::sha256OfFile(path) == ExportWriter::sha256(png);
}

} // namespace glimpsehold::SavedFileCheck
