/*
 * Checks the settings store: typed reads that refuse values of another kind, JSON files that
 * outlive a restart, and files that are damaged, linked or not writable. Reads are answered from
 * memory, while changes wait for writeDelay and reach the disk then, on flush, at the end of the
 * event loop or with the last object on the path. Objects on one path share its values and its
 * single read notice, so a restart is played on the path from test::restartedCopy. VirtualClock
 * makes the waits and the times in file names exact.
 */
#include "persistence/PreferenceStore.h"
#include "platform/time/Clock.h"
#include "platform/settings/DefaultsJson.h"
#include "platform/settings/MemoryUserDefaults.h"
#include "platform/settings/SettingsUserDefaults.h"

#include "SettingsRestart.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <limits>

using namespace glimpsehold;

namespace {

// typedRead has this key built in, so a value meant for it must be stored under the same one.
const QString key = u"k"_qs;

// Turns an empty optional into an invalid QVariant, so reads of eight different types fit one
// column of expected values.
template <typename T>
QVariant orInvalid(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// One typed read by name, as a QVariant; invalid stands for none.
QVariant typedRead(const UserDefaults &defaults, const QString &read)
{
    if (read == u"string")
        return orInvalid(defaults.string(key));
    if (read == u"boolean")
        return orInvalid(defaults.boolean(key));
    if (read == u"integer")
        return orInvalid(defaults.integer(key));
    if (read == u"number")
        return orInvalid(defaults.number(key));
    if (read == u"stringList")
        return orInvalid(defaults.stringList(key));
    if (read == u"list")
        return orInvalid(defaults.list(key));
    if (read == u"dictionary")
        return orInvalid(defaults.dictionary(key));
    if (read == u"data")
        return orInvalid(defaults.data(key));
    // A misspelt name in a row ends the run. If it gave an invalid value instead, each row that
    // expects none would pass without testing anything.
    qFatal("unknown read %s", qPrintable(read));
}

// Reads the disk itself, past the store and its memory. A missing file, broken JSON and a top
// level that is no object all give an empty object, so whether the file exists has to be checked
// on its own.
QJsonObject fileContents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Makes no folders; the caller must have them ready. It writes in place, so a damaged file lies
// there just as a row spells it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as no bytes, the same as an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QVariantMap sampleValues()
{
    // Holds the kinds that JSON could easily blur: a whole number and a fraction, an empty text, a
    // list of one, raw bytes. The length of the bytes is spelled out because a NUL stands among
    // them: 13 characters of text, the NUL, 0xff and the NUL that ends the literal make 16.
    return {
        {u"flag"_qs, false},
        {u"count"_qs, 7},
        {u"big"_qs, qint64(9007199254740993)}, // 2^53 + 1: a double would lose it
        {u"width"_qs, 300.5},
        {u"path"_qs, u"/home/ana/Shots"_qs},
        {u"name"_qs, u"\uFEFFReport"_qs}, // pasted with its byte-order mark: Qt drops one that starts a string
        {u"empty"_qs, QString()},
        {u"one"_qs, QStringList{u"/home/ana"_qs}},
        {u"frame"_qs, QVariantList{10.0, -20.0, 300.0, 40.5}},
        {u"shortcut"_qs, QVariantMap{{u"keyCode"_qs, 1}, {u"modifiers"_qs, 13}}},
        {u"bytes"_qs, QByteArray("{\"keyCode\":1}\0\xff", 16)},
    };
}

// The real calls, counted, with the folder check in the test's hands.
struct CountedCalls final : FileCalls {
    // The counters are atomic because the store makes these calls on a thread of its own while the
    // test reads them from another.
    std::atomic<int> replacements{0};
    std::atomic<int> opened{0};
    std::atomic<int> onTheGuiThread{0};
    int folderCheck = 0; // what accessWrite answers; 0 asks the system
    // Taken when the object is made, so it has to be made on the test's own thread for the
    // comparison in rename to mean anything.
    QThread *gui = QThread::currentThread();

    int rename(const QByteArray &from, const QByteArray &to) override
    {
        // One rename stands for one finished write of the settings file, which is how the tests
        // count writes.
        ++replacements;
        if (QThread::currentThread() == gui)
            ++onTheGuiThread;
        return FileCalls::rename(from, to);
    }
    int openExclusive(const QByteArray &path, mode_t mode) override
    {
        // Counted before the call, so an attempt that fails shows as well; a count of 0 means that
        // no new file was even begun.
        ++opened;
        return FileCalls::openExclusive(path, mode);
    }
    int accessWrite(const QByteArray &path) override
    {
        // A value other than 0 is a negative errno, such as -EROFS, and is returned without asking
        // the system.
        return folderCheck != 0 ? folderCheck : FileCalls::accessWrite(path);
    }
};

// The application is about to quit, as its event loop ends.
void aboutToQuit()
{
    // aboutToQuit is a private signal that cannot be emitted from here, so it is raised by name
    // through the meta-object. No event loop has to run or end.
    QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
}

} // namespace

class tst_UserDefaults : public QObject {
    Q_OBJECT
private slots:
    void typedReads_data();
    void typedReads();
    void valuesSurviveARestart();
    void removingAndWritingNothingDeleteTheKey();
    void damagedFileKeepsWhatCanBeReadAndIsSetAside_data();
    void damagedFileKeepsWhatCanBeReadAndIsSetAside();
    void setAsideNeverReplacesAnEarlierOne();
    void damagedFileThatCannotBeSetAsideIsNeverWrittenOver();
    void wholeFileIsReadAsItIs();
    void failedWriteDoesNotCrash();
    void suitesAreFilesOfTheirOwnInTheConfigFolder();
    void changesWaitAndAreWrittenTogetherOffTheGuiThread();
    void whatWaitsIsWrittenAtQuitAndWhenTheLastObjectGoes();
    void linkedFileStaysALinkAndItsTargetIsWritten_data();
    void linkedFileStaysALinkAndItsTargetIsWritten();
    void linkWhoseTargetCannotBeWrittenKeepsChangesInMemory_data();
    void linkWhoseTargetCannotBeWrittenKeepsChangesInMemory();
    void damagedFileBehindALinkIsSetAsideBesideItsTarget();
};

void tst_UserDefaults::typedReads_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QVariant>("expected"); // invalid: none

