/*
 * Keeps the index of recognized text in one JSON file and hands it out as a hash from record ID to
 * entry. Loading decodes the whole file or none of it: a file that does not decode is renamed out
 * of the way and an empty index returned, without telling the caller. Saving encodes the full
 * index in a fixed order and then replaces the file, so the caller must pass every entry it wants
 * kept. Unlike loading, saving reports failure, as a GlimpseholdError.
 */
#include "persistence/TextIndexStore.h"

#include "models/GlimpseholdError.h"
#include "models/RawValues.h"
#include "persistence/LibraryCoding.h"
#include "persistence/LibraryCodingError.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/ExclusiveRename.h"
#include "platform/files/RegularFile.h"
#include "platform/files/SystemErrors.h"

#include <QFile>

#include <algorithm>

namespace glimpsehold {

namespace {

// Names tried when a set-aside name is taken; a clash of random names is
// next to impossible, so a handful is plenty.
constexpr int setAsideAttempts = 8;

} // namespace

// These words are the stored form. Changing one makes existing files fail to decode, and load()
// then sets them aside.
QString rawValue(TextIndexEntry::State state)
{
    switch (state) {
    case TextIndexEntry::State::done: return u"done"_qs;
    case TextIndexEntry::State::failed: return u"failed"_qs;
    }
    // With no default case the compiler can warn about a state left out above; reaching this line
    // would be undefined behaviour.
    Q_UNREACHABLE();
}

template <>
std::optional<TextIndexEntry::State> fromRaw<TextIndexEntry::State>(QStringView raw)
{
    return caseWithRawValue<TextIndexEntry::State>(raw);
}

template <>
QList<TextIndexEntry::State> allCases<TextIndexEntry::State>()
{
    // A state added to rawValue has to be added here by hand, since the compiler does not check
    // this list.
    return {TextIndexEntry::State::done, TextIndexEntry::State::failed};
}

void toJson(JsonWriter &out, const TextIndexEntry &entry)
{
    out.beginObject();
    out.key("attempts");
    out.integer(entry.attempts);
    if (entry.failureReason) {
        out.key("failureReason");
        out.string(*entry.failureReason);
    }
    out.key("fileSize");
    out.integer(entry.fileSize);
    out.key("modifiedAt");
    out.date(entry.modifiedAt);
    out.key("recognizerRevision");
    out.integer(entry.recognizerRevision);
    out.key("recordID");
    out.uuid(entry.recordID);
    out.key("sha256");
    out.string(entry.sha256);
    out.key("state");
    out.string(rawValue(entry.state));
    out.key("text");
    out.string(entry.text);
    out.key("updatedAt");
    out.date(entry.updatedAt);
    out.endObject();
}

template <>
TextIndexEntry fromJson<TextIndexEntry>(const JsonObject &json)
{
    const QString stateText = json.required<QString>("state");
    const std::optional<TextIndexEntry::State> state = fromRaw<TextIndexEntry::State>(stateText);
    if (!state)
        throw LibraryCodingError(u"state"_qs, u"is not “done” or “failed”."_qs);
    // Filled by position. The file size, revision and attempts are all read as qint64, so two of
    // them swapped would still compile.
    return {json.required<QUuid>("recordID"),
            *state,
            json.required<QString>("text"),
            json.required<qint64>("fileSize"),
            json.required<QDateTime>("modifiedAt"),
            json.required<QString>("sha256"),
            json.required<qint64>("recognizerRevision"),
            json.required<qint64>("attempts"),
            json.member<QString>("failureReason"),
            json.required<QDateTime>("updatedAt")};
}

QString TextIndexStore::file() const
{
    return m_directory.root() + u'/' + LibraryDirectory::textIndexFileName.toString();
}

TextIndexStore::Index TextIndexStore::load() const
{
    // Only a regular file: a pipe in its place would block the read.
    const std::optional<QByteArray> bytes = RegularFile::contents(file());
    // No contents means an empty index, and nothing is set aside.
    if (!bytes)
        return {};
    try {
        const JsonTree tree = LibraryCoding::decode(*bytes);
        const JsonObject document = tree.root().to<JsonObject>("text-index.json");
        const JsonArray entries = document.required<JsonArray>("entries");
        // Tested before any entry is decoded, so entries of another version are never read by this
        // version's rules. The throw lands in the catch below, which moves that file aside too.
        if (document.required<qint64>("schemaVersion") != schemaVersion)
            throw LibraryCodingError(u"schemaVersion"_qs, u"is not a version this app reads."_qs);
        Index index;
        index.reserve(entries.size());
        for (const JsonValue value : entries) {
            TextIndexEntry entry = fromJson<TextIndexEntry>(value.to<JsonObject>("entries"));
            // If two entries name the same record, the later one in the file replaces the earlier.
            index.insert(entry.recordID, std::move(entry));
        }
        return index;
    } catch (const LibraryCodingError &) {
        // One bad entry is enough to get here, and the entries already read are dropped with it.
        // The move keeps the old file from being replaced by the next save.
        setAside();
        return {};
    }
}

void TextIndexStore::setAside() const
{
    ExclusiveRename rename;
    for (int attempt = 0; attempt < setAsideAttempts; ++attempt) {
        // The first eight hex digits of a random UUID, giving a name such as
        // text-index.unreadable-3F2A9C01.json.
        const QString suffix = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
        const QString target = m_directory.root() + u"/text-index.unreadable-"_qs + suffix + u".json"_qs;
        // Never over another file; a failed move leaves the file for the next save to replace.
        if (rename.move(file(), target).status != ExclusiveRename::Status::nameTaken)
            return;
    }
}

QByteArray TextIndexStore::encoded(const Index &index)
{
    // Pointers spare copying the entries with their text. They hold because the index is not
    // changed while this runs.
    QList<const TextIndexEntry *> sorted;
    sorted.reserve(index.size());
    for (const TextIndexEntry &entry : index)
        sorted.append(&entry);
    // Equal times fall back to the record, so the same index always gives the same file.
    std::sort(sorted.begin(), sorted.end(), [](const TextIndexEntry *a, const TextIndexEntry *b) {
        // The hash's own order can differ between runs, so it cannot be written as it comes.
        // Oldest update goes first; entries with equal times are ordered by recordID.
        return a->updatedAt != b->updatedAt ? a->updatedAt < b->updatedAt : a->recordID < b->recordID;
    });
    JsonWriter out = LibraryCoding::encoder(sorted.size() * 512 + 64);
    out.beginObject();
    out.key("entries");
    out.beginArray();
    for (const TextIndexEntry *entry : sorted)
        toJson(out, *entry);
    out.endArray();
    out.key("schemaVersion");
    out.integer(schemaVersion);
    out.endObject();
    return out.take();
}

void TextIndexStore::save(const Index &index) const
{
    m_directory.createIfNeeded();
    const QString path = file();
    QByteArray bytes;
    // Encoding finishes before the file is touched, so an entry that cannot be written, for
    // instance because of its date, leaves the previous index in place.
    try {
        bytes = encoded(index);
    } catch (const LibraryCodingError &error) {
        throw GlimpseholdError::writeFailed(path, error.message());
    }
    // Zero means success. Otherwise the sign is turned for the message: a result of -28 is passed
    // on as 28.
    if (const int error = AtomicFile::replace(path, bytes, FileCalls::privateFile, *m_files); error != 0)
        throw GlimpseholdError::writeFailed(path, SystemErrors::sentence(-error));
}

} // namespace glimpsehold
