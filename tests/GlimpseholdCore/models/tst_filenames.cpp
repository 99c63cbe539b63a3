/*
 * Checks how a typed name becomes a file name, how such a name is recognised again, and how
 * default names and folder paths are shown. Each test body is driven by the table of the same name
 * with _data added. The groups lean on one another: names built by filename() are fed to
 * filenameMatchesStem(), and default names must pass validatedStem() unchanged. A change to one
 * naming rule can therefore fail tests of another.
 */
#include "models/DefaultNames.h"
#include "models/FilenameRules.h"
#include "models/GlimpseholdError.h"
#include "models/PathNames.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

class tst_Filenames : public QObject {
    Q_OBJECT
private slots:
    void validatedStem_data();
    void validatedStem();
    void filename_data();
    void filename();
    void filenameMatchesStem_data();
    void filenameMatchesStem();
    void defaultName_data();
    void defaultName();
    void homeIsAbbreviatedAtAComponent_data();
    void homeIsAbbreviatedAtAComponent();
    void parentFolder_data();
    void parentFolder();
};

// In each row either the stem or the reason is empty, and the test body relies on that to know
// whether the name should be accepted.
void tst_Filenames::validatedStem_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stem");     // empty when refused
    QTest::addColumn<QString>("reason");   // the sentence under the field; empty when accepted

    const QString enterAName = u"Enter a name."_qs;
    const QString period = u"Names can’t start with a period; the file would be hidden."_qs;
    const QString separator = u"Names can’t contain “/” or “:”."_qs;
    const QString control = u"Names can’t contain control characters."_qs;
    const QString tooLong = u"That name is too long."_qs;

    // cleaned up, then accepted: white space at the ends, any typed extension
    QTest::newRow("spaces around") << u"  Holiday  "_qs << u"Holiday"_qs << QString();
    // White space at the ends is removed before control characters are looked for, so the outer
    // line break and tab are harmless here, while a tab between letters is refused further down.
    QTest::newRow("line breaks, no-break and em spaces")
        << u"\n\u00A0Holiday\u2003\t"_qs << u"Holiday"_qs << QString();
    // The space must go first: with it in place the text doesn't end in the extension, and ".PnG"
    // would stay in the stem.
    QTest::newRow("mixed-case extension, space after") << u"Holiday.PnG "_qs << u"Holiday"_qs << QString();
    QTest::newRow("extension twice") << u"Report.png.png"_qs << u"Report"_qs << QString();
    // Dropping the extension leaves "Report " with a space at the end, so trimming is needed after
    // that step too.
    QTest::newRow("space before extension") << u"Report .png"_qs << u"Report"_qs << QString();
    // Only the PNG extension is dropped. As filename() appends ".png", this stem would be saved as
    // "Report.jpg.png".
    QTest::newRow("other extension kept") << u"Report.jpg"_qs << u"Report.jpg"_qs << QString();
    QTest::newRow("png without dot kept") << u"Reportpng"_qs << u"Reportpng"_qs << QString();
    QTest::newRow("inner spaces kept") << u"Q3  report"_qs << u"Q3  report"_qs << QString();

    // nothing left
    QTest::newRow("only spaces") << u"   "_qs << QString() << enterAName;
    // The extension is dropped before the leading period is judged; otherwise this row would give
    // the hidden-file reason.
    QTest::newRow("only the extension") << u".png"_qs << QString() << enterAName;
    QTest::newRow("extension twice, nothing else") << u".png.png"_qs << QString() << enterAName;

    // periods: the stem is quoted for "." and ".."; any other leading period hides the file
    QTest::newRow("one period") << u"."_qs << QString() << u"“.” can’t be used as a name."_qs;
    // Trimming comes before the comparison, and the message quotes the trimmed stem rather than
    // the typed text.
    QTest::newRow("two periods") << u" .. "_qs << QString() << u"“..” can’t be used as a name."_qs;
    QTest::newRow("three periods") << u"..."_qs << QString() << period;
    QTest::newRow("hidden name") << u".config"_qs << QString() << period;
    // This name breaks both the period and the separator rule, but one reason is reported, so the
    // order of the checks is part of the result.
    QTest::newRow("period rule comes first") << u".a/b"_qs << QString() << period;

    // characters a file name can't hold
    QTest::newRow("slash") << u"a/b"_qs << QString() << separator;
    QTest::newRow("colon") << u"a:b"_qs << QString() << separator;
    QTest::newRow("tab inside") << u"a\tb"_qs << QString() << control;
    QTest::newRow("line break inside") << u"a\nb"_qs << QString() << control;
    QTest::newRow("delete") << u"a\u007Fb"_qs << QString() << control;
    QTest::newRow("C1 control") << u"a\u0085b"_qs << QString() << control;
    // U+200D is invisible but belongs to the format category, not the control category, and is
    // kept because joined emoji and some scripts need it.
    QTest::newRow("format character allowed") << u"a\u200Db"_qs << u"a\u200Db"_qs << QString();

    // the length limit counts UTF-8 bytes, on both sides of 230
    QTest::newRow("230 ASCII bytes") << QString(230, u'a') << QString(230, u'a') << QString();
    QTest::newRow("231 ASCII bytes") << QString(231, u'a') << QString() << tooLong;
    // 77 × 3 = 231 bytes is one too many although there are just 77 characters; 76 × 3 = 228 fits.
    QTest::newRow("77 three-byte characters") << QString(77, u'€') << QString() << tooLong;
    QTest::newRow("76 three-byte characters") << QString(76, u'€') << QString(76, u'€') << QString();
    // Each camera takes two UTF-16 units, so a single QChar can't hold it and the string is built
    // with repeated(). 57 × 4 = 228 bytes fits and 58 × 4 = 232 doesn't, while QString::size()
    // would report 114 and 116.
    QTest::newRow("57 four-byte characters") << u"📷"_qs.repeated(57) << u"📷"_qs.repeated(57) << QString();
    QTest::newRow("58 four-byte characters") << u"📷"_qs.repeated(58) << QString() << tooLong;
    // 234 bytes are typed, but the limit applies to the 230 left once ".png" is gone.
    QTest::newRow("length after the extension is dropped")
        << QString(230, u'a') + u".png"_qs << QString(230, u'a') << QString();
}