    const QVariant none;
    // Storing an invalid value leaves the key absent, so this row reads a key that is not there.
    QTest::newRow("absent") << none << u"boolean"_qs << none;
    // a bool is no number and no text
    QTest::newRow("bool as bool") << QVariant(true) << u"boolean"_qs << QVariant(true);
    QTest::newRow("bool as integer") << QVariant(true) << u"integer"_qs << none;
    QTest::newRow("bool as number") << QVariant(true) << u"number"_qs << none;
    QTest::newRow("bool as string") << QVariant(false) << u"string"_qs << none;
    // numbers
    QTest::newRow("int as integer") << QVariant(3) << u"integer"_qs << QVariant(qint64(3));
    QTest::newRow("int as number") << QVariant(3) << u"number"_qs << QVariant(3.0);
    QTest::newRow("int as string") << QVariant(3) << u"string"_qs << none;
    QTest::newRow("zero as boolean") << QVariant(0) << u"boolean"_qs << QVariant(false);
    // Zero is false and other numbers are true. The way back is closed: the rows above refuse a
    // bool as a number.
    QTest::newRow("two as boolean") << QVariant(2) << u"boolean"_qs << QVariant(true);
    QTest::newRow("fraction as integer") << QVariant(2.5) << u"integer"_qs << none;
    QTest::newRow("fraction as number") << QVariant(2.5) << u"number"_qs << QVariant(2.5);
    // JSON has one kind of number and may not tell 4.0 from 4, so a double without a fraction has
    // to read as an integer.
    QTest::newRow("whole double as integer") << QVariant(4.0) << u"integer"_qs << QVariant(qint64(4));
    // Whole, but far above 2^63, about 9.2e18. Converting it would be undefined in C++, so the
    // range must be checked first.
    QTest::newRow("huge double as integer") << QVariant(1e300) << u"integer"_qs << none;
    // 2^64 - 1 does not fit a signed 64-bit integer; the answer is none, not a wrapped -1.
    QTest::newRow("u64 max as integer")
        << QVariant(std::numeric_limits<quint64>::max()) << u"integer"_qs << none;
    // 2^32 - 1 does fit, and must not turn into -1 by way of a 32-bit int.
    QTest::newRow("u32 max as integer")
        << QVariant(std::numeric_limits<quint32>::max()) << u"integer"_qs << QVariant(qint64(4294967295));
    // texts stand only for texts, and for a bool when they spell one
    QTest::newRow("text as string") << QVariant(u"42"_qs) << u"string"_qs << QVariant(u"42"_qs);
    QTest::newRow("digits as integer") << QVariant(u"42"_qs) << u"integer"_qs << none;
    QTest::newRow("digits as number") << QVariant(u"42"_qs) << u"number"_qs << none;
    QTest::newRow("YES as boolean") << QVariant(u"YES"_qs) << u"boolean"_qs << QVariant(true);
    // Spaces around the word are ignored. The text "0" below spells false too, although digits in
    // a text are refused as a number.
    QTest::newRow("' false ' as boolean") << QVariant(u" false "_qs) << u"boolean"_qs << QVariant(false);
    QTest::newRow("0 as boolean") << QVariant(u"0"_qs) << u"boolean"_qs << QVariant(false);
    QTest::newRow("maybe as boolean") << QVariant(u"maybe"_qs) << u"boolean"_qs << none;
    // A single text is not wrapped into a list of one.
    QTest::newRow("text as stringList") << QVariant(u"/a"_qs) << u"stringList"_qs << none;
    // lists: a one-item list stays a list
    const QStringList one{u"/a"_qs};
    QTest::newRow("one-item list as stringList") << QVariant(one) << u"stringList"_qs << QVariant(one);
    QTest::newRow("one-item list as list") << QVariant(one) << u"list"_qs << QVariant(QVariantList{u"/a"_qs});
    QTest::newRow("one-item list as string") << QVariant(one) << u"string"_qs << none;
    const QVariantList mixed{u"/a"_qs, 1};
    // One item that is no text refuses the whole list; dropping just that item would hide that
    // something was lost.
    QTest::newRow("mixed list as stringList") << QVariant(mixed) << u"stringList"_qs << none;
    // The int 1 comes back as a qint64, so the value has the same type whether it was just set or
    // read from the file.
    QTest::newRow("mixed list as list") << QVariant(mixed) << u"list"_qs << QVariant(QVariantList{u"/a"_qs, qint64(1)});
    // An empty list has no item of a wrong kind, so it gives an empty list and not none.
    QTest::newRow("empty list as stringList") << QVariant(QVariantList()) << u"stringList"_qs << QVariant(QStringList());
    // dictionaries and bytes
    const QVariantMap map{{u"a"_qs, true}};
    QTest::newRow("dictionary") << QVariant(map) << u"dictionary"_qs << QVariant(map);
    QTest::newRow("dictionary as list") << QVariant(map) << u"list"_qs << none;
    // The expected map holds a qint64 where the stored hash has an int, as whole numbers are
    // widened inside dictionaries too.
    const QVariantMap hash{{u"a"_qs, qint64(1)}};
    QTest::newRow("hash as dictionary") << QVariant(QVariantHash{{u"a"_qs, 1}}) << u"dictionary"_qs << QVariant(hash);
    QTest::newRow("bytes") << QVariant(QByteArray("\0\x01", 2)) << u"data"_qs << QVariant(QByteArray("\0\x01", 2));
    QTest::newRow("bytes as string") << QVariant(QByteArray("abc")) << u"string"_qs << none;
    // Bytes are kept in the file as an object whose $data holds base64. A dictionary of that shape
    // with text that is not base64 must stay the dictionary it is.
    const QVariantMap notBytes{{u"$data"_qs, u"not base64!"_qs}};
    QTest::newRow("look-alike of bytes") << QVariant(notBytes) << u"dictionary"_qs << QVariant(notBytes);
}

