#pragma once

#include "models/ScreenshotRecord.h"
#include "persistence/JsonTree.h"

namespace glimpsehold {

class JsonWriter;

// The stored form of a record and its parts in the library document and the
// export journal. Members are written in code-point order of their names.

void toJson(JsonWriter &out, const ScreenshotOrigin &origin);
template <> ScreenshotOrigin fromJson<ScreenshotOrigin>(const JsonObject &json);
void toJson(JsonWriter &out, const SourceApp &app);
template <> SourceApp fromJson<SourceApp>(const JsonObject &json);
void toJson(JsonWriter &out, const ExportInfo &info);
template <> ExportInfo fromJson<ExportInfo>(const JsonObject &json);
/// Writes the stored form: absent optionals are left out, never null. Throws
/// LibraryCodingError for a record that could not be read back (a date outside
/// the stored years, a stored file name that is not one path component).
void toJson(JsonWriter &out, const ScreenshotRecord &record);
/// Throws LibraryCodingError for a missing, null or malformed required member,
/// and for a stored file name that is not one path component.
template <> ScreenshotRecord fromJson<ScreenshotRecord>(const JsonObject &json);

} // namespace glimpsehold
