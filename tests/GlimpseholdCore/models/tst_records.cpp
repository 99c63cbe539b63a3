/*
 * Checks screenshot records from three sides: the values derived from them, their JSON form, and
 * the lists built from them. The JSON tests write a record, often edit the text, and read it back,
 * expecting either an equal record or an error with a given message. The list tests cover grouping
 * by saved folder, telling two lists apart by record id, and replaying one list's changes onto
 * another. The helpers at the top build the fixtures and patch single JSON members.
 */
#include "models/RecordChanges.h"
#include "models/ScreenshotRecord.h"
#include "persistence/LibraryCoding.h"
#include "persistence/RecordCoding.h"
#include "persistence/LibraryCodingError.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

namespace {

// The milliseconds default to 0 because the stored form holds whole seconds; a fixture with a
// fraction would not compare equal after a round trip.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

const QUuid recordId(u"{6f1c2a7e-0b3d-4c5e-9f10-a1b2c3d4e5f6}"_qs);

// A captured record with every required field set and no export info, which makes it belong to no
// folder group. It has the same id on each call.
ScreenshotRecord inboxCapture(const QString &name = QString())
{
    ScreenshotRecord record;
    record.id = recordId;
    record.createdAt = utc(2026, 3, 2, 14, 5, 9);
    record.origin = ScreenshotOrigin::captured(CaptureMode::area);
    record.storedFilename = u"6F1C2A7E-0B3D-4C5E-9F10-A1B2C3D4E5F6.png"_qs;
    record.pixelWidth = 1440;
    record.pixelHeight = 900;
    record.name = name;
    record.captureNumber = 7;
    return record;
}

ScreenshotRecord savedInto(const QString &folder, const QDateTime &savedAt, const QString &name = {})
{
    ScreenshotRecord record = inboxCapture(name);
    // Each record needs an id of its own, since changes between lists are told by id. Copy a
    // record to get another version of it; a second call makes a different record.
    record.id = QUuid::createUuid();
    record.exportInfo = ExportInfo{folder + u"/Shot.png"_qs, folder, savedAt, std::nullopt};
    return record;
}

QByteArray written(const ScreenshotRecord &record)
{
    JsonWriter out = LibraryCoding::encoder();
    toJson(out, record);
    return out.take();
}

// A LibraryCodingError from decoding or from the record's fields passes through to the caller.
ScreenshotRecord read(const QByteArray &json)
{
    const JsonTree tree = LibraryCoding::decode(json);
    return fromJson<ScreenshotRecord>(tree.root().to<JsonObject>("record"));
}

// The record object `json` with `member` replaced by `value` (or removed when
// `value` is empty).
QByteArray withMember(QByteArray json, const QByteArray &member, const QByteArray &value)
{
    // Relies on the writer's form, with one space after the colon, and takes the first match in
    // the text. In inboxCapture() the member names used by the tests occur once, but a record with
    // a source app would have a nested "name" before its own.
    const QByteArray key = "\"" + member + "\": ";
    const qsizetype start = json.indexOf(key);
    Q_ASSERT(start >= 0);
    qsizetype end = start + key.size();
    int depth = 0;
    // Finds the end of the value. Commas and brackets inside strings do not count, nor do commas
    // inside a nested object or array.
    for (bool inString = false; end < json.size(); ++end) {
        const char c = json[end];
        if (inString) {
            // Skips the escaped character as well, so that an escaped quote does not end the
            // string.
            if (c == '\\')
                ++end;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // A closing bracket at depth 0 belongs to the enclosing object, which means the value
            // was the last member. Otherwise it closes a nested level and the scan goes on.
            if (depth-- == 0)
                break;
        } else if (c == ',' && depth == 0) {
            break;
        }
    }
    // The value goes in as raw text, so it may bring further members along: replacing
    // "captureNumber" with 1, "sourceApp": {} adds a second member after it.
    if (!value.isEmpty())
        return json.replace(start + key.size(), end - start - key.size(), value);
    // drop the member and the comma that separates it from a neighbour
    if (json[end] == ',')
        return json.remove(start, end + 1 - start);
    // The last member has no comma after it, so the one before it goes instead. This happens for
    // "storedFilename", which sorts last; a comma left there would make the JSON invalid and hide
    // the error being tested.
    const qsizetype comma = json.lastIndexOf(',', start);
    return json.remove(comma, end - comma);
}

// Gives the message of the coding error, or an empty string when the record was read without one.
QString readFailure(const QByteArray &json)
{
    try {
        (void)read(json);
    } catch (const LibraryCodingError &error) {
        return error.message();
    }
    return {};
}

} // namespace