void tst_UserDefaults::typedReads()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, read);
    QFETCH(QVariant, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The store in memory is held to the same rows as the one on disk, so tests that use it see
    // the same rules.
    MemoryUserDefaults memory;
    memory.set(key, stored);
    QCOMPARE(typedRead(memory, read), expected);

    // the file reads the same, before and after a restart
    const QString path = folder.filePath(u"suite.json"_qs);
    SettingsUserDefaults defaults(path);
    defaults.set(key, stored);
    QCOMPARE(typedRead(defaults, read), expected);
    // An invalid value writes nothing, so there would be no file to read again.
    if (stored.isValid())
        QCOMPARE(typedRead(SettingsUserDefaults(test::restartedCopy(path)), read), expected);
}

void tst_UserDefaults::valuesSurviveARestart()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Neither nested nor folder exists yet; the store has to make both.
    const QString path = folder.filePath(u"nested/folder/suite.json"_qs);
    const QVariantMap values = sampleValues();
    {
        // This is the only object on the path, so the end of the block writes what waits, and the
        // test need not sit out the delay.
        SettingsUserDefaults defaults(path);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            defaults.set(it.key(), it.value());
    }
    QVERIFY2(QFile::exists(path), "the first write makes the file and its folders");

    SettingsUserDefaults reopened(test::restartedCopy(path));
    QCOMPARE(reopened.boolean(u"flag"_qs), false);
    QCOMPARE(reopened.integer(u"count"_qs), 7);
    // 2^53 + 1 would come back as 9007199254740992 if the number passed through a double on its
    // way.
    QCOMPARE(reopened.integer(u"big"_qs), qint64(9007199254740993));
    QCOMPARE(reopened.number(u"width"_qs), 300.5);
    QCOMPARE(reopened.string(u"path"_qs), u"/home/ana/Shots"_qs);
    QCOMPARE(reopened.string(u"empty"_qs), QString());
    QCOMPARE(reopened.stringList(u"one"_qs), QStringList{u"/home/ana"_qs});
    QCOMPARE(reopened.list(u"frame"_qs)->size(), 4);
    QCOMPARE(reopened.list(u"frame"_qs)->at(3).toDouble(), 40.5);
    QCOMPARE(reopened.dictionary(u"shortcut"_qs)->value(u"modifiers"_qs).toInt(), 13);
    QCOMPARE(reopened.data(u"bytes"_qs), values.value(u"bytes"_qs).toByteArray());

    // every value reads as it did before the restart
    MemoryUserDefaults memory;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        memory.set(it.key(), it.value());
        // Compares every sample whole, which also covers "name": its leading byte-order mark has
        // no check of its own above.
        QCOMPARE(reopened.object(it.key()), memory.object(it.key()));
    }

    // the file is plain JSON that keeps the kinds apart
    const QJsonObject json = fileContents(path);
    QVERIFY(json.value(u"flag"_qs).isBool());
    QVERIFY(json.value(u"one"_qs).isArray());
    QCOMPARE(json.value(u"count"_qs).toInteger(), 7);
}

void tst_UserDefaults::removingAndWritingNothingDeleteTheKey()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"suite.json"_qs);
    SettingsUserDefaults defaults(path);
    MemoryUserDefaults memory;
    // Both stores go through the same steps, so they must agree on what deletes a key. The casts
    // give the two pointers one type, which the braced list needs.
    for (UserDefaults *each : {static_cast<UserDefaults *>(&defaults), static_cast<UserDefaults *>(&memory)}) {
        each->set(u"a"_qs, 1);
        each->set(u"b"_qs, 2);
        each->set(u"keep"_qs, 3);
        each->remove(u"a"_qs);
        // Writing an invalid value is a removal, not an entry without a value.
        each->set(u"b"_qs, QVariant());
        each->remove(QString()); // removes nothing, least of all every key
        QVERIFY(!each->object(u"a"_qs).isValid());
        QVERIFY(!each->object(u"b"_qs).isValid());
        QCOMPARE(each->integer(u"keep"_qs), 3);
    }
    // The changes are still waiting for the delay; flush brings them to the file before it is
    // compared.
    defaults.flush();
    QCOMPARE(fileContents(path).keys(), QStringList{u"keep"_qs});
}