void tst_Filenames::validatedStem()
{
    QFETCH(QString, typed);
    QFETCH(QString, stem);
    QFETCH(QString, reason);
    // Both outcomes are checked in one body. If a name that should pass is refused, the catch
    // block fails on comparing the message with an empty reason; if a name that should be refused
    // comes back as a stem, the comparison with the empty stem fails.
    try {
        QCOMPARE(FilenameRules::validatedStem(typed), stem);
        // Reached in a refused row only if validatedStem() returned an empty string instead of
        // throwing, which the comparison above would let through.
        QVERIFY2(reason.isEmpty(), "accepted a name the rules refuse");
    } catch (const GlimpseholdError &error) {
        QCOMPARE(error.kind(), GlimpseholdError::Kind::invalidFilename);
        QCOMPARE(error.message(), reason);
    }
    // the reason shown while typing is the one a save would give
    QCOMPARE(FilenameRules::problemWith(typed), reason.isEmpty() ? std::nullopt : std::optional(reason));
}

void tst_Filenames::filename_data()
{
    QTest::addColumn<qint64>("attempt");
    QTest::addColumn<QString>("name");
    // Qt Test insists that a streamed value has exactly the column's type, and a bare 0 would be
    // an int, hence the casts.
    QTest::newRow("0") << qint64(0) << u"x.png"_qs;
    QTest::newRow("negative") << qint64(-3) << u"x.png"_qs;
    QTest::newRow("1") << qint64(1) << u"x.png"_qs;
    // Numbering starts at 2: attempts of 1 or less give the plain name, so the first file carries
    // no number.
    QTest::newRow("2") << qint64(2) << u"x (2).png"_qs;
    QTest::newRow("10000") << qint64(10000) << u"x (10000).png"_qs;
}