// Slots ending in _data fill the rows for the slot named without the suffix; the others run once.
class tst_Records : public QObject {
    Q_OBJECT
private slots:
    void captureModes();
    void automaticNames_data();
    void automaticNames();
    void captureTypeLabels();
    void writesTheStoredForm();
    void leavesAbsentOptionalsOut();
    void roundTripsEveryField();
    void datesAreCutToTheSecond();
    void readsOlderAndLooserObjects();
    void refusesMalformedRecords_data();
    void refusesMalformedRecords();
    void storedFilenameIsOneComponent_data();
    void storedFilenameIsOneComponent();
    void groupsByFolderInFinderOrder();
    void groupsNewestSaveFirstKeepingLibraryOrder();
    void changesAreToldById();
    void changesAreReplayedOntoANewerList();
};

// Raw values are what the JSON stores for a mode, so changing one makes stored records unreadable.
// They are matched by exact case, and an empty string is no mode.
void tst_Records::captureModes()
{
    QCOMPARE(allCases<CaptureMode>(), (QList{CaptureMode::entireScreen, CaptureMode::window, CaptureMode::area}));
    QStringList rows;
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        QCOMPARE(fromRaw<CaptureMode>(rawValue(mode)), mode);
        rows << rawValue(mode) + u'|' + title(mode) + u'|' + key(mode) + u'|' + systemImage(mode);
    }
    QCOMPARE(rows, (QStringList{u"entireScreen|Entire Screen|s|menubar.dock.rectangle"_qs,
                                u"window|Window|w|macwindow"_qs, u"area|Selected Area|a|rectangle.dashed"_qs}));
    QCOMPARE(fromRaw<CaptureMode>(u"Area"), std::nullopt);
    QCOMPARE(fromRaw<CaptureMode>(u""), std::nullopt);
}

// A name counts as automatic when it is blank, or when it has exactly the default form and the
// record was captured. An imported file with such a name keeps it as a real name.
void tst_Records::automaticNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isImported");
    QTest::addColumn<bool>("isAutomatic");
    QTest::newRow("empty") << QString() << false << true;
    QTest::newRow("spaces and a line break, imported") << u"  \n "_qs << true << true;
    QTest::newRow("no-break and ideographic spaces") << u"\u00a0\u3000"_qs << false << true;
    QTest::newRow("default name") << u"Screenshot 2026-03-02 at 14.05.09"_qs << false << true;
    QTest::newRow("default name, imported") << u"Screenshot 2026-03-02 at 14.05.09"_qs << true << false;
    QTest::newRow("leading space") << u" Screenshot 2026-03-02 at 14.05.09"_qs << false << false;
    QTest::newRow("word added") << u"Screenshot 2026-03-02 at 14.05.09 final"_qs << false << false;
    // The whole name has to match. In a PCRE pattern a closing $ alone also matches before a final
    // line feed.
    QTest::newRow("final line break") << u"Screenshot 2026-03-02 at 14.05.09\n"_qs << false << false;
    QTest::newRow("non-ASCII digits") << u"Screenshot 2026-03-02 at 14.05.٠٩"_qs << false << false;
    QTest::newRow("colons") << u"Screenshot 2026-03-02 at 14:05:09"_qs << false << false;
    QTest::newRow("user's name") << u"Invoice"_qs << false << false;
}

