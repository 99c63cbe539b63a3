#include "services/images/ImageImportService.h"

#include "models/GlimpseholdError.h"
#include "platform/Clock.h"
#include "services/images/FileCopy.h"
#include "services/images/ImageInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QUuid>

namespace glimpsehold {

namespace {

// Extensions that say "image" by themselves, whatever the MIME database knows.
const QSet<QString> &imageExtensions()
{
    static const QSet<QString> extensions = {u"png"_qs,  u"jpg"_qs, u"jpeg"_qs, u"heic"_qs,
                                             u"heif"_qs, u"tif"_qs, u"tiff"_qs, u"gif"_qs,
                                             u"bmp"_qs,  u"webp"_qs, u"jp2"_qs, u"avif"_qs};
    return extensions;
}

// Whether the file's name says it is an image: a file that is not readable
// is then "unreadable", not "not an image".
bool looksLikeImage(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (imageExtensions().contains(extension))
        return true;
    if (extension.isEmpty())
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(u"file."_qs + extension, QMimeDatabase::MatchExtension);
    return !type.isDefault() && type.name().startsWith(u"image/"_qs);
}

} // namespace

ImageImportService::ImageImportService(LibraryDirectory directory, FileCalls &files)
    : m_directory(std::move(directory)), m_files(&files)
{
}

ScreenshotRecord ImageImportService::importImage(const QString &source) const
{
    if (!QFileInfo::exists(source))
        throw GlimpseholdError::sourceMissing(source);
    const auto type = ImageInfo::detectedType(source);
    const auto size = ImageInfo::pixelSize(source);
    if (!type || !size)
        throw looksLikeImage(source) ? GlimpseholdError::unreadableImage(source) : GlimpseholdError::notAnImage(source);

    m_directory.createIfNeeded();

    const QUuid id = QUuid::createUuid();
    QString extension = QFileInfo(source).suffix().toLower();
    if (extension.isEmpty())
        extension = ImageInfo::preferredExtension(*type);
    if (extension.isEmpty())
        extension = u"img"_qs;
    const QString storedFilename = id.toString(QUuid::WithoutBraces).toUpper() + u'.' + extension;
    const QByteArray destination = QFile::encodeName(m_directory.originals() + u'/' + storedFilename);

    // The name is new, so the exclusive create never meets a file; the copy
    // reaches the disk before the caller records it.
    const int fd = m_files->openExclusive(destination, FileCalls::privateFile);
    if (fd < 0)
        throw GlimpseholdError::copyFailed(source, qt_error_string(-fd));
    int error = FileCopy::copyInto(source, fd, *m_files);
    if (error == 0)
        error = m_files->fsync(fd);
    const int closed = m_files->close(fd);
    if (error == 0)
        error = closed;
    if (error != 0) {
        m_files->unlink(destination);
        throw GlimpseholdError::copyFailed(source, qt_error_string(-error));
    }

    ScreenshotRecord record;
    record.id = id;
    record.createdAt = Clock::shared().now();
    record.origin = ScreenshotOrigin::imported(source);
    record.storedFilename = storedFilename;
    record.pixelWidth = size->width();
    record.pixelHeight = size->height();
    record.name = QFileInfo(source).completeBaseName();
    return record;
}

} // namespace glimpsehold
