#include "services/images/ImageImportService.h"

#include "models/GlimpseholdError.h"
#include "platform/files/ExclusiveRename.h"
#include "platform/files/FileNames.h"
#include "platform/files/SystemErrors.h"
#include "platform/files/TemporaryNames.h"
#include "services/images/FileCopy.h"
#include "services/images/ImageInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QUuid>

#include <cerrno>
#include <sys/stat.h>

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

// A file's name may hold a line break or another control character, which
// no saved file's name may: each becomes a space, since an invisible
// character is hard to find and type over in the name field.
QString importedName(const QString &fileName)
{
    // Every control character (Cc) lies in the Basic Multilingual Plane.
    QString name = fileName;
    for (QChar &character : name) {
        if (character.category() == QChar::Other_Control)
            character = u' ';
    }
    return name;
}

} // namespace

ImageImportService::ImageImportService(LibraryDirectory directory, FileCalls &files)
    : m_directory(std::move(directory)), m_files(&files)
{
}

ScreenshotRecord ImageImportService::importImage(const QString &source,
                                                 const std::function<int(const ScreenshotRecord &)> &beforeNaming) const
{
    // Messages and the record show the name as a person reads it; the file
    // itself is reached by its exact bytes.
    const QString shown = FileNames::displayed(source);
    struct stat status {};
    if (::stat(FileNames::encoded(source).constData(), &status) != 0)
        throw GlimpseholdError::sourceMissing(shown);
    const std::optional<QString> type = ImageInfo::detectedType(source);
    const std::optional<QSize> size = ImageInfo::headerSize(source);
    if (!type || !size)
        throw looksLikeImage(shown) ? GlimpseholdError::unreadableImage(shown) : GlimpseholdError::notAnImage(shown);
    // Refused by its header, before a byte is decoded: a small file can claim a vast picture.
    if (ImageInfo::isTooLarge(*size))
        throw GlimpseholdError::imageTooLarge(shown, *size);

    m_directory.createIfNeeded();

    const QUuid id = QUuid::createUuid();
    const QString idText = id.toString(QUuid::WithoutBraces).toUpper();
    QString extension = QFileInfo(shown).suffix().toLower();
    if (extension.isEmpty())
        extension = ImageInfo::preferredExtension(*type);
    if (extension.isEmpty())
        extension = u"img"_qs;
    const QString storedFilename = idText + u'.' + extension;

    // Copied to a hidden file first and checked there: what is kept is what
    // was checked, whatever happens to the source meanwhile, and a crash
    // leaves at most a hidden file the next launch clears, never a cut image
    // under a name the library would take in.
    const RemovedOnExit copy(*m_files, m_directory.originals() + u'/' + TemporaryNames::make({}, id));
    const int fd = m_files->openExclusive(QFile::encodeName(copy.path()), FileCalls::privateFile);
    if (fd < 0)
        throw GlimpseholdError::copyFailed(shown, SystemErrors::sentence(-fd));
    int error = FileCopy::copyInto(source, fd, *m_files);
    if (error == 0)
        error = m_files->fsync(fd);
    const int closed = m_files->close(fd);
    if (error == 0)
        error = closed;
    if (error != 0)
        throw GlimpseholdError::copyFailed(shown, SystemErrors::sentence(-error));
    if (!ImageInfo::decodesWhole(copy.path()))
        throw GlimpseholdError::unreadableImage(shown);

    ScreenshotRecord record;
    record.id = id;
    record.origin = ScreenshotOrigin::imported(shown);
    record.storedFilename = storedFilename;
    record.pixelWidth = size->width();
    record.pixelHeight = size->height();
    record.name = importedName(QFileInfo(shown).completeBaseName());
    if (beforeNaming) {
        if (const int error = beforeNaming(record); error != 0)
            throw GlimpseholdError::copyFailed(shown, SystemErrors::sentence(-error));
    }

    // The name is new, so the exclusive rename never meets a file. The name
    // reaches the disk with the folder's next sync, which the caller makes
    // before it records the copy: one for a batch of copies.
    const QString destination = m_directory.originals() + u'/' + storedFilename;
    const ExclusiveRename::Outcome moved = ExclusiveRename(*m_files).move(copy.path(), destination);
    if (moved.status != ExclusiveRename::Status::moved)
        throw GlimpseholdError::copyFailed(shown, SystemErrors::sentence(moved.error != 0 ? moved.error : EEXIST));
    return record;
}

} // namespace glimpsehold