void tst_Records::automaticNames()
{
    QFETCH(QString, name);
    QFETCH(bool, isImported);
    QFETCH(bool, isAutomatic);
    ScreenshotRecord record = inboxCapture(name);
    if (isImported)
        record.origin = ScreenshotOrigin::imported(u"/Users/ana/a.png"_qs);
    QCOMPARE(record.hasAutomaticName(), isAutomatic);
}

void tst_Records::captureTypeLabels()
{
    ScreenshotRecord record = inboxCapture();
    // The fourth case is a captured record without a mode, which reading allows, so it needs a
    // general label.
    const QList<std::pair<ScreenshotOrigin, QString>> cases = {
        {ScreenshotOrigin::captured(CaptureMode::entireScreen), u"Entire screen"_qs},
        {ScreenshotOrigin::captured(CaptureMode::window), u"Window"_qs},
        {ScreenshotOrigin::captured(CaptureMode::area), u"Selected area"_qs},
        {ScreenshotOrigin{ScreenshotOrigin::Kind::captured, std::nullopt, std::nullopt}, u"Capture"_qs},
        {ScreenshotOrigin::imported(u"/a.png"_qs), u"Imported image"_qs},
    };
    for (const auto &[origin, label] : cases) {
        record.origin = origin;
        QCOMPARE(record.captureTypeLabel(), label);
    }
}

// Pins the written bytes: sorted members, two-space indent, escaped slashes, an upper-case id
// without braces, UTC dates ending in Z, and the bookmark in Base64 ("bm" becomes "Ym0="). Empty
// name and note are written, while the unset draft path is left out.
void tst_Records::writesTheStoredForm()
{
    ScreenshotRecord record = inboxCapture();
    record.origin = ScreenshotOrigin::captured(CaptureMode::window);
    record.sourceApp = SourceApp{u"Files"_qs, u"org.gnome.Nautilus.desktop"_qs};
    record.exportInfo = ExportInfo{u"/home/ana/Shots/Shot.png"_qs, u"/home/ana/Shots"_qs,
                                   utc(2026, 3, 2, 15, 0, 0), QByteArray("bm")};
    const QByteArray expected = R"({
  "captureNumber": 7,
  "createdAt": "2026-03-02T14:05:09Z",
  "export": {
    "bookmark": "Ym0=",
    "filePath": "\/home\/ana\/Shots\/Shot.png",
    "folderPath": "\/home\/ana\/Shots",
    "savedAt": "2026-03-02T15:00:00Z"
  },
  "id": "6F1C2A7E-0B3D-4C5E-9F10-A1B2C3D4E5F6",
  "name": "",
  "note": "",
  "origin": {
    "captureMode": "window",
    "kind": "captured"
  },
  "pixelHeight": 900,
  "pixelWidth": 1440,
  "sourceApp": {
    "bundleIdentifier": "org.gnome.Nautilus.desktop",
    "name": "Files"
  },
  "storedFilename": "6F1C2A7E-0B3D-4C5E-9F10-A1B2C3D4E5F6.png"
})";
    QCOMPARE(written(record), expected);
    // The same text has to read back as the same record, so the two directions cannot drift apart.
    QCOMPARE(read(expected), record);
}

// Unset optionals are left out rather than written as null. The names are searched for in the
// whole text, values included, so no fixture value here may contain one of them.
void tst_Records::leavesAbsentOptionalsOut()
{
    ScreenshotRecord record = inboxCapture();
    record.origin = ScreenshotOrigin::imported(u"/Users/ana/Desktop/a b.png"_qs);
    record.captureNumber.reset();
    const QByteArray json = written(record);
    QVERIFY2(!json.contains("null"), json);
    for (const char *member : {"captureNumber", "sourceApp", "export", "draftDestinationPath", "captureMode"})
        QVERIFY2(!json.contains(member), member);
    QVERIFY(json.contains(R"("importedFromPath": "\/Users\/ana\/Desktop\/a b.png",)"));
    QCOMPARE(read(json), record);
}

