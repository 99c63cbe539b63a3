/*
 * A linear scan without an index: filter() folds the query's words once, then gathers and folds
 * the texts of one record after another through searchableFields().
 */
#include "services/library/LibrarySearch.h"

#include "models/PathNames.h"
#include "services/library/TextFolding.h"

#include <algorithm>

namespace glimpsehold::LibrarySearch {

QList<ScreenshotRecord> filter(const QList<ScreenshotRecord> &records, const QString &query,
                               const RecognizedText &recognizedText)
{
    QStringList tokens = TextFolding::tokens(query);
    // all_of over no tokens would keep every record too; returning here spares the lookups and
    // folding.
    if (tokens.isEmpty())
        return records;
    for (QString &token : tokens)
        token = TextFolding::fold(token);

    QList<ScreenshotRecord> matches;
    for (const ScreenshotRecord &record : records) {
        QStringList fields = searchableFields(record);
        // An empty std::function, the default, must not be called: it would throw.
        if (recognizedText) {
            if (std::optional<QString> text = recognizedText(record.id))
                fields.append(std::move(*text));
        }
        // contains() compares exactly, so both sides need the same folding.
        for (QString &field : fields)
            field = TextFolding::fold(field);
        // Words may match in different fields: "cat paris" finds a record named "cat" with the
        // note "paris". No word matches across two fields.
        const bool matchesAll = std::all_of(tokens.cbegin(), tokens.cend(), [&](const QString &token) {
            return std::any_of(fields.cbegin(), fields.cend(),
                               [&](const QString &field) { return field.contains(token); });
        });
        if (matchesAll)
            matches.append(record);
    }
    return matches;
}

QStringList searchableFields(const ScreenshotRecord &record)
{
    QStringList fields{record.name, record.note};
    if (record.exportInfo)
        fields << PathNames::lastComponent(record.exportInfo->filePath) << record.exportInfo->folderPath;
    if (record.draftDestinationPath)
        fields << *record.draftDestinationPath;
    if (record.sourceApp) {
        fields << record.sourceApp->name;
        if (record.sourceApp->bundleIdentifier)
            fields << *record.sourceApp->bundleIdentifier;
    }
    return fields;
}

} // namespace glimpsehold::LibrarySearch
