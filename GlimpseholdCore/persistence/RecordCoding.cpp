// How records are written into and read from the library document.

#include "persistence/RecordCoding.h"

#include "persistence/JsonWriter.h"
#include "persistence/LibraryCodingError.h"

namespace glimpsehold {

// Members are written in code-point order of their names.

void toJson(JsonWriter &out, const ScreenshotOrigin &origin)
{
    // A new member goes in at its sorted place, optional or not: here captureMode,
    // importedFromPath, kind.
    out.beginObject();
    if (origin.captureMode) {
        out.key("captureMode");
        out.string(rawValue(*origin.captureMode));
    }
    if (origin.importedFromPath) {
        out.key("importedFromPath");
        out.string(*origin.importedFromPath);
    }
    out.key("kind");
    out.string(rawValue(origin.kind));
    out.endObject();
}

template <>
ScreenshotOrigin fromJson<ScreenshotOrigin>(const JsonObject &json)
{
    ScreenshotOrigin origin;
    const auto kind = fromRaw<ScreenshotOrigin::Kind>(json.required<RepeatedString>("kind").text);
    // An unknown kind fails the read instead of picking a default, since a guess would be written
    // back as fact at the next save.
    if (!kind)
        throw LibraryCodingError(u"kind"_qs, u"is neither “imported” nor “captured”."_qs);
    origin.kind = *kind;
    origin.importedFromPath = json.member<QString>("importedFromPath");
    // Absent and unknown are kept apart: no captureMode leaves the field empty, while text that
    // names no mode throws.
    if (const auto mode = json.member<RepeatedString>("captureMode")) {
        origin.captureMode = fromRaw<CaptureMode>(mode->text);
        if (!origin.captureMode)
            throw LibraryCodingError(u"captureMode"_qs, u"is not a capture mode."_qs);
    }
    return origin;
}

void toJson(JsonWriter &out, const SourceApp &app)
{
    out.beginObject();
    if (app.bundleIdentifier) {
        out.key("bundleIdentifier");
        out.string(*app.bundleIdentifier);
    }
    // The name is written even when empty, because the reader requires the member.
    out.key("name");
    out.string(app.name);
    out.endObject();
}

template <>
SourceApp fromJson<SourceApp>(const JsonObject &json)
{
    std::optional<QString> bundleIdentifier;
    // The local is not const, so its text can be moved out rather than copied.
    if (auto bundle = json.member<RepeatedString>("bundleIdentifier"))
        bundleIdentifier = std::move(bundle->text);
    return {json.required<RepeatedString>("name").text, std::move(bundleIdentifier)};
}

void toJson(JsonWriter &out, const ExportInfo &info)
{
    out.beginObject();
    if (info.bookmark) {
        out.key("bookmark");
        out.bytes(*info.bookmark);
    }
    out.key("filePath");
    out.string(info.filePath);
    out.key("folderPath");
    out.string(info.folderPath);
    out.key("savedAt");
    // This can throw for a date outside the stored years, with the object still open. Whoever
    // catches the error has to discard the writer's output.
    out.date(info.savedAt);
    out.endObject();
}

template <>
ExportInfo fromJson<ExportInfo>(const JsonObject &json)
{
    // The values fill the fields by position. The two paths are both text, so swapping them would
    // compile and silently exchange file and folder.
    return {json.required<QString>("filePath"), json.required<RepeatedString>("folderPath").text,
            json.required<QDateTime>("savedAt"), json.member<QByteArray>("bookmark")};
}

void toJson(JsonWriter &out, const ScreenshotRecord &record)
{
    // Checked before beginObject, so a refused record writes nothing for this reason. fromJson
    // makes the same check; loosening only one side would let a record be saved that cannot be
    // loaded.
    if (!isValidStoredFilename(record.storedFilename))
        throw LibraryCodingError(u"storedFilename"_qs, u"is not a single file name."_qs);
    out.beginObject();
    if (record.captureNumber) {
        out.key("captureNumber");
        out.integer(*record.captureNumber);
    }
    out.key("createdAt");
    out.date(record.createdAt);
    if (record.draftDestinationPath) {
        out.key("draftDestinationPath");
        out.string(*record.draftDestinationPath);
    }
    if (record.exportInfo) {
        // The stored name is "export", not the field's name, and it decides the place: after
        // draftDestinationPath and before id.
        out.key("export");
        toJson(out, *record.exportInfo);
    }
    out.key("id");
    out.uuid(record.id);
    out.key("name");
    out.string(record.name);
    out.key("note");
    out.string(record.note);
    out.key("origin");
    toJson(out, record.origin);
    // Height comes before width because H sorts before W.
    out.key("pixelHeight");
    out.integer(record.pixelHeight);
    out.key("pixelWidth");
    out.integer(record.pixelWidth);
    if (record.sourceApp) {
        out.key("sourceApp");
        toJson(out, *record.sourceApp);
    }
    out.key("storedFilename");
    out.string(record.storedFilename);
    out.endObject();
}

template <>
ScreenshotRecord fromJson<ScreenshotRecord>(const JsonObject &json)
{
    // The record is filled member by member in a local, so a throw at any point hands the caller
    // no half-read record.
    ScreenshotRecord record;
    record.id = json.required<QUuid>("id");
    record.createdAt = json.required<QDateTime>("createdAt");
    record.origin = fromJson<ScreenshotOrigin>(json.required<JsonObject>("origin"));
    record.storedFilename = json.required<QString>("storedFilename");
    // A name of two path components, such as "a/b.png", is refused here as it is on writing.
    if (!isValidStoredFilename(record.storedFilename))
        throw LibraryCodingError(u"storedFilename"_qs, u"is not a single file name."_qs);
    record.pixelWidth = json.required<qint64>("pixelWidth");
    record.pixelHeight = json.required<qint64>("pixelHeight");
    record.name = json.required<QString>("name");
    // A record without a number stays without one; it does not become 0.
    record.captureNumber = json.member<qint64>("captureNumber");
    record.note = json.required<QString>("note");
    // Only the whole sourceApp may be absent. If it is there but lacks its name, the nested read
    // throws and the entire record fails; the same goes for an export without its paths or date.
    if (const auto app = json.member<JsonObject>("sourceApp"))
        record.sourceApp = fromJson<SourceApp>(*app);
    if (const auto info = json.member<JsonObject>("export"))
        record.exportInfo = fromJson<ExportInfo>(*info);
    record.draftDestinationPath = json.member<QString>("draftDestinationPath");
    return record;
}

} // namespace glimpsehold