// Uses values that a careless conversion would lose. The largest 64-bit integer does not fit a
// double exactly, the date lies before 1970, and the text has quotes, a tab, a line break and an
// emoji. A capture number of 0 and an empty bookmark must stay set and not turn into absent ones.
void tst_Records::roundTripsEveryField()
{
    ScreenshotRecord record = inboxCapture(u"Ünïcode “name” / with\ttab"_qs);
    record.note = u"line one\nline two 😀"_qs;
    record.pixelWidth = std::numeric_limits<qint64>::max();
    record.pixelHeight = -1;
    record.captureNumber = 0;
    record.sourceApp = SourceApp{u"Terminal"_qs, std::nullopt};
    record.exportInfo = ExportInfo{u"/a/b.png"_qs, u"/a"_qs, utc(1969, 1, 1, 0, 0, 0), QByteArray()};
    record.draftDestinationPath = u"/draft"_qs;
    QCOMPARE(read(written(record)), record);
}

// The fraction is dropped and not rounded: 14:05:09.750 comes back as 14:05:09, not 14:05:10. The
// first check shows that record equality does notice the difference.
void tst_Records::datesAreCutToTheSecond()
{
    ScreenshotRecord record = inboxCapture();
    record.createdAt = utc(2026, 3, 2, 14, 5, 9, 750);
    const ScreenshotRecord back = read(written(record));
    QVERIFY(!(back == record));
    QCOMPARE(back.createdAt, utc(2026, 3, 2, 14, 5, 9));
}

void tst_Records::readsOlderAndLooserObjects()
{
    const QByteArray full = written(inboxCapture());
    // null counts as missing; members of other names are ignored
    ScreenshotRecord record = read(withMember(full, "captureNumber", "null"));
    QCOMPARE(record.captureNumber, std::nullopt);
    // An origin without a usable mode is still read, and the unknown member beside it is skipped
    // with its nested array.
    record = read(withMember(full, "origin", R"({"kind": "captured", "captureMode": null, "future": [1]})"));
    QCOMPARE(record.origin.captureMode, std::nullopt);
    // The replacement closes the name early and adds an unknown member with an object in it, which
    // must leave the record equal to the fixture.
    QCOMPARE(read(withMember(full, "name", R"("", "zzz": {"anything": true})")), inboxCapture());
    // an older writer: unsorted members, unescaped slashes, lower-case id
    const QByteArray older = R"({"storedFilename": "x.png", "pixelWidth": 2, "pixelHeight": 1.0,
        "note": "", "name": "n", "origin": {"kind": "imported", "importedFromPath": "/a/x.png"},
        "id": "6f1c2a7e-0b3d-4c5e-9f10-a1b2c3d4e5f6", "createdAt": "2026-03-02T14:05:09Z",
        "export": {"filePath": "/b/n.png", "folderPath": "/b", "savedAt": "2026-03-02T15:05:09Z", "bookmark": null}})";
    // The id compares equal because a QUuid holds the value and not its spelling, and 1.0 counts
    // as a whole number while 2.5 is refused in the table below.
    record = read(older);
    QCOMPARE(record.id, recordId);
    QCOMPARE(record.pixelHeight, 1);
    QCOMPARE(record.origin, ScreenshotOrigin::imported(u"/a/x.png"_qs));
    QCOMPARE(record.exportInfo->bookmark, std::nullopt);
}

