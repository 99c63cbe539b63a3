/*
 * Maps capture modes and origins to their stored raw values and display texts, judges record names
 * and stored filenames, and groups saved records by folder. Raw values are read back by comparing
 * the input with rawValue() of each case, so each spelling is written once and unknown text gives
 * nullopt. Grouping runs in passes: collect the records by folder, order each group by save time,
 * then order the groups by name and path.
 */
#include "models/ScreenshotRecord.h"

#include "models/FinderOrder.h"

#include <algorithm>

namespace glimpsehold {

namespace {

// "Screenshot 2026-03-02 at 14.05.09": the default names of captures. '#'
// stands for one ASCII digit; nothing may come before or after.
constexpr char16_t defaultNameShape[] = u"Screenshot ####-##-## at ##.##.##";

bool hasDefaultNameShape(QStringView name)
{
    // std::size also counts the literal's terminating NUL; without it the shape has 33 characters.
    constexpr qsizetype length = std::size(defaultNameShape) - 1;
    if (name.size() != length)
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t expected = defaultNameShape[i];
        const char16_t actual = name[i].unicode();
        // Only the shape is tested, not the date: "Screenshot 2026-99-99 at 99.99.99" matches too.
        // Digits are compared as a plain range, so digits of other scripts do not match.
        if (expected == u'#' ? (actual < u'0' || actual > u'9') : actual != expected)
            return false;
    }
    return true;
}

// The last component of a path; trailing slashes do not count, "/" stays "/".
QString lastPathComponent(QString path)
{
    // Stopping at one character keeps the root: "/a/b//" shrinks to "/a/b", while "//" shrinks to
    // "/".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    // A path without a slash is already a name. The size test is for "/", where mid(1) would give
    // an empty name.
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
    // Relies on allCases() listing every mode: a mode left out there could be written by
    // rawValue() but not read back.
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
    // A blank name counts as automatic for imported records too, so this comes before the origin
    // check.
    if (name.trimmed().isEmpty())
        return true;
    // An imported file keeps its name as a chosen one even when it looks like a default capture
    // name.
    if (origin.kind != ScreenshotOrigin::Kind::captured)
        return false;
    return hasDefaultNameShape(name);
}

QString ScreenshotRecord::captureTypeLabel() const
{
    // A stored mode decides the label whatever the kind is; the kind is used only when there is no
    // mode.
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
    // Maps a folder to its position in `groups`. Positions stay right while the list grows,
    // whereas pointers to its elements could dangle after an append.
    QHash<QString, qsizetype> indexOfFolder;
    for (const ScreenshotRecord &record : records) {
        // Inbox records are skipped here, which is why the sort below can dereference exportInfo
        // without a check.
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
        // Newest save first; being stable, the sort leaves records with equal savedAt in the order
        // they had in `records`.
        std::stable_sort(group.records.begin(), group.records.end(),
                         [](const ScreenshotRecord &a, const ScreenshotRecord &b) {
                             return a.exportInfo->savedAt > b.exportInfo->savedAt;
                         });
    }
    // Carries the display name beside its group, so the name is worked out once per group and not
    // in each comparison.
    struct Keyed {
        QString name;
        SavedFolderGroup group;
    };
    QList<Keyed> keyed;
    keyed.reserve(groups.size());
    for (SavedFolderGroup &group : groups) {
        // Taken before the group is moved on the next line, as displayName() reads its folderPath.
        QString name = group.displayName();
        keyed.append({std::move(name), std::move(group)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        const int order = FinderOrder::compare(a.name, b.name);
        // Folders such as "/a/Shots" and "/b/Shots" share the name "Shots"; the path, different
        // for each group, then settles their order.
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
    // "." and ".." contain no slash and need tests of their own; a name like "a..b" is accepted.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
        && !name.contains(QChar(u'\0'));
}

} // namespace glimpsehold