void tst_Filenames::filename()
{
    QFETCH(qint64, attempt);
    QFETCH(QString, name);
    QCOMPARE(FilenameRules::filename(u"x"_qs, attempt), name);
    // The two functions must change together, or a name just produced would no longer be
    // recognised as belonging to its stem.
    QVERIFY(FilenameRules::filenameMatchesStem(name, u"x"_qs));
}

void tst_Filenames::filenameMatchesStem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<bool>("matches");
    QTest::newRow("plain") << u"x.png"_qs << u"x"_qs << true;
    QTest::newRow("numbered") << u"x (2).png"_qs << u"x"_qs << true;
    // The number is read by value, so 0002 counts as 2. More names match than filename() would
    // ever write.
    QTest::newRow("leading zeros") << u"x (0002).png"_qs << u"x"_qs << true;
    QTest::newRow("plus sign") << u"x (+3).png"_qs << u"x"_qs << true;
    // The same file name also matches the stem "x" in the row "numbered", so a match doesn't
    // identify a single stem.
    QTest::newRow("stem with parentheses") << u"x (2).png"_qs << u"x (2)"_qs << true;
    // The stem is compared literally. Used unescaped as a regular expression, "a+b*" would not
    // match its own text.
    QTest::newRow("stem with pattern characters") << u"a+b* (3).png"_qs << u"a+b*"_qs << true;
    // no name carries 1 or less
    QTest::newRow("one") << u"x (1).png"_qs << u"x"_qs << false;
    QTest::newRow("zero") << u"x (0).png"_qs << u"x"_qs << false;
    QTest::newRow("negative") << u"x (-2).png"_qs << u"x"_qs << false;
    // only a plain decimal number
    QTest::newRow("empty number") << u"x ().png"_qs << u"x"_qs << false;
    QTest::newRow("letter") << u"x (a).png"_qs << u"x"_qs << false;
    QTest::newRow("space before number") << u"x ( 2).png"_qs << u"x"_qs << false;
    QTest::newRow("space after number") << u"x (2 ).png"_qs << u"x"_qs << false;
    QTest::newRow("sign alone") << u"x (+).png"_qs << u"x"_qs << false;
    // This is a digit in Unicode terms, so a test such as QChar::isDigit() would accept it; only
    // ASCII digits count.
    QTest::newRow("Arabic-Indic digit") << u"x (٢).png"_qs << u"x"_qs << false;
    // Twenty nines exceed even an unsigned 64-bit number. The name is refused, not wrapped or
    // clamped to some other value.
    QTest::newRow("beyond 64 bits") << u"x (99999999999999999999).png"_qs << u"x"_qs << false;
    // case counts, and the stem must be the whole rest
    QTest::newRow("stem case") << u"X.png"_qs << u"x"_qs << false;
    // Case matters here, unlike in validatedStem(), which drops a typed ".PnG".
    QTest::newRow("extension case") << u"x.PNG"_qs << u"x"_qs << false;
    QTest::newRow("numbered, extension case") << u"x (2).PNG"_qs << u"x"_qs << false;
    QTest::newRow("longer stem") << u"xy.png"_qs << u"x"_qs << false;
    QTest::newRow("other stem numbered") << u"y (2).png"_qs << u"x"_qs << false;
    QTest::newRow("no space") << u"x(2).png"_qs << u"x"_qs << false;
}

void tst_Filenames::filenameMatchesStem()
{
    QFETCH(QString, name);
    QFETCH(QString, stem);
    QFETCH(bool, matches);
    QCOMPARE(FilenameRules::filenameMatchesStem(name, stem), matches);
}

