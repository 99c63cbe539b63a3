#include "persistence/LibraryStore.h"

#include "models/GlimpseholdError.h"
#include "persistence/LibraryCoding.h"
#include "persistence/LibraryCodingError.h"
#include "persistence/LargeBlockAllocator.h"
#include "persistence/LibraryFileError.h"
#include "persistence/LibraryMigrator.h"
#include "persistence/UnrecordedOriginals.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/ExclusiveRename.h"
#include "platform/files/FileLock.h"
#include "platform/files/FolderListing.h"
#include "platform/files/RegularFile.h"
#include "platform/files/SystemErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QUuid>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace glimpsehold {

namespace {

constexpr int maxQuarantineAttempts = 10000;

// Whether anything, a dangling link included, is at `path`. When that cannot
// be told, something may be: the caller must not treat it as absent.
bool mayExist(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

QString tooLarge(qint64 size)
{
    const QLocale locale = QLocale::c();
    return u"At %1 it is larger than the %2 a library can be, so it was left as it is."_qs.arg(
        locale.formattedDataSize(size, 1, QLocale::DataSizeTraditionalFormat),
        locale.formattedDataSize(LibraryStore::largestDocumentBytes, 0, QLocale::DataSizeTraditionalFormat));
}

// The whole content of a file, held in one large block (see LargeBlockAllocator).
class FileContents {
public:
    explicit FileContents(const QString &path)
    {
        // A device or a pipe in the document's place would never end, or never start.
        QFile file;
        if (const int error = RegularFile::open(file, path); error != 0)
            throw LibraryFileError(LibraryFileError::Operation::read, path,
                                   error == -EINVAL ? u"It is not a regular file."_qs
                                                    : qt_error_string(-error) + u'.');
        // Checked before any of it is read: a vast file (a sparse one costs
        // nothing on disk) would take all memory, and is no library we wrote.
        const qint64 size = file.size();
        if (size > LibraryStore::largestDocumentBytes)
            throw LibraryFileError(LibraryFileError::Operation::read, path, tooLarge(size));
        // One byte more than the size, so a file that grew meanwhile is read to its end too.
        m_storage.resize(std::size_t(std::max<qint64>(size, 0)) + 1);
        for (;;) {
            if (m_size > std::size_t(LibraryStore::largestDocumentBytes))
                throw LibraryFileError(LibraryFileError::Operation::read, path, tooLarge(qint64(m_size)));
            if (m_size == m_storage.size())
                m_storage.resize(m_storage.size() * 2);
            const qint64 count = file.read(m_storage.data() + m_size, qint64(m_storage.size() - m_size));
            if (count < 0)
                throw LibraryFileError(LibraryFileError::Operation::read, path, file.errorString() + u'.');
            if (count == 0)
                break;
            m_size += std::size_t(count);
        }
    }

    /// A view of the content, valid while this object lives.
    [[nodiscard]] QByteArray bytes() const { return QByteArray::fromRawData(m_storage.data(), qsizetype(m_size)); }

private:
    std::vector<char, LargeBlockAllocator<char>> m_storage;
    std::size_t m_size = 0;
};

// A document is outside input: a second record with an id or an image of an
// earlier one would share its removal. The first keeps them; the repeats are
// left out, and an image only a repeat named returns as an orphan.
QList<ScreenshotRecord> withoutRepeats(QList<ScreenshotRecord> records)
{
    // Sized once: growing them through 10,000 records doubled the check's time at launch.
    QSet<QUuid> ids;
    QSet<QString> images;
    ids.reserve(records.size());
    images.reserve(records.size());
    records.removeIf([&](const ScreenshotRecord &record) {
        const bool repeats = ids.contains(record.id) || images.contains(record.storedFilename);
        ids.insert(record.id);
        images.insert(record.storedFilename);
        return repeats;
    });
    return records;
}

QList<ScreenshotRecord> decodeRecords(const QByteArray &bytes)
{
    return withoutRepeats(LibraryMigrator::decode(bytes).records);
}

// Whether the regular file at `path` holds exactly `expected`. Read a piece at
// a time into one small buffer: reading a large document whole into fresh
// memory cost more than decoding it takes on another thread.
bool holdsExactly(const QString &path, QByteArrayView expected)
{
    const int descriptor = RegularFile::openDescriptor(path);
    if (descriptor < 0)
        return false;
    std::array<char, 64 * 1024> piece;
    qsizetype at = 0;
    bool same = true;
    for (;;) {
        const ssize_t count = ::read(descriptor, piece.data(), piece.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            same = count == 0 && at == expected.size();
            break;
        }
        if (count > expected.size() - at || std::memcmp(piece.data(), expected.data() + at, std::size_t(count)) != 0) {
            same = false;
            break;
        }
        at += count;
    }
    ::close(descriptor);
    return same;
}

} // namespace

LibraryStore::LibraryStore(LibraryDirectory directory, Clock &clock, FileCalls &files)
    : m_directory(std::move(directory)), m_clock(&clock), m_files(&files)
{
}

struct LibraryPreread::Read {
    FileContents contents;
    QList<ScreenshotRecord> records;
    // The Originals folder as listed after the decoding, looked up in `records`.
    std::optional<FolderListing::Stamp> originalsStamp;
    UnrecordedOriginals unrecorded;
};

LibraryPreread::LibraryPreread(const LibraryDirectory &directory)
    : m_originals(directory.originals()),
      m_read(std::async(std::launch::async, [path = directory.libraryFile(), originals = m_originals]() -> std::shared_ptr<Read> {
          try {
              if (!mayExist(path))
                  return nullptr;
              FileContents contents(path);
              QList<ScreenshotRecord> records = decodeRecords(contents.bytes());
              // Stamped before it is listed: a change while listing shows at the load.
              const std::optional<FolderListing::Stamp> stamp = FolderListing::settledStamp(QFile::encodeName(originals));
              UnrecordedOriginals unrecorded;
              if (stamp)
                  unrecorded = UnrecordedOriginals::find(originals, records);
              return std::make_shared<Read>(Read{std::move(contents), std::move(records), stamp, std::move(unrecorded)});
          } catch (...) {
              return nullptr; // load() reads it again, and reports what is wrong
          }
      }))
{
}

// Waits for the thread: nothing it touches outlives this.
LibraryPreread::~LibraryPreread() = default;

std::shared_ptr<LibraryPreread> LibraryPreread::start(const LibraryDirectory &directory)
{
    return std::shared_ptr<LibraryPreread>(new LibraryPreread(directory));
}

std::optional<QList<ScreenshotRecord>> LibraryPreread::takeIfFileHoldsWhatWasRead(const QString &path)
{
    if (!m_read.valid())
        return std::nullopt; // taken before
    m_taken = m_read.get();
    if (!m_taken || !holdsExactly(path, m_taken->contents.bytes())) {
        m_taken.reset();
        return std::nullopt;
    }
    return std::move(m_taken->records);
}

std::optional<UnrecordedOriginals> LibraryPreread::takeUnrecordedOriginals()
{
    const std::shared_ptr<Read> taken = std::exchange(m_taken, nullptr);
    if (!taken || !taken->originalsStamp || FolderListing::stamp(QFile::encodeName(m_originals)) != taken->originalsStamp)
        return std::nullopt;
    return std::move(taken->unrecorded);
}

LibraryStore::LoadOutcome LibraryStore::load(const std::shared_ptr<LibraryPreread> &preread)
{
    const QString path = m_directory.libraryFile();
    try {
        take();
        if (!mayExist(path))
            return {};
        try {
            if (preread) {
                if (std::optional<QList<ScreenshotRecord>> records = preread->takeIfFileHoldsWhatWasRead(path))
                    return {std::move(*records), std::nullopt};
            }
            const FileContents contents(path);
            return {decodeRecords(contents.bytes()), std::nullopt};
        } catch (const LibraryMigrationError &error) {
            switch (error.kind()) {
            case LibraryMigrationError::Kind::newerThanSupported:
                m_isReadOnly = true;
                return {{},
                        u"This library was written by a newer version of Glimpsehold (format %1). It has been left untouched; changes will not be saved."_qs
                            .arg(error.version())};
            case LibraryMigrationError::Kind::unreadable:
                break;
            }
        }
        const QString setAside = quarantine(path);
        return {{},
                u"The library file was damaged and has been set aside as “"_qs + QFileInfo(setAside).fileName()
                    + u"”. Images in the Originals folder were not removed."_qs};
    } catch (...) {
        blockAndRethrow(path);
    }
}

void LibraryStore::take()
{
    if (m_isTaken)
        return;
    try {
        m_directory.createIfNeeded();
        takeLibrary();
    } catch (...) {
        blockAndRethrow(m_directory.libraryFile());
    }
    m_isTaken = true;
}

void LibraryStore::blockAndRethrow(const QString &path)
{
    // Whatever stopped the read, the unread document may still hold every
    // record: never write over it.
    m_isBlocked = m_isBlocked || mayExist(path);
    try {
        throw;
    } catch (const std::bad_alloc &) {
        throw LibraryFileError(LibraryFileError::Operation::read, path, u"There isn’t enough memory to read it."_qs);
    }
}

void LibraryStore::takeLibrary()
{
    int error = 0;
    switch (m_lock.acquire(m_directory.lockFile(), &error)) {
    case FileLock::Outcome::held:
        return;
    case FileLock::Outcome::heldElsewhere:
        // Two writers would each drop the other's records: this one writes nothing.
        m_isBlocked = true;
        throw LibraryFileError(LibraryFileError::Operation::lock, m_directory.root(), QString());
    case FileLock::Outcome::unavailable:
        // A lock that cannot be had never keeps the user out of the library.
        qWarning("The library lock is unavailable: %s", qPrintable(SystemErrors::sentence(error)));
        return;
    }
}

QString LibraryStore::quarantine(const QString &path)
{
    // "2026-12-15T05:29:06Z" → "2026-12-15T05-29-06Z"
    const QString stamp = QString::fromLatin1(LibraryCoding::dateText(m_clock->now())).replace(u':', u'-');
    const QString base = m_directory.root() + u"/library.damaged-"_qs + stamp;
    ExclusiveRename rename;
    for (int attempt = 1; attempt <= maxQuarantineAttempts; ++attempt) {
        const QString candidate = base + (attempt == 1 ? QString() : u'-' + QString::number(attempt)) + u".json"_qs;
        const ExclusiveRename::Outcome outcome = rename.move(path, candidate);
        switch (outcome.status) {
        case ExclusiveRename::Status::moved:
            return candidate;
        case ExclusiveRename::Status::nameTaken:
            continue;
        case ExclusiveRename::Status::failed:
            throw LibraryFileError(LibraryFileError::Operation::setAside, path, outcome.error);
        }
    }
    throw LibraryFileError(LibraryFileError::Operation::setAside, path, EEXIST);
}

void LibraryStore::requireWritable() const
{
    if (m_isReadOnly)
        throw GlimpseholdError::libraryReadOnly(u"It was created by a newer version of Glimpsehold."_qs);
    if (m_isBlocked)
        throw GlimpseholdError::saveFailed(u"The library could not be opened, so changes are not saved."_qs);
}

void LibraryStore::save(const QList<ScreenshotRecord> &records)
{
    requireWritable();
    QByteArray bytes;
    try {
        m_directory.createIfNeeded();
        bytes = LibraryDocument{LibraryDocument::currentVersion, records}.encoded(std::move(m_buffer));
    } catch (const LibraryFileError &error) {
        throw GlimpseholdError::saveFailed(error.message());
    } catch (const LibraryCodingError &error) {
        throw GlimpseholdError::saveFailed(error.message());
    }
    if (const int error = AtomicFile::replace(m_directory.libraryFile(), bytes, FileCalls::privateFile, *m_files);
        error != 0)
        throw GlimpseholdError::saveFailed(SystemErrors::sentence(-error));
    m_buffer = std::move(bytes);
}

} // namespace glimpsehold