void tst_Records::refusesMalformedRecords_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QByteArray>("value"); // empty: left out
    QTest::addColumn<QString>("problem");
    // Covers each required member in turn. An empty name or note is valid, but leaving the member
    // out is not.
    for (const char *required : {"id", "createdAt", "origin", "storedFilename", "pixelWidth", "pixelHeight", "name", "note"})
        QTest::addRow("no %s", required) << QByteArray(required) << QByteArray() << u"is missing."_qs;
    QTest::newRow("null note") << QByteArray("note") << QByteArray("null") << u"“note” is missing."_qs;
    QTest::newRow("number name") << QByteArray("name") << QByteArray("5") << u"“name” is not a string."_qs;
    QTest::newRow("text width") << QByteArray("pixelWidth") << QByteArray("\"5\"") << u"“pixelWidth” is not a number."_qs;
    QTest::newRow("fractional height") << QByteArray("pixelHeight") << QByteArray("2.5")
                                       << u"“pixelHeight” is not a whole number of 64 bits."_qs;
    QTest::newRow("id not a UUID") << QByteArray("id") << QByteArray("\"shot-1\"") << u"“id” is not a UUID."_qs;
    // Reading is stricter than writing: the writer cuts fractions off, and the reader refuses a
    // date that has one.
    QTest::newRow("fractional date") << QByteArray("createdAt") << QByteArray("\"2026-03-02T14:05:09.123Z\"")
                                     << u"“createdAt” is not an internet date-time in whole seconds."_qs;
    QTest::newRow("unknown kind") << QByteArray("origin") << QByteArray(R"({"kind": "scanned"})")
                                  << u"“kind” is neither “imported” nor “captured”."_qs;
    QTest::newRow("origin without kind") << QByteArray("origin") << QByteArray(R"({"captureMode": "area"})")
                                         << u"“kind” is missing."_qs;
    QTest::newRow("unknown mode") << QByteArray("origin") << QByteArray(R"({"kind": "captured", "captureMode": "video"})")
                                  << u"“captureMode” is not a capture mode."_qs;
    // The fixture has no source app or export, so these rows add one behind "captureNumber", which
    // keeps its valid value 1.
    QTest::newRow("app without name") << QByteArray("captureNumber") << QByteArray(R"(1, "sourceApp": {})")
                                      << u"“name” is missing."_qs;
    QTest::newRow("bad bookmark")
        << QByteArray("captureNumber")
        << QByteArray(R"(1, "export": {"filePath": "/a", "folderPath": "/", "savedAt": "2026-03-02T14:05:09Z", "bookmark": "*"})")
        << u"“bookmark” is not valid Base64."_qs;
    QTest::newRow("export without date")
        << QByteArray("captureNumber") << QByteArray(R"(1, "export": {"filePath": "/a", "folderPath": "/"})")
        << u"“savedAt” is missing."_qs;
}

// Only the end of the message is compared, so the text before it may vary. A record that is read
// without error gives an empty string, which fails here too.
void tst_Records::refusesMalformedRecords()
{
    QFETCH(QByteArray, member);
    QFETCH(QByteArray, value);
    QFETCH(QString, problem);
    const QString failure = readFailure(withMember(written(inboxCapture()), member, value));
    QVERIFY2(failure.endsWith(problem), qPrintable(failure));
}

void tst_Records::storedFilenameIsOneComponent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isValid");
    QTest::newRow("file") << u"6F1C2A7E.png"_qs << true;
    QTest::newRow("hidden file") << u".x.png"_qs << true;
    // Dots are refused only when they are the whole name, as in the "." and ".." rows.
    QTest::newRow("dots inside") << u"a..b.png"_qs << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("current folder") << u"."_qs << false;
    QTest::newRow("parent folder") << u".."_qs << false;
    QTest::newRow("climbs out") << u"../../.ssh/id_rsa"_qs << false;
    QTest::newRow("absolute") << u"/etc/passwd"_qs << false;
    QTest::newRow("subfolder") << u"a/b.png"_qs << false;
    // The _qs literal takes its length from the compiler, so the name really holds the NUL and the
    // characters after it.
    QTest::newRow("NUL") << u"a\0.png"_qs << false;
}

// The rule is checked in three places: the function itself, reading and writing.
void tst_Records::storedFilenameIsOneComponent()
{
    QFETCH(QString, name);
    QFETCH(bool, isValid);
    ScreenshotRecord record = inboxCapture();
    record.storedFilename = name;
    QCOMPARE(isValidStoredFilename(name), isValid);
    JsonWriter out = LibraryCoding::encoder();
    // Writes the name as a JSON string, with the escapes that a slash or NUL needs. The text is
    // patched by hand because written() throws for the invalid names.
    out.string(name);
    const QByteArray json = withMember(written(inboxCapture()), "storedFilename", out.take());
    if (isValid) {
        QCOMPARE(read(json).storedFilename, name);
        QCOMPARE(read(written(record)), record);
    } else {
        QCOMPARE(readFailure(json), u"“storedFilename” is not a single file name."_qs);
        // nor is such a record ever written, which would make the document unreadable
        QVERIFY_THROWS_EXCEPTION(LibraryCodingError, written(record));
    }
}