void tst_UserDefaults::damagedFileKeepsWhatCanBeReadAndIsSetAside_data()
{
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<QVariantMap>("kept");
    // one bad value loses only its own key
    QTest::newRow("NaN in a list") << QByteArray(R"({"a": 1, "trayFrame": [1, NaN, 3, 4], "colorTheme": "midnight",
 "recentDestinationPaths": ["/x", "/y"]})") << QVariantMap{{u"a"_qs, 1}, {u"colorTheme"_qs, u"midnight"_qs},
 {u"recentDestinationPaths"_qs, QVariantList{u"/x"_qs, u"/y"_qs}}};
    // NaN is no JSON value, so x is lost, and reading goes on behind it: y is kept.
    QTest::newRow("bare NaN") << QByteArray(R"({"x": NaN, "y": true})") << QVariantMap{{u"y"_qs, true}};
    // The text of s holds a comma, a brace and an escaped quote, and m nests an object in a list
    // in an object. Cutting at every comma or brace would break both; only bad, with nothing
    // between its two commas, is lost.
    QTest::newRow("commas and braces in strings, nested values")
        << QByteArray(R"({"s": "a,}b\"", "m": {"k": [1, {"z": 2}]}, "bad": [1,,2], "t": true})")
        << QVariantMap{{u"s"_qs, u"a,}b\""_qs},
                       {u"m"_qs, QVariantMap{{u"k"_qs, QVariantList{1, QVariantMap{{u"z"_qs, 2}}}}}},
                       {u"t"_qs, true}};
    // Without the comma the value of a runs on as 1 "b": 2 up to the next comma. It is no value,
    // so a and b both go, and c is kept.
    QTest::newRow("missing comma") << QByteArray(R"({"a": 1 "b": 2, "c": 3})") << QVariantMap{{u"c"_qs, 3}};
    // The end of the file cuts true down to tru, which is not completed by guessing: trayVisible
    // is lost and trayEnabled is kept.
    QTest::newRow("cut short") << QByteArray(R"({"trayEnabled": false, "trayVisible": tru)")
                               << QVariantMap{{u"trayEnabled"_qs, false}};
    // The object is whole here and a is kept, yet the words after it still make the file a damaged
    // one.
    QTest::newRow("trailing text") << QByteArray(R"({"a": 1} and more)") << QVariantMap{{u"a"_qs, 1}};
    // nothing to keep
    QTest::newRow("not an object") << QByteArray("[true]") << QVariantMap();
    // The length is given because the third byte is a NUL, at which a C string would end.
    QTest::newRow("binary") << QByteArray("\xff\xfe\x00", 3) << QVariantMap();
}

// The launch reads the settings before anything writes them: a damaged file
// is kept beside them, whole, and what could be read is written back at once.
void tst_UserDefaults::damagedFileKeepsWhatCanBeReadAndIsSetAside()
{
    QFETCH(QByteArray, damaged);
    QFETCH(QVariantMap, kept);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"suite.json"_qs);
    QVERIFY(writeFile(path, damaged));
    VirtualClock clock;

    // The file's name with the clock's time put in before .json. VirtualClock starts at 09:00:00
    // on 2026-01-01, and dashes stand where the time would have colons.
    const QString setAside = folder.filePath(u"suite.damaged-2026-01-01T09-00-00Z.json"_qs);
    // Has to come before the store is made, since the constructor reads the file and warns. Qt
    // Test also fails the test if the announced message does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Damaged settings set aside as"_qs));
    {
        SettingsUserDefaults defaults(path, FileCalls::system(), clock);
        // These keys come from several rows. Where a row does not have a key, both sides are false
        // and the check still holds.
        for (const QString &key : {u"a"_qs, u"trayFrame"_qs, u"x"_qs, u"bad"_qs, u"b"_qs, u"trayVisible"_qs})
            QCOMPARE(defaults.object(key).isValid(), kept.contains(key));
        // The row spells its values as plain ints and lists; roundTripped gives them the form they
        // have after a trip through JSON, so the types match as well.
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            QCOMPARE(defaults.object(it.key()), DefaultsJson::roundTripped(it.value()));

        // Nothing has been flushed and the clock has not moved: setting aside and writing back are
        // both done when the constructor returns.
        QCOMPARE(readFile(setAside), damaged);
        // With nothing kept no new file is written, and the path stays empty until the first
        // change.
        QCOMPARE(QFileInfo::exists(path), !kept.isEmpty());
        QCOMPARE(fileContents(path).toVariantMap(), kept);
        const std::optional<QString> notice = defaults.takeReadNotice();
        QVERIFY(notice);
        QVERIFY2(notice->contains(u"set aside as “"_qs + setAside + u"”"_qs), qPrintable(*notice));
        QVERIFY2(notice->endsWith(kept.isEmpty() ? u"Every setting is back to its default."_qs
                                                 : u"the others are back to their defaults."_qs),
                 qPrintable(*notice));
        // A second object on the same path, made while the first still lives, finds the notice
        // already taken.
        QCOMPARE(SettingsUserDefaults(path).takeReadNotice(), std::nullopt); // said once
        // A later change goes to the new file and leaves the one set aside as it was.
        defaults.set(u"later"_qs, true);
        QCOMPARE(readFile(setAside), damaged);
    }
    // The next launch reads what was kept, and has nothing to say.
    SettingsUserDefaults restarted(test::restartedCopy(path), FileCalls::system(), clock);
    // Set just before the block ended and written by the end of the last object, as no delay had
    // passed.
    QCOMPARE(restarted.boolean(u"later"_qs), true);
    QCOMPARE(restarted.takeReadNotice(), std::nullopt);
}

