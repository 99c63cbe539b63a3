#pragma once

#include "models/Coding.h"
#include "persistence/JsonTree.h"
#include "persistence/LibraryDirectory.h"
#include "platform/files/FileCalls.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace glimpsehold {

class JsonWriter;

/// What text recognition found in one record's image, and the file it read.
struct TextIndexEntry {
    enum class State { done, failed };

    QUuid recordID;
    State state = State::done;
    QString text;       // lines joined by "\n"; empty for a failed run
    qint64 fileSize = 0;
    QDateTime modifiedAt; // of the image file, when it was last examined
    QString sha256;       // of the image's bytes; empty when it could not be read
    qint64 recognizerRevision = 0;
    qint64 attempts = 1;  // consecutive runs on the same content and revision
    std::optional<QString> failureReason;
    QDateTime updatedAt; // when the run that made the entry began

    friend bool operator==(const TextIndexEntry &, const TextIndexEntry &) = default;
};
void toJson(JsonWriter &out, const TextIndexEntry &entry);
template <> TextIndexEntry fromJson<TextIndexEntry>(const JsonObject &json);

QString rawValue(TextIndexEntry::State state);
template <> std::optional<TextIndexEntry::State> fromRaw<TextIndexEntry::State>(QStringView raw);
template <> QList<TextIndexEntry::State> allCases<TextIndexEntry::State>();

/// "text-index.json" in the library folder: the text of every record's image.
/// A value over the folder; it keeps nothing in memory, and may be used from
/// any one thread at a time.
class TextIndexStore {
public:
    using Index = QHash<QUuid, TextIndexEntry>;

    static constexpr qint64 schemaVersion = 1;

    /// `files` writes the file.
    explicit TextIndexStore(LibraryDirectory directory, FileCalls &files = FileCalls::system())
        : m_directory(std::move(directory)), m_files(&files)
    {
    }

    [[nodiscard]] const LibraryDirectory &directory() const { return m_directory; }
    [[nodiscard]] QString file() const;

    /// The index in the file; empty when there is no file or it cannot be read.
    /// A file that cannot be decoded, or is of another schema version, is
    /// moved aside to "text-index.unreadable-XXXXXXXX.json" (when that fails
    /// it stays, and the next save replaces it). Never throws.
    [[nodiscard]] Index load() const;

    /// Replaces the file with `index`, oldest `updatedAt` first, in one atomic
    /// step, creating the library folder first. Throws LibraryFileError when
    /// the folder cannot be made, GlimpseholdError writeFailed otherwise; the
    /// previous file is then untouched.
    void save(const Index &index) const;

    /// The file's bytes for `index`. Throws LibraryCodingError.
    [[nodiscard]] static QByteArray encoded(const Index &index);

private:
    void setAside() const;

    LibraryDirectory m_directory;
    FileCalls *m_files;
};

} // namespace glimpsehold