// Groups are ordered by the folder's last component and not by its path, which is why "/A/Shots
// 10" comes last. The inbox capture has no folder and appears in no group.
void tst_Records::groupsByFolderInFinderOrder()
{
    const QDateTime t = utc(2026, 1, 1, 9, 0, 0);
    const QList<ScreenshotRecord> records = {
        savedInto(u"/A/Shots 10"_qs, t), inboxCapture(), savedInto(u"/C/Shots 2"_qs, t),
        savedInto(u"/B/Shots 2"_qs, t),  savedInto(u"/a/receipts"_qs, t), savedInto(u"/"_qs, t),
    };
    QStringList folders;
    for (const SavedFolderGroup &group : SavedFolderGroup::groups(records))
        folders << group.folderPath + u'=' + group.displayName();
    // "/" first (its name is "/"), then letters regardless of case, then
    // numbers by value, then the smaller path for equal names
    QCOMPARE(folders, (QStringList{u"/=/"_qs, u"/a/receipts=receipts"_qs, u"/B/Shots 2=Shots 2"_qs,
                                   u"/C/Shots 2=Shots 2"_qs, u"/A/Shots 10=Shots 10"_qs}));
    // A list without saved records gives no groups at all, not one empty group.
    QCOMPARE(SavedFolderGroup::groups({inboxCapture()}), QList<SavedFolderGroup>());
}

// Records saved at the same moment keep the order of the list, so the sort has to be stable.
// Sorting oldest first and then reversing would swap "tie 1" and "tie 2".
void tst_Records::groupsNewestSaveFirstKeepingLibraryOrder()
{
    const QList<ScreenshotRecord> records = {
        savedInto(u"/S"_qs, utc(2026, 1, 1, 9, 0, 0), u"old"_qs),
        savedInto(u"/S"_qs, utc(2026, 1, 2, 9, 0, 0), u"tie 1"_qs),
        savedInto(u"/S"_qs, utc(2026, 1, 2, 9, 0, 0), u"tie 2"_qs),
        savedInto(u"/S"_qs, utc(2026, 1, 3, 9, 0, 0), u"new"_qs),
    };
    const QList<SavedFolderGroup> groups = SavedFolderGroup::groups(records);
    QCOMPARE(groups.size(), 1);
    QStringList names;
    for (const ScreenshotRecord &record : groups.first().records)
        names << record.name;
    QCOMPARE(names, (QStringList{u"new"_qs, u"tie 1"_qs, u"tie 2"_qs, u"old"_qs}));
}