// A second damaged file in the same second never takes the first one's place.
void tst_UserDefaults::setAsideNeverReplacesAnEarlierOne()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"suite.json"_qs);
    const QString first = folder.filePath(u"suite.damaged-2026-01-01T09-00-00Z.json"_qs);
    // Takes the very name that the clock's first second leads to, so the store finds it in use.
    QVERIFY(writeFile(first, "earlier"));
    QVERIFY(writeFile(path, "{\"a\": NaN}"));
    VirtualClock clock;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Damaged settings set aside as"_qs));
    SettingsUserDefaults defaults(path, FileCalls::system(), clock);
    QCOMPARE(readFile(first), QByteArray("earlier"));
    // The second file gets -2 before .json. The clock does not move by itself, so the time in both
    // names is the same.
    QCOMPARE(readFile(folder.filePath(u"suite.damaged-2026-01-01T09-00-00Z-2.json"_qs)), QByteArray("{\"a\": NaN}"));
    // The only key was the bad one, so nothing is written back and the path stays empty.
    QVERIFY(!QFileInfo::exists(path));
}

// Where the damaged file cannot be moved, nothing writes over it: the
// settings work for this run and the user is told why they won't last.
void tst_UserDefaults::damagedFileThatCannotBeSetAsideIsNeverWrittenOver()
{
    // Answers -EROFS to each way of getting the file out of its place: a rename of either kind, a
    // link under another name, or a copy into a new file. Reading stays real, so the values can
    // still be picked out.
    struct NoRenames final : FileCalls {
        int renameNoReplace(const QByteArray &, const QByteArray &) override { return -EROFS; }
        int rename(const QByteArray &, const QByteArray &) override { return -EROFS; }
        int link(const QByteArray &, const QByteArray &) override { return -EROFS; }
        int openExclusive(const QByteArray &, mode_t) override { return -EROFS; }
    } files;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"suite.json"_qs);
    const QByteArray damaged = R"({"a": 1, "b": NaN})";
    QVERIFY(writeFile(path, damaged));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Damaged settings not set aside"_qs));
    SettingsUserDefaults defaults(path, files);
    // What could be read is used even though the file had to stay where it is.
    QCOMPARE(defaults.integer(u"a"_qs), 1);
    defaults.set(u"c"_qs, 2);
    defaults.remove(u"a"_qs);
    QCOMPARE(defaults.integer(u"c"_qs), 2);
    // The set and the remove changed memory only; on disk are the damaged bytes, whole.
    QCOMPARE(readFile(path), damaged);
    // Hidden files are listed as well, so a temporary file left behind by a failed try would show.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"suite.json"_qs});
    const std::optional<QString> notice = defaults.takeReadNotice();
    QVERIFY(notice);
    // The notice has to name the file, as the user must find it to mend it.
    QVERIFY2(notice->contains(u"could not be set aside"_qs) && notice->contains(path), qPrintable(*notice));
}

// A whole file, or one of nothing but white space, is read as it is and says nothing.
void tst_UserDefaults::wholeFileIsReadAsItIs()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The object ends with each round, so the second contents are read afresh and not answered
    // from the first round's memory.
    for (const QByteArray &contents : {QByteArray("{\"a\": 1}"), QByteArray(" \n")}) {
        const QString path = folder.filePath(u"suite.json"_qs);
        QVERIFY(writeFile(path, contents));
        SettingsUserDefaults defaults(path);
        // Only the first contents hold the letter a. White space counts as no settings at all, not
        // as damage, so the read gives none.
        QCOMPARE(defaults.integer(u"a"_qs), contents.contains('a') ? std::optional<qint64>(1) : std::nullopt);
        QCOMPARE(defaults.takeReadNotice(), std::nullopt);
        // Reading by itself writes nothing: the same bytes are there, without a neater layout.
        QCOMPARE(readFile(path), contents);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{u"suite.json"_qs});
    }
}

void tst_UserDefaults::failedWriteDoesNotCrash()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // a folder stands where the file must go
    const QString path = folder.filePath(u"suite.json"_qs);
    // A rename cannot put a file in the place of a folder. It fails with EISDIR, the "Is a
    // directory" that the warning must carry.
    QVERIFY(QDir().mkpath(path));
    SettingsUserDefaults defaults(path);
    // Announced before the first change. There is no flush here, so at the latest the end of
    // defaults, as the function returns, tries the write and warns.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Settings not saved to .*Is a directory"_qs));
    defaults.set(u"trayVisible"_qs, true);
    defaults.remove(u"trayFrame"_qs);
    QVERIFY(QFileInfo(path).isDir());
}

