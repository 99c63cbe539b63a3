/*
 * Checks what the inspector shows for a screenshot: state line, main action, detail rows, Trash
 * wording and note. Small builders make a record and the surrounding facts,
 * InspectorRules::content() turns the pair into an InspectorContent, and the tests read that value
 * through labels() and row(). No file or window is involved, since whether the saved PNG is
 * missing and whether deletion is synced are passed in as plain flags. The table covers each
 * combination of Inbox or saved, missing and synced that it lists; the later tests look at single
 * rows and texts.
 */
#include "models/InspectorRules.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;
using Kind = InspectorRow::Kind;
using Primary = InspectorPrimaryAction;

// Test columns are carried through Qt's metatype system, which has to know these types. The macro
// belongs at global scope, hence the full names despite the using directive.
Q_DECLARE_METATYPE(glimpsehold::ScreenshotRecord)
Q_DECLARE_METATYPE(glimpsehold::InspectorFacts)
Q_DECLARE_METATYPE(glimpsehold::InspectorPrimaryAction)

namespace {

// Used both in the saved paths and in the facts, so that the folder's tooltip can be shortened to
// "~".
const QString home = u"/home/ana"_qs;

// Builds the Inbox case, as exportInfo stays unset. Passing std::nullopt leaves out the source
// app; passing nothing gives Firefox.
ScreenshotRecord captured(std::optional<SourceApp> app = SourceApp{u"Firefox"_qs, u"firefox"_qs})
{
    ScreenshotRecord record;
    record.id = QUuid::fromString(u"6A2B1C3D-0000-4000-8000-000000000001"_qs);
    record.createdAt = QDateTime(QDate(2026, 12, 16), QTime(15, 7, 42), Qt::LocalTime);
    record.origin = ScreenshotOrigin::captured(CaptureMode::area);
    record.pixelWidth = 1920;
    record.pixelHeight = 1080;
    record.sourceApp = std::move(app);
    return record;
}

// Works on its own copy and only fills in exportInfo, whose presence turns an Inbox record into a
// saved one. No file is created at that path.
ScreenshotRecord saved(ScreenshotRecord record)
{
    record.exportInfo = ExportInfo{home + u"/Shots/Report.png"_qs, home + u"/Shots"_qs, QDateTime(), std::nullopt};
    return record;
}

// The flags are positional: facts(true) means missing with sync on, and facts(false, false) means
// present with sync off.
InspectorFacts facts(bool exportMissing = false, bool syncs = true)
{
    return InspectorFacts{u"Capture 01"_qs, exportMissing, syncs, home};
}

QStringList labels(const InspectorContent &content)
{
    QStringList list;
    for (const InspectorRow &row : content.details)
        list << row.label;
    return list;
}

// The result refers into content.details, so the content must outlive it; the tests keep it in a
// named variable. If a kind occurred twice, the first row would be returned.
const InspectorRow &row(const InspectorContent &content, Kind kind)
{
    for (const InspectorRow &row : content.details) {
        if (row.kind == kind)
            return row;
    }
    // qFatal() ends the whole test program and doesn't return, which is why no value is needed
    // after it.
    qFatal("no such row");
}

} // namespace

class tst_InspectorRules : public QObject {
    Q_OBJECT
private slots:
    void byState_data();
    void byState();
    void detailRowsFollowTheRecord();
    void noteShowsWhenNotEmptyEvenIfOnlySpaces();
    void capturedReadsMonthDayYearHourAndMinute();
};

void tst_InspectorRules::byState_data()
{
    QTest::addColumn<ScreenshotRecord>("record");
    QTest::addColumn<InspectorFacts>("facts");
    QTest::addColumn<QString>("state");
    QTest::addColumn<Primary>("primary");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("trashTitle");
    QTest::addColumn<QString>("trashToolTip");
    QTest::addColumn<int>("savedFilesTrashed");

    const QStringList inboxRows{u"App"_qs, u"Captured"_qs, u"Mode"_qs, u"Size"_qs};
    const QStringList savedRows = QStringList{u"Folder"_qs, u"File"_qs} + inboxRows;
    QTest::newRow("Inbox") << captured() << facts() << u"In Inbox · not saved yet"_qs << Primary::nameAndSave
                           << inboxRows << u"Move to Trash…"_qs << u"Move to Trash"_qs << 0;
    // The expectations equal those of the row above: without an export, sync has nothing to
    // change.
    QTest::newRow("Inbox, sync off") << captured() << facts(false, false) << u"In Inbox · not saved yet"_qs
                                     << Primary::nameAndSave << inboxRows << u"Move to Trash…"_qs
                                     << u"Move to Trash"_qs << 0;
    // The count is 1 only here, where a PNG was saved, is present and is synced.
    QTest::newRow("saved, sync on") << saved(captured()) << facts() << u"Saved"_qs << Primary::showInFileManager
                                    << savedRows << u"Move to Trash…"_qs << u"Move to Trash (the saved PNG too)"_qs
                                    << 1;
    // the missing PNG cannot go to the Trash
    QTest::newRow("saved, missing, sync on") << saved(captured()) << facts(true) << u"Saved"_qs
                                             << Primary::restoreOrLocate << savedRows << u"Move to Trash…"_qs
                                             << u"Move to Trash (the saved PNG too)"_qs << 0;
    // With sync off the wording turns from Trash to Remove and the count is 0 whether or not the
    // PNG is there. A missing file then changes just the main action.
    QTest::newRow("saved, sync off") << saved(captured()) << facts(false, false) << u"Saved"_qs
                                     << Primary::showInFileManager << savedRows << u"Remove…"_qs
                                     << u"Remove from Library (the saved PNG stays)"_qs << 0;
    QTest::newRow("saved, missing, sync off") << saved(captured()) << facts(true, false) << u"Saved"_qs
                                              << Primary::restoreOrLocate << savedRows << u"Remove…"_qs
                                              << u"Remove from Library (the saved PNG stays)"_qs << 0;
}