// The three lists of a RecordChanges are the added, the removed and the updated ids. A record
// counts as updated when its id is in both lists and its fields differ; its position does not
// matter.
void tst_Records::changesAreToldById()
{
    const ScreenshotRecord a = savedInto(u"/home/ann/A"_qs, utc(2026, 3, 3, 9, 0, 0));
    const ScreenshotRecord b = savedInto(u"/home/ann/B"_qs, utc(2026, 3, 3, 9, 0, 0));
    const ScreenshotRecord c = savedInto(u"/home/ann/C"_qs, utc(2026, 3, 3, 9, 0, 0));
    const ScreenshotRecord d = savedInto(u"/home/ann/D"_qs, utc(2026, 3, 3, 9, 0, 0));
    // The copy keeps b's id, so it reads as an update and not as one record removed and another
    // added.
    ScreenshotRecord renamedB = b;
    renamedB.name = u"Renamed"_qs;

    // a new record, a gone one and a changed one at once; each list in its own list's order
    QCOMPARE(RecordChanges::between({a, b, c}, {d, renamedB, a}),
             (RecordChanges{{d.id}, {c.id}, {renamedB.id}}));
    // only moved: nothing to tell
    QVERIFY(RecordChanges::between({a, b, c}, {c, a, b}).isEmpty());
    // An empty list on either side turns every record of the other into an addition or a removal.
    QCOMPARE(RecordChanges::between({}, {a, b}), (RecordChanges{{a.id, b.id}, {}, {}}));
    QCOMPARE(RecordChanges::between({a, b}, {}), (RecordChanges{{}, {a.id, b.id}, {}}));
    // records kept in their places around the change: updates before, within and after it, in order
    ScreenshotRecord renamedA = a;
    renamedA.name = u"Renamed"_qs;
    ScreenshotRecord renamedD = d;
    renamedD.name = u"Renamed"_qs;
    QCOMPARE(RecordChanges::between({a, b, c, d}, {renamedA, renamedB, renamedD}),
             (RecordChanges{{}, {c.id}, {renamedA.id, renamedB.id, renamedD.id}}));
    QCOMPARE(RecordChanges::between({a, b}, {a, b, c, d}), (RecordChanges{{c.id, d.id}, {}, {}}));
    QCOMPARE(RecordChanges::between({a, b, c}, {a, c}), (RecordChanges{{}, {b.id}, {}}));
    // Swapping a and b while adding c reports only c.
    QCOMPARE(RecordChanges::between({a, b}, {b, a, c}), (RecordChanges{{c.id}, {}, {}}));
}

// The arguments are the starting list, the changed list and the list to change. What differs
// between the first two is applied to the third by id, so changes made there in the meantime
// survive. Updated records keep their place, new ones go to the end, and an id already there is
// not added twice.
void tst_Records::changesAreReplayedOntoANewerList()
{
    const ScreenshotRecord a = savedInto(u"/home/ann/A"_qs, utc(2026, 3, 3, 9, 0, 0));
    const ScreenshotRecord b = savedInto(u"/home/ann/B"_qs, utc(2026, 3, 3, 9, 0, 0));
    const ScreenshotRecord c = savedInto(u"/home/ann/C"_qs, utc(2026, 3, 3, 9, 0, 0));
    const ScreenshotRecord d = savedInto(u"/home/ann/D"_qs, utc(2026, 3, 3, 9, 0, 0));
    const ScreenshotRecord x = savedInto(u"/home/ann/X"_qs, utc(2026, 3, 3, 9, 0, 0));
    ScreenshotRecord renamedA = a;
    renamedA.name = u"Renamed"_qs;
    ScreenshotRecord renamedB = b;
    renamedB.name = u"Renamed"_qs;
    // The common starting point of the cases below. A record absent here but present in the target
    // list, such as x, is a later addition and must not be taken for a removal.
    const QList<ScreenshotRecord> before = {a, b, c};

    // A rename and an import made from `before`, onto a removal of b made meanwhile.
    QCOMPARE(RecordChanges::replayed(before, {renamedA, b, c, d}, {a, c}), (QList<ScreenshotRecord>{renamedA, c, d}));
    // A rename of the record that removal took: the removal stands.
    QCOMPARE(RecordChanges::replayed(before, {a, renamedB, c}, {a, c}), (QList<ScreenshotRecord>{a, c}));
    // A removal made from `before`, onto an undo that brought x back; onto's order is kept.
    QCOMPARE(RecordChanges::replayed(before, {a, b}, {x, a, b, c}), (QList<ScreenshotRecord>{x, a, b}));
    // A record both added: once, with the later fields.
    QCOMPARE(RecordChanges::replayed(before, {a, b, c, x}, {a, b, c, d, x}), (QList<ScreenshotRecord>{a, b, c, d, x}));
    // No change: `onto` as it is.
    QCOMPARE(RecordChanges::replayed(before, before, {c}), QList<ScreenshotRecord>{c});
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_Records)
#include "tst_records.moc"
