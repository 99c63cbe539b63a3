#pragma once

#include "models/ScreenshotRecord.h"
#include "persistence/LibraryDirectory.h"
#include "persistence/UnrecordedOriginals.h"
#include "platform/time/Clock.h"
#include "platform/files/FileCalls.h"
#include "platform/files/FileLock.h"

#include <QList>
#include <QString>

#include <future>
#include <memory>
#include <optional>

namespace glimpsehold {

class LibraryPreread;

/// Loads and saves "library.json". Used by the library model alone, on the
/// GUI thread.
///
/// Two states stop every save: read-only, when the document was written by a
/// newer version (it stays byte for byte as it was), and blocked, when load()
/// failed while a document exists that was neither read nor set aside, or
/// while another Glimpsehold has the library. A blocked store never replaces
/// that document: the user's records in it would be lost.
///
/// load() takes the library for this process with a lock on "library.lock"
/// in the library folder, whatever the runtime folder, and holds it for the
/// store's life.
class LibraryStore {
public:
    struct LoadOutcome {
        QList<ScreenshotRecord> records;
        std::optional<QString> notice; // for the user
    };

    /// The largest document load() reads: a hundred times a heavy library.
    /// A larger file is refused before any of it is read, and left in place.
    static constexpr qint64 largestDocumentBytes = qint64(1) << 30;

    /// `clock` dates a damaged document that is set aside; `files` writes it.
    explicit LibraryStore(LibraryDirectory directory, Clock &clock = Clock::shared(),
                          FileCalls &files = FileCalls::system());

    [[nodiscard]] const LibraryDirectory &directory() const { return m_directory; }
    [[nodiscard]] bool isReadOnly() const { return m_isReadOnly; }
    [[nodiscard]] bool isBlocked() const { return m_isBlocked; }
    /// The calls save() writes through from now on.
    void setFileCalls(FileCalls &files) { m_files = &files; }

    /// Reads the document once at start-up. No document: no records. A newer
    /// version: read-only, no records, a notice. A damaged one: set aside
    /// under a "library.damaged-" name, no records, a notice. Throws
    /// LibraryFileError when the folder cannot be created, the document
    /// cannot be read (also for want of memory, or when it is larger than
    /// largestDocumentBytes) or cannot be set aside. Any failure while a
    /// document exists blocks every later save. A record repeating an earlier
    /// one's id or image is left out. With a `preread` of the same bytes, its
    /// records are taken instead of decoding them again.
    LoadOutcome load(const std::shared_ptr<LibraryPreread> &preread = nullptr);
    /// Creates the library folder and takes its lock: load() begins with it,
    /// and a store taken before keeps its lock. Throws and blocks the store
    /// as load() does.
    void take();

    /// Throws what save() would throw for a read-only or a blocked store.
    void requireWritable() const;

    /// Writes the whole document, atomically: a failure leaves the previous
    /// one as it was. Throws GlimpseholdError: libraryReadOnly, or saveFailed
    /// with the reason.
    void save(const QList<ScreenshotRecord> &records);

private:
    /// Takes the library's lock. Throws LibraryFileError (lock) and blocks
    /// the store when another process holds it.
    void takeLibrary();
    /// Inside a catch: blocks the store while a document exists and throws the
    /// failure on, a lack of memory as the sentence the user reads.
    [[noreturn]] void blockAndRethrow(const QString &path);
    [[nodiscard]] QString quarantine(const QString &path);

    LibraryDirectory m_directory;
    Clock *m_clock;
    FileCalls *m_files;
    bool m_isReadOnly = false;
    bool m_isBlocked = false;
    bool m_isTaken = false;
    FileLock m_lock;
    // The last document's bytes, kept so the next save writes into memory
    // that is already mapped: a large library is saved on every change.
    QByteArray m_buffer;
};

/// The library's document, read and decoded on a thread of its own while the
/// app is still starting (the document of a large library takes tens of
/// milliseconds), and the Originals folder listed and looked up in its
/// records. It is only a head start: LibraryStore::load() reads the file
/// again under the library's lock and takes these records only when the file
/// holds the very same bytes; the folder's look is taken only with them, and
/// only while the folder is as it was when listed.
class LibraryPreread {
public:
    [[nodiscard]] static std::shared_ptr<LibraryPreread> start(const LibraryDirectory &directory);
    ~LibraryPreread();

    /// Waits for the reading; the records (without repeats) when the file at
    /// `path` holds exactly what was read and decoded.
    [[nodiscard]] std::optional<QList<ScreenshotRecord>> takeIfFileHoldsWhatWasRead(const QString &path);
    /// What the Originals folder holds that the records just taken do not
    /// name; none when they were not taken or the folder changed since.
    [[nodiscard]] std::optional<UnrecordedOriginals> takeUnrecordedOriginals();

private:
    struct Read;
    explicit LibraryPreread(const LibraryDirectory &directory);
    QString m_originals; // before m_read, whose thread reads it
    std::future<std::shared_ptr<Read>> m_read;
    std::shared_ptr<Read> m_taken; // the read whose records load() took
};

} // namespace glimpsehold
