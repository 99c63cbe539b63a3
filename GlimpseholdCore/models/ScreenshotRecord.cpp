#include "models/ScreenshotRecord.h"

#include "persistence/JsonWriter.h"
#include "persistence/LibraryCodingError.h"
#include "platform/FinderOrder.h"

#include <algorithm>

namespace glimpsehold {

namespace {

// "Screenshot 2026-03-02 at 14.05.09": the default names of captures. '#'
// stands for one ASCII digit; nothing may come before or after.
constexpr char16_t defaultNameShape[] = u"Screenshot ####-##-## at ##.##.##";

bool hasDefaultNameShape(QStringView name)
{
    constexpr qsizetype length = std::size(defaultNameShape) - 1;
    if (name.size() != length)
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t expected = defaultNameShape[i];
        const char16_t actual = name[i].unicode();
        if (expected == u'#' ? (actual < u'0' || actual > u'9') : actual != expected)
            return false;
    }
    return true;
}

// The last component of a path; trailing slashes do not count, "/" stays "/".
QString lastPathComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 || path.size() == 1 ? path : path.mid(slash + 1);
}

} // namespace

QString rawValue(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::entireScreen: return u"entireScreen"_qs;
    case CaptureMode::window: return u"window"_qs;
    case CaptureMode::area: return u"area"_qs;
    }
    return {};
}

template <>
QList<CaptureMode> allCases<CaptureMode>()
{
    return {CaptureMode::entireScreen, CaptureMode::window, CaptureMode::area};
}

template <>
std::optional<CaptureMode> fromRaw<CaptureMode>(QStringView raw)
{
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        if (raw == rawValue(mode))
            return mode;
    }
    return std::nullopt;
}

QString title(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::entireScreen: return u"Entire Screen"_qs;
    case CaptureMode::window: return u"Window"_qs;
    case CaptureMode::area: return u"Selected Area"_qs;
    }
    return {};
}

QChar key(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::entireScreen: return u's';
    case CaptureMode::window: return u'w';
    case CaptureMode::area: return u'a';
    }
    return {};
}

QString systemImage(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::entireScreen: return u"menubar.dock.rectangle"_qs;
    case CaptureMode::window: return u"macwindow"_qs;
    case CaptureMode::area: return u"rectangle.dashed"_qs;
    }
    return {};
}

ScreenshotOrigin ScreenshotOrigin::captured(CaptureMode mode)
{
    return {Kind::captured, std::nullopt, mode};
}

ScreenshotOrigin ScreenshotOrigin::imported(const QString &fromPath)
{
    return {Kind::imported, fromPath, std::nullopt};
}

QString rawValue(ScreenshotOrigin::Kind kind)
{
    switch (kind) {
    case ScreenshotOrigin::Kind::imported: return u"imported"_qs;
    case ScreenshotOrigin::Kind::captured: return u"captured"_qs;
    }
    return {};
}

