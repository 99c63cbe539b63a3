/*
 * Decides what the inspector shows for one screenshot record. content() takes the saved state from
 * the record, combines it with the facts the caller supplies, and from both chooses the primary
 * action and the trash wording. detailRows() builds the rows in the order they are listed, with
 * capturedText() for the date. Whether the saved PNG is missing is known only through
 * facts.exportMissing.
 */
#include "models/InspectorRules.h"

#include "models/PathNames.h"

namespace glimpsehold::InspectorRules {

namespace {

// Leaves isWarning and bundleIdentifier at their defaults; detailRows() sets them on the rows that
// need them.
InspectorRow detailRow(InspectorRow::Kind kind, const QString &label, const QString &text,
                       const QString &toolTip = {}, const QString &symbol = {})
{
    InspectorRow row;
    row.kind = kind;
    row.label = label;
    row.text = text;
    row.toolTip = toolTip;
    row.symbol = symbol;
    return row;
}

QList<InspectorRow> detailRows(const ScreenshotRecord &record, const InspectorFacts &facts, const QLocale &locale)
{
    using Kind = InspectorRow::Kind;
    QList<InspectorRow> rows;
    if (const std::optional<ExportInfo> &saved = record.exportInfo) {
        rows << detailRow(Kind::folder, u"Folder"_qs, PathNames::lastComponent(saved->folderPath),
                             PathNames::abbreviatingHome(saved->folderPath, facts.home), u"folder.fill"_qs);
        InspectorRow file = detailRow(Kind::file, u"File"_qs, PathNames::lastComponent(saved->filePath));
        file.isWarning = facts.exportMissing;
        rows << file;
    }
    // A known app takes precedence: an imported record that has one gets the App row and no Source
    // row. A record that has no app and isn't imported gets neither.
    if (const std::optional<SourceApp> &app = record.sourceApp) {
        InspectorRow row = detailRow(Kind::app, u"App"_qs, app->name, app->bundleIdentifier.value_or(app->name));
        row.bundleIdentifier = app->bundleIdentifier;
        rows << row;
    } else if (record.origin.kind == ScreenshotOrigin::Kind::imported) {
        rows << detailRow(Kind::source, u"Source"_qs, u"Imported"_qs);
    }
    rows << detailRow(Kind::captured, u"Captured"_qs, capturedText(record.createdAt, locale));
    if (const std::optional<CaptureMode> mode = record.origin.captureMode)
        rows << detailRow(Kind::mode, u"Mode"_qs, title(*mode), {}, systemImage(*mode));
    // Plain digits, never grouped.
    rows << detailRow(Kind::size, u"Size"_qs,
                         QString::number(record.pixelWidth) + u" × "_qs + QString::number(record.pixelHeight));
    return rows;
}

} // namespace

InspectorContent content(const ScreenshotRecord &record, const InspectorFacts &facts, const QLocale &locale)
{
    const bool saved = !record.isInInbox();
    InspectorContent content;
    content.title = facts.displayName;
    content.state = saved ? u"Saved"_qs : u"In Inbox · not saved yet"_qs;
    if (!saved)
        content.primaryAction = InspectorPrimaryAction::nameAndSave;
    else if (facts.exportMissing)
        content.primaryAction = InspectorPrimaryAction::restoreOrLocate;
    else
        content.primaryAction = InspectorPrimaryAction::showInFileManager;
    content.details = detailRows(record, facts, locale);
    // White space counts: the user wrote something.
    if (!record.note.isEmpty())
        content.note = record.note;
    // The sync setting matters only for saved records. With it on, the title is the same as for an
    // Inbox record, and the tool tip alone mentions the saved PNG.
    if (!saved) {
        content.trashTitle = u"Move to Trash…"_qs;
        content.trashToolTip = u"Move to Trash"_qs;
    } else if (facts.syncsDeletionsWithFinder) {
        content.trashTitle = u"Move to Trash…"_qs;
        content.trashToolTip = u"Move to Trash (the saved PNG too)"_qs;
    } else {
        content.trashTitle = u"Remove…"_qs;
        content.trashToolTip = u"Remove from Library (the saved PNG stays)"_qs;
    }
    // The whole && chain is the condition of the ?: operator. The result is 1 only for a saved
    // record with syncing on and its PNG not missing.
    content.savedFilesTrashed = saved && facts.syncsDeletionsWithFinder && !facts.exportMissing ? 1 : 0;
    return content;
}

QString capturedText(const QDateTime &createdAt, const QLocale &locale)
{
    // Converted before date and time are taken apart: 23:30 UTC is 00:30 on the next day in a zone
    // one hour ahead.
    const QDateTime local = createdAt.toLocalTime();
    // Hour and minute only: some locales' short form (the C locale's) has seconds too.
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // Removes the literal ":ss", so "HH:mm:ss" becomes "HH:mm"; seconds written with another
    // separator stay.
    timeFormat.remove(u":ss"_qs);
    // The order of the date's parts is fixed and the locale supplies the month's name; the time
    // follows the locale's own pattern.
    return locale.toString(local.date(), u"MMM d, yyyy"_qs) + u" at "_qs + locale.toString(local.time(), timeFormat);
}

QString emptyTitle()
{
    return u"No Selection"_qs;
}

QString emptyMessage()
{
    return u"Select a screenshot to see its details."_qs;
}

QString detailsTitle()
{
    return u"Details"_qs;
}

QString noteTitle()
{
    return u"Note"_qs;
}

QString nameAndSaveTitle()
{
    return u"Name & Save…"_qs;
}

QString missingFileText()
{
    return u"The saved file can’t be found."_qs;
}

QString restoreTitle()
{
    return u"Restore File"_qs;
}

QString locateTitle()
{
    return u"Locate…"_qs;
}

QString showInFileManagerTitle()
{
    return u"Show in File Manager"_qs;
}

QString copyImageTitle()
{
    return u"Copy Image"_qs;
}

QString imageCopied()
{
    return u"Image copied"_qs;
}

QString fileRestored()
{
    return u"File restored"_qs;
}

} // namespace glimpsehold::InspectorRules