void tst_Filenames::defaultName_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QTimeZone>("zone");
    QTest::addColumn<QString>("name");
    // Zones given as fixed offsets in seconds keep the rows independent of the machine's own zone
    // and of daylight saving.
    const QTimeZone utc(0);
    const QTimeZone plusOne(3600);
    // The time is written with periods because validatedStem() refuses a colon. Single digits are
    // padded, so 9:05:02 becomes 09.05.02.
    QTest::newRow("morning, padded") << QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2), utc) << utc
                                     << u"Screenshot 2024-03-07 at 09.05.02"_qs;
    QTest::newRow("midnight") << QDateTime(QDate(2025, 1, 1), QTime(0, 0), utc) << utc
                              << u"Screenshot 2025-01-01 at 00.00.00"_qs;
    // the parts are read in the given zone, not the moment's own
    QTest::newRow("converted into the zone") << QDateTime(QDate(2024, 3, 7), QTime(8, 5, 2), utc) << plusOne
                                             << u"Screenshot 2024-03-07 at 09.05.02"_qs;
    // 23:30 plus one hour is 00:30 the next day, so day, month and year all have to come from the
    // converted moment.
    QTest::newRow("across new year") << QDateTime(QDate(2024, 12, 31), QTime(23, 30), utc) << plusOne
                                     << u"Screenshot 2025-01-01 at 00.30.00"_qs;
    // An invalid QDateTime still gives a complete name, with zeros in place of the parts.
    QTest::newRow("unknown moment") << QDateTime() << utc << u"Screenshot 0000-00-00 at 00.00.00"_qs;
}

void tst_Filenames::defaultName()
{
    QFETCH(QDateTime, at);
    QFETCH(QTimeZone, zone);
    QFETCH(QString, name);
    QCOMPARE(DefaultNames::screenshot(at, zone), name);
    // a default name is always a name a file can be saved under
    QCOMPARE(FilenameRules::validatedStem(name), name);
}

void tst_Filenames::homeIsAbbreviatedAtAComponent_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("shown");
    QTest::newRow("inside") << u"/home/ana/Shots/2026"_qs << u"/home/ana"_qs << u"~/Shots/2026"_qs;
    QTest::newRow("home itself") << u"/home/ana"_qs << u"/home/ana"_qs << u"~"_qs;
    QTest::newRow("home given with a slash") << u"/home/ana/Shots"_qs << u"/home/ana/"_qs << u"~/Shots"_qs;
    // Home is a textual prefix of this path, but no slash follows it. Replacing the prefix alone
    // would show "~bel/Shots".
    QTest::newRow("a longer name beside home") << u"/home/anabel/Shots"_qs << u"/home/ana"_qs
                                               << u"/home/anabel/Shots"_qs;
    QTest::newRow("outside") << u"/media/usb/Shots"_qs << u"/home/ana"_qs << u"/media/usb/Shots"_qs;
    // Every absolute path lies under the root, so abbreviating it would put "~" in front of them
    // all; it is left alone.
    QTest::newRow("root as home") << u"/srv/Shots"_qs << u"/"_qs << u"/srv/Shots"_qs;
}

void tst_Filenames::homeIsAbbreviatedAtAComponent()
{
    QFETCH(QString, path);
    QFETCH(QString, home);
    QFETCH(QString, shown);
    QCOMPARE(PathNames::abbreviatingHome(path, home), shown);
}

void tst_Filenames::parentFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("a saved file") << u"/home/ana/Shots/Report.png"_qs << u"/home/ana/Shots"_qs;
    // The parent of a file in the root is "/" and not the empty text before its slash.
    QTest::newRow("in the root") << u"/Report.png"_qs << u"/"_qs;
    QTest::newRow("dots resolved") << u"/home/ana/Old/../Shots/./Report.png"_qs << u"/home/ana/Shots"_qs;
    // The closing slash doesn't make the path its own parent: the folder is treated as the last
    // component, and the one above it is returned.
    QTest::newRow("a folder with a slash") << u"/home/ana/Shots/"_qs << u"/home/ana"_qs;
}

void tst_Filenames::parentFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(PathNames::parentFolder(path), folder);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_Filenames)
#include "tst_filenames.moc"