void tst_InspectorRules::byState()
{
    QFETCH(ScreenshotRecord, record);
    // The fetched variable hides the facts() builder for the rest of this function.
    QFETCH(InspectorFacts, facts);
    const InspectorContent content = InspectorRules::content(record, facts);
    QCOMPARE(content.title, u"Capture 01"_qs);
    // QTEST compares with the named column of the current row, so those columns need no QFETCH.
    QTEST(content.state, "state");
    QTEST(content.primaryAction, "primary");
    QTEST(labels(content), "rows");
    QTEST(content.trashTitle, "trashTitle");
    QTEST(content.trashToolTip, "trashToolTip");
    QTEST(content.savedFilesTrashed, "savedFilesTrashed");
    // The guard is needed because an Inbox record has no File row, and row() would end the program
    // looking for one.
    if (record.exportInfo)
        QCOMPARE(row(content, Kind::file).isWarning, facts.exportMissing);
}

void tst_InspectorRules::detailRowsFollowTheRecord()
{
    // saved: the folder by its name, its path with "~" as the tooltip; the file with its extension
    const InspectorContent savedContent = InspectorRules::content(saved(captured()), facts());
    QCOMPARE(row(savedContent, Kind::folder).text, u"Shots"_qs);
    QCOMPARE(row(savedContent, Kind::folder).toolTip, u"~/Shots"_qs);
    QCOMPARE(row(savedContent, Kind::file).text, u"Report.png"_qs);
    QCOMPARE(row(savedContent, Kind::size).text, u"1920 × 1080"_qs);
    QCOMPARE(row(savedContent, Kind::mode).text, u"Selected Area"_qs);
    QCOMPARE(row(savedContent, Kind::mode).symbol, u"rectangle.dashed"_qs);
    // the app's tooltip is its identifier, or its name without one
    QCOMPARE(row(savedContent, Kind::app).toolTip, u"firefox"_qs);
    QCOMPARE(row(savedContent, Kind::app).bundleIdentifier, u"firefox"_qs);
    // An empty identifier makes the tooltip fall back to the app's name.
    const InspectorContent noIdentifier = InspectorRules::content(captured(SourceApp{u"xterm"_qs, {}}), facts());
    QCOMPARE(row(noIdentifier, Kind::app).toolTip, u"xterm"_qs);

    // a capture without a source app: neither App nor Source
    const InspectorContent anonymous = InspectorRules::content(captured(std::nullopt), facts());
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    QCOMPARE(labels(anonymous), (QStringList{u"Captured"_qs, u"Mode"_qs, u"Size"_qs}));

    // an import: Source "Imported", no Mode; large sizes are plain digits
    ScreenshotRecord imported = captured(std::nullopt);
    imported.origin = ScreenshotOrigin::imported(u"/tmp/a.png"_qs);
    imported.pixelWidth = 12000;
    const InspectorContent importedContent = InspectorRules::content(imported, facts());
    QCOMPARE(labels(importedContent), (QStringList{u"Source"_qs, u"Captured"_qs, u"Size"_qs}));
    QCOMPARE(row(importedContent, Kind::source).text, u"Imported"_qs);
    QCOMPARE(row(importedContent, Kind::size).text, u"12000 × 1080"_qs);
}

void tst_InspectorRules::noteShowsWhenNotEmptyEvenIfOnlySpaces()
{
    ScreenshotRecord record = captured();
    QCOMPARE(InspectorRules::content(record, facts()).note, std::nullopt);
    // The note is tested for being empty without trimming, so three spaces are returned as they
    // are.
    record.note = u"   "_qs;
    QCOMPARE(InspectorRules::content(record, facts()).note, u"   "_qs);
    record.note = u"<b>not bold</b>"_qs;
    QCOMPARE(InspectorRules::content(record, facts()).note, u"<b>not bold</b>"_qs); // verbatim
}

void tst_InspectorRules::capturedReadsMonthDayYearHourAndMinute()
{
    const QDateTime createdAt(QDate(2026, 12, 16), QTime(15, 7, 42), Qt::LocalTime);
    const QString american = InspectorRules::capturedText(createdAt, QLocale(QLocale::English, QLocale::UnitedStates));
    // Only the two ends are compared, because the space before PM depends on the locale data: it
    // may be an ordinary or a narrow no-break space.
    QVERIFY2(american.startsWith(u"Dec 16, 2026 at 3:07"_qs) && american.endsWith(u"PM"_qs), qPrintable(american));
    // the C locale's short time has seconds; they are dropped
    QCOMPARE(InspectorRules::capturedText(createdAt, QLocale::c()), u"Dec 16, 2026 at 15:07"_qs);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_InspectorRules)
#include "tst_inspectorrules.moc"
