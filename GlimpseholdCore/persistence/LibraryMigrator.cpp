/*
 * Turns the bytes of a library document into a current document, or into one of two errors that
 * decide what LibraryStore does with the file. decode() parses, checks the version and only then
 * reads the records. checkedDecode() runs it on raw bytes, then encodes and decodes the result
 * once more, ending the process on a broken promise.
 */
#include "persistence/LibraryMigrator.h"

#include "persistence/LibraryCoding.h"
#include "persistence/LibraryCodingError.h"
#include "persistence/RecordCoding.h"

#include <cstdio>
#include <cstdlib>

namespace glimpsehold {

const char *LibraryMigrationError::what() const noexcept
{
    switch (m_kind) {
    case Kind::newerThanSupported: return "The library document was written by a newer version.";
    case Kind::unreadable: return "The library document cannot be read.";
    }
    return "";
}

namespace LibraryMigrator {

namespace {

constexpr qint64 firstReadableVersion = 1;

// Only the version, before anything else is read: a newer document may hold
// records of a form this version cannot read.
qint64 probedVersion(const JsonTree &tree)
{
    return tree.root().to<JsonObject>("document").required<qint64>("schemaVersion");
}

QList<ScreenshotRecord> decodedRecords(const JsonTree &tree)
{
    const JsonArray array = tree.root().to<JsonObject>("document").required<JsonArray>("records");
    QList<ScreenshotRecord> records;
    records.reserve(array.size());
    // No element is skipped: an error in one ends the whole read, so a library is never taken in
    // part.
    for (const JsonValue element : array)
        records.append(fromJson<ScreenshotRecord>(element.to<JsonObject>("records")));
    return records;
}

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "LibraryMigrator::decode broke its contract: %s\n", what);
    std::abort();
}

} // namespace

LibraryDocument decode(const QByteArray &data)
{
    try {
        const JsonTree tree = LibraryCoding::decode(data);
        const qint64 version = probedVersion(tree);
        // Version 4 stops here as newer, 0 or -1 below as unreadable, and 1 to 3 go on to the
        // records. Neither error is a LibraryCodingError, so the handler below lets both through.
        if (version > LibraryDocument::currentVersion)
            throw LibraryMigrationError::newerThanSupported(version);
        if (version < firstReadableVersion)
            throw LibraryMigrationError::unreadable();
        // Versions 1 to 3 share one form; what older ones lack is optional.
        return LibraryDocument{LibraryDocument::currentVersion, decodedRecords(tree)};
    } catch (const LibraryCodingError &) {
        // Only coding errors count as damage, which makes LibraryStore set the file aside. Others,
        // such as std::bad_alloc, pass through, and the store then leaves the file in place.
        throw LibraryMigrationError::unreadable();
    }
}

DecodeResult checkedDecode(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    LibraryDocument document;
    try {
        document = decode(bytes);
    } catch (const LibraryMigrationError &error) {
        switch (error.kind()) {
        case LibraryMigrationError::Kind::newerThanSupported:
            if (error.version() <= LibraryDocument::currentVersion)
                broken("a newer version that is not newer");
            return DecodeResult::newerThanSupported;
        case LibraryMigrationError::Kind::unreadable:
            return DecodeResult::unreadable;
        }
    } catch (const std::exception &error) {
        broken(error.what());
    }
    if (document.schemaVersion != LibraryDocument::currentVersion)
        broken("a decoded document of another version");
    // What was read must survive the next save: written again, it reads back equal.
    try {
        // The comparison covers the version and the records in their order.
        if (decode(document.encoded()) != document)
            broken("a document that changed on its way through a save");
    } catch (const std::exception &error) {
        // A LibraryMigrationError is a breach here too, since these bytes came from encoded().
        broken(error.what());
    }
    return DecodeResult::decoded;
}

} // namespace LibraryMigrator

} // namespace glimpsehold
