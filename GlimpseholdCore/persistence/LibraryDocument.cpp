#include "persistence/LibraryDocument.h"

#include "persistence/LibraryCoding.h"
#include "persistence/RecordCoding.h"

namespace glimpsehold {

namespace {
// A little above what a saved record with a bookmark and a note takes, so a
// large document is written without regrowing its buffer.
constexpr qsizetype expectedBytesPerRecord = 1280;
}

QByteArray LibraryDocument::encoded(QByteArray reusedBuffer) const
{
    JsonWriter out = LibraryCoding::encoder(64 + records.size() * expectedBytesPerRecord, std::move(reusedBuffer));
    out.beginObject();
    out.key("records");
    out.beginArray();
    for (const ScreenshotRecord &record : records)
        toJson(out, record);
    out.endArray();
    out.key("schemaVersion");
    out.integer(schemaVersion);
    out.endObject();
    return out.take();
}

} // namespace glimpsehold