template <>
std::optional<ScreenshotOrigin::Kind> fromRaw<ScreenshotOrigin::Kind>(QStringView raw)
{
    for (const auto kind : {ScreenshotOrigin::Kind::imported, ScreenshotOrigin::Kind::captured}) {
        if (raw == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

bool ScreenshotRecord::hasAutomaticName() const
{
    if (name.trimmed().isEmpty())
        return true;
    if (origin.kind != ScreenshotOrigin::Kind::captured)
        return false;
    return hasDefaultNameShape(name);
}

QString ScreenshotRecord::captureTypeLabel() const
{
    if (origin.captureMode) {
        switch (*origin.captureMode) {
        case CaptureMode::entireScreen: return u"Entire screen"_qs;
        case CaptureMode::window: return u"Window"_qs;
        case CaptureMode::area: return u"Selected area"_qs;
        }
    }
    switch (origin.kind) {
    case ScreenshotOrigin::Kind::imported: return u"Imported image"_qs;
    case ScreenshotOrigin::Kind::captured: return u"Capture"_qs;
    }
    return {};
}

QString SavedFolderGroup::displayName() const
{
    return lastPathComponent(folderPath);
}

QList<SavedFolderGroup> SavedFolderGroup::groups(const QList<ScreenshotRecord> &records)
{
    QList<SavedFolderGroup> groups;
    QHash<QString, qsizetype> indexOfFolder;
    for (const ScreenshotRecord &record : records) {
        if (!record.exportInfo)
            continue;
        const QString &folder = record.exportInfo->folderPath;
        const auto found = indexOfFolder.constFind(folder);
        if (found == indexOfFolder.cend()) {
            indexOfFolder.insert(folder, groups.size());
            groups.append(SavedFolderGroup{folder, {record}});
        } else {
            groups[*found].records.append(record);
        }
    }
    for (SavedFolderGroup &group : groups) {
        std::stable_sort(group.records.begin(), group.records.end(),
                         [](const ScreenshotRecord &a, const ScreenshotRecord &b) {
                             return a.exportInfo->savedAt > b.exportInfo->savedAt;
                         });
    }
    struct Keyed {
        QString name;
        SavedFolderGroup group;
    };
    QList<Keyed> keyed;
    keyed.reserve(groups.size());
    for (SavedFolderGroup &group : groups) {
        QString name = group.displayName();
        keyed.append({std::move(name), std::move(group)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        const int order = FinderOrder::compare(a.name, b.name);
        return order != 0 ? order < 0 : a.group.folderPath < b.group.folderPath;
    });
    QList<SavedFolderGroup> sorted;
    sorted.reserve(keyed.size());
    for (Keyed &entry : keyed)
        sorted.append(std::move(entry.group));
    return sorted;
}

bool isValidStoredFilename(QStringView name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
        && !name.contains(QChar(u'\0'));
}

// Members are written in code-point order of their names.

void toJson(JsonWriter &out, const ScreenshotOrigin &origin)
{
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
    const auto kind = fromRaw<ScreenshotOrigin::Kind>(json.required<QString>("kind"));
    if (!kind)
        throw LibraryCodingError(u"kind"_qs, u"is neither “imported” nor “captured”."_qs);
    origin.kind = *kind;
    origin.importedFromPath = json.member<QString>("importedFromPath");
    if (const auto mode = json.member<QString>("captureMode")) {
        origin.captureMode = fromRaw<CaptureMode>(*mode);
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
    out.key("name");
    out.string(app.name);
    out.endObject();
}

template <>
SourceApp fromJson<SourceApp>(const JsonObject &json)
{
    return {json.required<QString>("name"), json.member<QString>("bundleIdentifier")};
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
    out.date(info.savedAt);
    out.endObject();
}

template <>
ExportInfo fromJson<ExportInfo>(const JsonObject &json)
{
    return {json.required<QString>("filePath"), json.required<QString>("folderPath"),
            json.required<QDateTime>("savedAt"), json.member<QByteArray>("bookmark")};
}

void toJson(JsonWriter &out, const ScreenshotRecord &record)
{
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
    ScreenshotRecord record;
    record.id = json.required<QUuid>("id");
    record.createdAt = json.required<QDateTime>("createdAt");
    record.origin = fromJson<ScreenshotOrigin>(json.required<JsonObject>("origin"));
    record.storedFilename = json.required<QString>("storedFilename");
    if (!isValidStoredFilename(record.storedFilename))
        throw LibraryCodingError(u"storedFilename"_qs, u"is not a single file name."_qs);
    record.pixelWidth = json.required<qint64>("pixelWidth");
    record.pixelHeight = json.required<qint64>("pixelHeight");
    record.name = json.required<QString>("name");
    record.captureNumber = json.member<qint64>("captureNumber");
    record.note = json.required<QString>("note");
    if (const auto app = json.member<JsonObject>("sourceApp"))
        record.sourceApp = fromJson<SourceApp>(*app);
    if (const auto info = json.member<JsonObject>("export"))
        record.exportInfo = fromJson<ExportInfo>(*info);
    record.draftDestinationPath = json.member<QString>("draftDestinationPath");
    return record;
}

} // namespace glimpsehold