void tst_UserDefaults::suitesAreFilesOfTheirOwnInTheConfigFolder()
{
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Puts the variable back even when a failed check leaves the function early, so later tests do
    // not get a deleted folder.
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", saved); });

    const QString folderPath = config.path() + u"/local.glimpsehold.native"_qs;
    QCOMPARE(SettingsUserDefaults::folder(), folderPath);
    const auto standard = SettingsUserDefaults::standard();
    const auto isolated = SettingsUserDefaults::suite(u"local.glimpsehold.native.isolated"_qs);
    // The standard suite is named like its folder, and another suite by its own name, so the two
    // share a folder but no file.
    QCOMPARE(standard->filePath(), folderPath + u"/local.glimpsehold.native.json"_qs);
    QCOMPARE(isolated->filePath(), folderPath + u"/local.glimpsehold.native.isolated.json"_qs);

    isolated->set(u"trayVisible"_qs, true);
    QVERIFY(!standard->object(u"trayVisible"_qs).isValid());
    // A third object, made while isolated still lives, sees the change at once, with no wait for a
    // write.
    QCOMPARE(SettingsUserDefaults::suite(u"local.glimpsehold.native.isolated"_qs)->boolean(u"trayVisible"_qs), true);
}

// A change waits a moment for others to join it, a value set to what it is
// writes nothing, and a group of settings is one write, made on the file's
// own thread: a dragged tray rewrote the file five times a move on the GUI thread.
void tst_UserDefaults::changesWaitAndAreWrittenTogetherOffTheGuiThread()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"suite.json"_qs);
    VirtualClock clock;
    CountedCalls files;
    SettingsUserDefaults defaults(path, files, clock);
    // The write runs on another thread, so the counter is only read after flush has waited for it.
    const auto settled = [&] { defaults.flush(); return files.replacements.load(); };

    defaults.set(u"a"_qs, 1);
    // The second change comes halfway through the wait. The two halves add up to one writeDelay
    // from the first change, and a single write carries both values.
    clock.advance(SettingsUserDefaults::writeDelay / 2);
    defaults.set(u"b"_qs, true);
    QCOMPARE(defaults.integer(u"a"_qs), 1); // read at once, from memory
    // Not even a temporary file has been begun while the changes wait.
    QCOMPARE(files.opened.load(), 0);
    QVERIFY(!QFileInfo::exists(path));
    clock.advance(SettingsUserDefaults::writeDelay / 2);
    QCOMPARE(settled(), 1);
    QCOMPARE(fileContents(path).toVariantMap(), (QVariantMap{{u"a"_qs, 1}, {u"b"_qs, true}}));
    // Holds although flush was called from the GUI thread: it waits there, but the rename is made
    // elsewhere.
    QCOMPARE(files.onTheGuiThread.load(), 0);

    // Nothing changes, nothing is written; a bool is no number.
    defaults.set(u"a"_qs, 1.0);
    defaults.set(u"b"_qs, true);
    defaults.remove(u"absent"_qs);
    defaults.set(u"absent"_qs, QVariant());
    // No write is even planned. The 1.0 equals the stored 1, true is set to true, and removing an
    // absent key in either way changes nothing.
    QCOMPARE(clock.pendingCount(), 0u);
    QCOMPARE(settled(), 1);
    // From true to 1 is a change, although both read as true: the file has to keep the kind.
    defaults.set(u"b"_qs, 1);
    clock.advance(SettingsUserDefaults::writeDelay);
    QCOMPARE(settled(), 2);
    QCOMPARE(fileContents(path).value(u"b"_qs), QJsonValue(1));

    // The tray's settings, every field changed, are one write.
    PreferenceStore store(std::make_shared<SettingsUserDefaults>(path));
    // The preference store has its own object on the same path. That object shares the state of
    // defaults, so its writes wait on this clock and are counted in files.
    TrayPreferences tray = store.trayPreferences();
    tray.frame = QRectF(10, 20, 480, 280);
    // Flipped and not set to fixed values, so the two fields change whatever their defaults are.
    tray.isCollapsed = !tray.isCollapsed;
    tray.isVisible = !tray.isVisible;
    tray.mode = TrayMode::floating;
    tray.preferredDisplayID = 7;
    tray.preferredDisplayUUID = u"UUID-A"_qs;
    store.setTrayPreferences(tray);
    clock.advance(SettingsUserDefaults::writeDelay);
    // Up from 2 by one: all the fields went out in a single write.
    QCOMPARE(settled(), 3);
    QCOMPARE(PreferenceStore(std::make_shared<SettingsUserDefaults>(test::restartedCopy(path))).trayPreferences(), tray);
    // The same preferences once more: every field equals what is stored, so nothing begins to
    // wait.
    store.setTrayPreferences(tray);
    QCOMPARE(clock.pendingCount(), 0u);
    QCOMPARE(files.onTheGuiThread.load(), 0);
}

