/*
 * Keeps pending exports as a JSON array in one file of the library folder. save encodes the whole
 * set in memory before it replaces the file, and load decodes the text back into a hash keyed by
 * record. Failures differ by direction: writing throws writeFailed, while reading damaged text
 * gives an empty set. toJson and fromJson must agree on the key names.
 */
#include "persistence/ExportJournal.h"

#include "models/GlimpseholdError.h"
#include "persistence/LibraryCoding.h"
#include "persistence/LibraryDirectory.h"
#include "persistence/RecordCoding.h"
#include "persistence/LibraryCodingError.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/RegularFile.h"
#include "platform/files/SystemErrors.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>

namespace glimpsehold {

// Keys go out in alphabetical order, which a new field should follow.
void toJson(JsonWriter &out, const PendingExport &entry)
{
    out.beginObject();
    out.key("filePath");
    out.string(entry.filePath);
    out.key("folderPath");
    out.string(entry.folderPath);
    out.key("recordID");
    out.uuid(entry.recordID);
    out.key("sha256");
    out.string(entry.sha256);
    out.key("stem");
    out.string(entry.stem);
    // An unset path is left out altogether rather than written as null.
    if (entry.temporaryPath) {
        out.key("temporaryPath");
        out.string(*entry.temporaryPath);
    }
    out.key("writtenAt");
    out.date(entry.writtenAt);
    out.endObject();
}

template <>
PendingExport fromJson<PendingExport>(const JsonObject &json)
{
    // Filled by position in PendingExport's field order, not the file's. Several neighbours are
    // QStrings, so a swap would still compile. Only temporaryPath is read as optional, since
    // toJson may omit it.
    return {json.required<QUuid>("recordID"),         json.required<QString>("filePath"),
            json.required<QString>("folderPath"),     json.required<QString>("sha256"),
            json.required<QString>("stem"),           json.required<QDateTime>("writtenAt"),
            json.member<QString>("temporaryPath")};
}

QString ExportJournal::filePath() const
{
    return QDir(m_root).filePath(LibraryDirectory::journalFileName.toString());
}

void ExportJournal::save(const Entries &entries) const
{
    const QString path = filePath();
    if (entries.isEmpty()) {
        // A file that is already gone is the wanted state, so saving an empty set twice succeeds.
        // Errors arrive as negative errno values, hence the -ENOENT here and the sign change for
        // the sentence.
        if (const int error = m_files->unlink(QFile::encodeName(path)); error != 0 && error != -ENOENT)
            throw GlimpseholdError::writeFailed(path, SystemErrors::sentence(-error));
        return;
    }
    QByteArray text;
    try {
        // Runs before the file is touched, so a failure to encode leaves the earlier journal as it
        // was.
        text = encode(entries);
    } catch (const LibraryCodingError &error) {
        throw GlimpseholdError::writeFailed(path, error.message());
    }
    if (const int error = AtomicFile::replace(path, text, FileCalls::privateFile, *m_files); error != 0)
        throw GlimpseholdError::writeFailed(path, SystemErrors::sentence(-error));
}

QByteArray ExportJournal::encode(const Entries &entries)
{
    // QHash gives its values in no fixed order, so the sort alone makes the array run oldest
    // first.
    QList<PendingExport> sorted = entries.values();
    // Equal times fall back to the record, so the same entries always give the same file.
    std::sort(sorted.begin(), sorted.end(), [](const PendingExport &a, const PendingExport &b) {
        return a.writtenAt != b.writtenAt ? a.writtenAt < b.writtenAt : a.recordID < b.recordID;
    });
    JsonWriter out = LibraryCoding::encoder(sorted.size() * 512);
    out.beginArray();
    for (const PendingExport &entry : sorted)
        toJson(out, entry);
    out.endArray();
    return out.take();
}

ExportJournal::Entries ExportJournal::load() const
{
    // Only a regular file: a pipe or a device in the journal's place would block start-up for ever.
    const std::optional<QByteArray> text = RegularFile::contents(filePath());
    // No text and an empty journal look the same to the caller.
    return text ? decode(*text) : Entries();
}

ExportJournal::Entries ExportJournal::decode(const QByteArray &text)
{
    try {
        const JsonTree tree = LibraryCoding::decode(text);
        Entries entries;
        for (const JsonValue value : tree.root().to<JsonArray>("pending-exports.json")) {
            PendingExport entry = fromJson<PendingExport>(value.to<JsonObject>("pending-exports.json"));
            // Inserting under a recordID already present replaces the entry read before it.
            entries.insert(entry.recordID, std::move(entry));
        }
        return entries;
    } catch (const LibraryCodingError &) {
        // One bad entry discards the whole journal, including entries already decoded in this
        // call, because the hash being filled is lost with the exception.
        return {};
    }
}

} // namespace glimpsehold
