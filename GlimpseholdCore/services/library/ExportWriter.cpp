/*
 * Turns a library image into PNG bytes and puts them into a folder under a name no other file
 * there has. ExportService prepares the bytes first, then hands them to writeExclusively(), which
 * fills a hidden file and renames it within the same folder, so half-written bytes never stand
 * under the final name. The digests let a later attempt or launch recognise bytes already written.
 */
#include "services/library/ExportWriter.h"

#include "services/images/ImageInfo.h"

#include "models/FilenameRules.h"
#include "models/GlimpseholdError.h"
#include "platform/files/ExclusiveRename.h"
#include "platform/files/RegularFile.h"
#include "platform/files/SystemErrors.h"
#include "platform/files/TemporaryNames.h"
#include "services/images/PNGEncoder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <sys/stat.h>

namespace glimpsehold::ExportWriter {

namespace {

// ".glimpsehold-<UUID>.tmp": a save's bytes in the user's folder before they take their name.
constexpr QStringView savePrefix = u"glimpsehold-";

} // namespace

void checkDestination(const QString &folder, FileCalls &files)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info {};
    // stat() follows links, so a link to a folder passes as that folder. Any failure counts as
    // missing, including a parent folder that may not be searched.
    if (folder.isEmpty() || ::stat(path.constData(), &info) != 0)
        throw GlimpseholdError::destinationMissing(folder);
    if (!S_ISDIR(info.st_mode))
        throw GlimpseholdError::destinationNotFolder(folder);
    if (files.accessWrite(path) != 0)
        throw GlimpseholdError::destinationNotWritable(folder);
}

QByteArray pngData(const QString &originalPath)
{
    // The shared reader rules: regular files only, content decides the format
    // (a JPEG named .png is re-encoded), and the same memory bound as everywhere.
    const ImageInfo::Reader reader = ImageInfo::openReader(originalPath);
    if (!reader || !reader->canRead())
        throw GlimpseholdError::unreadableImage(originalPath);
    if (reader->format() == "png") {
        // Captures are PNG already: saved byte for byte, never decoded.
        QFile file(originalPath);
        if (!file.open(QIODevice::ReadOnly))
            throw GlimpseholdError::unreadableImage(originalPath);
        QByteArray data = file.readAll();
        // readAll() returns what it got before an error, so without this check a cut-off PNG would
        // be saved as if whole.
        if (file.error() != QFileDevice::NoError)
            throw GlimpseholdError::unreadableImage(originalPath);
        return data;
    }
    // Must come before read(), which then applies the orientation held in the image's metadata.
    reader->setAutoTransform(true);
    const auto png = PNGEncoder::encode(reader->read());
    if (!png)
        throw GlimpseholdError::unreadableImage(originalPath);
    return *png;
}

QString temporaryPath(const QString &folder)
{
    return QDir(folder).filePath(TemporaryNames::make(savePrefix));
}

bool isTemporaryName(const QString &name)
{
    // Must be the prefix temporaryPath() uses: with another one, the cleanup at launch would pass
    // over the hidden files left behind.
    return TemporaryNames::matches(name, savePrefix);
}

QString writeExclusively(const QByteArray &data, const QString &folder, const QString &stem,
                         const BeforeCommit &beforeCommit, FileCalls &files, const QString &temporaryName)
{
    checkDestination(folder, files);
    const QDir directory(folder);
    const QString hidden = temporaryName.isEmpty() ? temporaryPath(folder) : temporaryName;
    if (const int error = files.writeNewFile(QFile::encodeName(hidden), data); error != 0)
        throw GlimpseholdError::writeFailed(folder, SystemErrors::sentence(-error));
    // Stands before the loop so that the throws below, and one from beforeCommit, also remove the
    // hidden file.
    const RemovedOnExit temporary(files, hidden);

    ExclusiveRename rename(files);
    // The rename itself finds out whether a name is free, leaving no gap between a check and the
    // move. With Shot.png and Shot (2).png present, attempts 1 and 2 give nameTaken and attempt 3
    // returns Shot (3).png.
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        const QString candidate = directory.filePath(FilenameRules::filename(stem, attempt));
        if (beforeCommit)
            beforeCommit(candidate);
        const auto outcome = rename.move(temporary.path(), candidate);
        switch (outcome.status) {
        case ExclusiveRename::Status::moved:
            return candidate;
        case ExclusiveRename::Status::nameTaken:
            break;
        case ExclusiveRename::Status::failed:
            throw GlimpseholdError::writeFailed(candidate, SystemErrors::sentence(outcome.error));
        }
    }
    throw GlimpseholdError::writeFailed(folder, u"Too many files named “"_qs + stem + u"”."_qs);
}

QString sha256(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

std::optional<QString> sha256OfFile(const QString &path)
{
    QFile file;
    if (RegularFile::open(file, path) != 0)
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace glimpsehold::ExportWriter