// Nothing waits beyond the end: the event loop's end writes what waits, and
// every change after it is written as it comes; so does the last object's end.
void tst_UserDefaults::whatWaitsIsWrittenAtQuitAndWhenTheLastObjectGoes()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    VirtualClock clock;
    const QString quitting = folder.filePath(u"quitting.json"_qs);
    // The clock never advances in this test, so a write seen here comes from the end of the loop
    // or of an object, not from the delay.
    SettingsUserDefaults defaults(quitting, FileCalls::system(), clock);
    defaults.set(u"theme"_qs, u"midnight"_qs);
    aboutToQuit();
    QCOMPARE(fileContents(quitting).value(u"theme"_qs).toString(), u"midnight"_qs);
    // After the loop's end a change is on disk when set returns, as no timer could fire any more.
    defaults.set(u"frame"_qs, QByteArray("geometry"));
    // The file shows how bytes are kept: an object with the key $data and the base64 text as its
    // value.
    QCOMPARE(fileContents(quitting).value(u"frame"_qs).toObject().value(u"$data"_qs).toString(),
             QString::fromLatin1(QByteArray("geometry").toBase64()));
    QCOMPARE(clock.pendingCount(), 0u);

    const QString closing = folder.filePath(u"closing.json"_qs);
    {
        SettingsUserDefaults first(closing, FileCalls::system(), clock);
        // Given no clock, yet on the same path. Locals go in reverse order, so second ends before
        // first, and the write comes with the end of first.
        SettingsUserDefaults second(closing);
        first.set(u"a"_qs, 1);
    }
    QCOMPARE(fileContents(closing).value(u"a"_qs).toInt(), 1);
    // No timer is left behind that would fire for objects that are gone.
    QCOMPARE(clock.pendingCount(), 0u);
}

void tst_UserDefaults::linkedFileStaysALinkAndItsTargetIsWritten_data()
{
    QTest::addColumn<QString>("linkTo"); // in the folder "dotfiles", beside the folder "config"
    QTest::addColumn<QString>("via"); // a link between, in "dotfiles"; none when empty
    QTest::addColumn<bool>("targetExists");
    // The @ stands for the temporary folder, whose path is not known when the rows are made; the
    // test puts it in.
    QTest::newRow("absolute") << u"@/dotfiles/settings.json"_qs << QString() << true;
    QTest::newRow("relative") << u"../dotfiles/settings.json"_qs << QString() << true;
    // between.json holds just "settings.json", which counts from dotfiles, the folder that link
    // lies in, and not from config.
    QTest::newRow("link to a link") << u"@/dotfiles/between.json"_qs << u"settings.json"_qs << true;
    // The link leads nowhere yet. The first write has to make the target, not put a file in the
    // link's place.
    QTest::newRow("target not made yet") << u"../dotfiles/settings.json"_qs << QString() << false;
}

// A settings file kept elsewhere through a link (dotfiles under version
// control) keeps receiving the changes: the link is never replaced by a file.
void tst_UserDefaults::linkedFileStaysALinkAndItsTargetIsWritten()
{
    QFETCH(QString, linkTo);
    QFETCH(QString, via);
    QFETCH(bool, targetExists);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(u"config"_qs) && QDir(root.path()).mkpath(u"dotfiles"_qs));
    const QString link = root.filePath(u"config/suite.json"_qs);
    const QString target = root.filePath(u"dotfiles/settings.json"_qs);
    if (targetExists)
        QVERIFY(writeFile(target, R"({"kept": true})"));
    if (!via.isEmpty())
        QVERIFY(QFile::link(via, root.filePath(u"dotfiles/between.json"_qs)));
    // The text is stored in the link as it is, so a relative one counts from config, where the
    // link lies, and not from the current folder.
    QVERIFY(QFile::link(QString(linkTo).replace(u'@', root.path()), link));

    VirtualClock clock;
    {
        SettingsUserDefaults defaults(link, FileCalls::system(), clock);
        // A target that does not exist is no damage: the read gives none and there is no notice.
        QCOMPARE(defaults.boolean(u"kept"_qs), targetExists ? std::optional(true) : std::nullopt);
        QCOMPARE(defaults.takeReadNotice(), std::nullopt);
        defaults.set(u"colorTheme"_qs, u"midnight"_qs);
        // The clock makes the write due, and flush waits for the file's thread to finish it.
        clock.advance(SettingsUserDefaults::writeDelay);
        defaults.flush();
    }
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(fileContents(target).value(u"colorTheme"_qs).toString(), u"midnight"_qs);
    // A setting that was in the target stays beside the new one; the target is not started afresh.
    QCOMPARE(fileContents(target).contains(u"kept"_qs), targetExists);
    // Nothing was left in either folder.
    QCOMPARE(QDir(root.filePath(u"config"_qs)).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{u"suite.json"_qs});
    QStringList expected{u"settings.json"_qs};
    // entryList sorts by name, so between.json comes before settings.json.
    if (!via.isEmpty())
        expected.prepend(u"between.json"_qs);
    // QDir::Hidden would show a leftover temporary file, and QDir::System a link that leads
    // nowhere.
    QCOMPARE(QDir(root.filePath(u"dotfiles"_qs)).entryList(QDir::Files | QDir::Hidden | QDir::System), expected);
}

void tst_UserDefaults::linkWhoseTargetCannotBeWrittenKeepsChangesInMemory_data()
{
    QTest::addColumn<QString>("linkTo"); // relative to the link's folder
    QTest::addColumn<int>("folderCheck"); // what the folder check answers; 0 asks the system
    QTest::addColumn<QString>("reason");
    // A temporary folder cannot be turned into a read-only file system, so here accessWrite gives
    // the answer. In the rows below the files themselves bring about the error.
    QTest::newRow("read-only folder") << u"../dotfiles/settings.json"_qs << -EROFS << u"Read-only file system"_qs;
    // The path runs through plain, which is a file, so the system answers with "Not a directory".
    QTest::newRow("a file where its folder must be") << u"../plain/settings.json"_qs << 0 << u"Not a directory"_qs;
    QTest::newRow("a folder where it must be") << u"../dotfiles"_qs << 0 << u"Is a directory"_qs;
    // The link names itself, so following it has no end, and the system gives up after its limit
    // of links.
    QTest::newRow("links in a loop") << u"suite.json"_qs << 0 << u"Too many levels of symbolic links"_qs;
}

// Where a write could only replace the link, nothing is written: the changes
// last for this run, and the launch says so once.
void tst_UserDefaults::linkWhoseTargetCannotBeWrittenKeepsChangesInMemory()
{
    QFETCH(QString, linkTo);
    QFETCH(int, folderCheck);
    QFETCH(QString, reason);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(u"config"_qs) && QDir(root.path()).mkpath(u"dotfiles"_qs));
    QVERIFY(writeFile(root.filePath(u"dotfiles/settings.json"_qs), R"({"kept": true})"));
    QVERIFY(writeFile(root.filePath(u"plain"_qs), "a file"));
    const QString link = root.filePath(u"config/suite.json"_qs);
    QVERIFY(QFile::link(linkTo, link));
    const QByteArray before = readFile(root.filePath(u"dotfiles/settings.json"_qs));

    CountedCalls files;
    // Has to be set before the store is made, as the notice is ready when the constructor returns.
    files.folderCheck = folderCheck;
    VirtualClock clock;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Settings link target can't be written"_qs));
    {
        SettingsUserDefaults defaults(link, files, clock);
        const std::optional<QString> notice = defaults.takeReadNotice();
        QVERIFY(notice);
        // The notice names the link as well as where it leads, since the trouble lies at the
        // target and the user knows the link.
        QVERIFY2(notice->startsWith(u"The settings file “"_qs + link + u"” is a link to “"_qs), qPrintable(*notice));
        QVERIFY2(notice->contains(reason) && notice->endsWith(u"not kept after Glimpsehold quits."_qs),
                 qPrintable(*notice));
        // Asked while defaults still lives; a second object on the path shares the notice that was
        // taken.
        QCOMPARE(SettingsUserDefaults(link).takeReadNotice(), std::nullopt); // said once
        defaults.set(u"colorTheme"_qs, u"midnight"_qs);
        QCOMPARE(defaults.string(u"colorTheme"_qs), u"midnight"_qs);
        // Both moments at which a waiting change would be written are played, the delay and the
        // quit, and the end of the block adds the third.
        clock.advance(SettingsUserDefaults::writeDelay);
        aboutToQuit();
    }
    // No temporary file was begun at any of them.
    QCOMPARE(files.opened.load(), 0);
    QVERIFY(QFileInfo(link).isSymLink());
    // symLinkTarget gives an absolute path, so the expected one is built from the link's folder
    // and linkTo. For the loop it is the link's own path.
    QCOMPARE(QFile::symLinkTarget(link), QDir::cleanPath(QFileInfo(link).path() + u'/' + linkTo));
    QCOMPARE(readFile(root.filePath(u"dotfiles/settings.json"_qs)), before);
    // AllEntries is needed because in one row the link leads to a folder, and QDir::Files would
    // leave it out.
    QCOMPARE(QDir(root.filePath(u"config"_qs)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                          | QDir::System),
             QStringList{u"suite.json"_qs});
}

// The damaged file is the link's target: it is set aside beside itself, and
// what could be read is written back where the link leads.
void tst_UserDefaults::damagedFileBehindALinkIsSetAsideBesideItsTarget()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(u"config"_qs) && QDir(root.path()).mkpath(u"dotfiles"_qs));
    const QString target = root.filePath(u"dotfiles/settings.json"_qs);
    QVERIFY(writeFile(target, R"({"a": 1, "b": NaN})"));
    const QString link = root.filePath(u"config/suite.json"_qs);
    // An absolute link from config into dotfiles, so that the two folders can be told apart
    // afterwards.
    QVERIFY(QFile::link(target, link));

    VirtualClock clock;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Damaged settings set aside as"_qs));
    SettingsUserDefaults defaults(link, FileCalls::system(), clock);
    QCOMPARE(defaults.integer(u"a"_qs), 1);
    QVERIFY(QFileInfo(link).isSymLink());
    // Written back by the constructor, with no flush and no change to the clock, and through the
    // link, which is still one.
    QCOMPARE(fileContents(target).toVariantMap(), (QVariantMap{{u"a"_qs, 1}}));
    // Name and folder come from the target: settings.damaged in dotfiles, not suite.damaged in
    // config.
    QCOMPARE(readFile(root.filePath(u"dotfiles/settings.damaged-2026-01-01T09-00-00Z.json"_qs)),
             QByteArray(R"({"a": 1, "b": NaN})"));
    // The link's own folder gained nothing, neither a copy set aside nor a temporary file.
    QCOMPARE(QDir(root.filePath(u"config"_qs)).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{u"suite.json"_qs});
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_UserDefaults)
#include "tst_userDefaults.moc"
