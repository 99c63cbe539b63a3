#include "persistence/LibraryCoding.h"
#include "persistence/LibraryCodingError.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// The root object of a one-member document {"v": <json>}.
template <typename T>
T readMember(const QByteArray &json)
{
    const JsonTree tree = LibraryCoding::decode("{\"v\": " + json + "}");
    return tree.root().to<JsonObject>("root").required<T>("v");
}

QString codingFailure(const std::function<void()> &read)
{
    try {
        read();
    } catch (const LibraryCodingError &error) {
        return error.message();
    }
    return {};
}

} // namespace

class tst_LibraryCoding : public QObject {
    Q_OBJECT
private slots:
    void writesTheSortedPrettyForm();
    void stringsRoundTrip_data();
    void stringsRoundTrip();
    void rejectsMalformedText_data();
    void rejectsMalformedText();
    void acceptsWhatTheGrammarAllows();
    void integers_data();
    void integers();
    void dates_data();
    void dates();
    void writesDatesCutToTheSecond();
    void refusesDatesItCouldNotReadBack();
    void uuids_data();
    void uuids();
    void base64_data();
    void base64();
    void repeatedStringsShareOneCopy();
    void nullCountsAsMissingAndTheLastDuplicateWins();
    void errorsNameTheMember();
};

void tst_LibraryCoding::writesTheSortedPrettyForm()
{
    JsonWriter out = LibraryCoding::encoder();
    out.beginObject();
    out.key("a/b");
    out.beginArray();
    out.integer(-7);
    out.boolean(true);
    out.beginObject();
    out.endObject();
    out.beginArray();
    out.endArray();
    out.endArray();
    out.key("date");
    out.date(utc(2026, 12, 15, 5, 29, 6, 999));
    out.key("id");
    out.uuid(QUuid(u"{6f1c2a7e-0b3d-4c5e-9f10-a1b2c3d4e5f6}"_qs));
    out.key("nested");
    out.beginObject();
    out.key("bytes");
    out.bytes(QByteArray("\xff\xfe\xfd", 3));
    out.key("path");
    out.string(u"/Users/ana/Ü \"x\"\n"_qs);
    out.endObject();
    out.endObject();
    // Two-space indentation, "key": value, slashes escaped, no final newline.
    const QByteArray expected = "{\n"
                                "  \"a\\/b\": [\n"
                                "    -7,\n"
                                "    true,\n"
                                "    {},\n"
                                "    []\n"
                                "  ],\n"
                                "  \"date\": \"2026-12-15T05:29:06Z\",\n"
                                "  \"id\": \"6F1C2A7E-0B3D-4C5E-9F10-A1B2C3D4E5F6\",\n"
                                "  \"nested\": {\n"
                                "    \"bytes\": \"\\/\\/79\",\n"
                                "    \"path\": \"\\/Users\\/ana\\/\xc3\x9c \\\"x\\\"\\n\"\n"
                                "  }\n"
                                "}";
    QCOMPARE(out.take(), expected);
}

void tst_LibraryCoding::stringsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("empty") << QString() << QByteArray("\"\"");
    QTest::newRow("controls") << u"\t\b\f\r\x01\x1f"_qs << QByteArray(R"("\t\b\f\r\u0001\u001f")");
    QTest::newRow("two-byte") << u"é"_qs << QByteArray("\"\xc3\xa9\"");
    QTest::newRow("three-byte") << u"“x”"_qs << QByteArray("\"\xe2\x80\x9cx\xe2\x80\x9d\"");
    QTest::newRow("astral") << u"😀"_qs << QByteArray("\"\xf0\x9f\x98\x80\"");
    QTest::newRow("nul") << QString(QChar(0)) << QByteArray(R"("\u0000")");
    // a leading byte-order mark is text like any other
    QTest::newRow("leading U+FEFF") << u"\uFEFFReport"_qs << QByteArray("\"\xef\xbb\xbfReport\"");
    QTest::newRow("only U+FEFF") << u"\uFEFF"_qs << QByteArray("\"\xef\xbb\xbf\"");
    // no UTF-8 form: kept as an escape so nothing is lost
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray(R"("\ud800")");
    // long enough for the block-wise copy, with a stop at every kind of character
    QTest::newRow("long and mixed")
        << u"abcdefghij/klmnopqrstuvwxyz\"0123456789é\\ABCDEFGH\nIJK“quoted” and a long plain tail of text"_qs
        << QByteArray("\"abcdefghij\\/klmnopqrstuvwxyz\\\"0123456789\xc3\xa9\\\\ABCDEFGH\\nIJK\xe2\x80\x9cquoted"
                      "\xe2\x80\x9d and a long plain tail of text\"");
}

void tst_LibraryCoding::stringsRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    JsonWriter out = LibraryCoding::encoder();
    out.string(text);
    QCOMPARE(out.take(), written);
    QCOMPARE(LibraryCoding::decode(written).root().to<QString>("v"), text);
    QCOMPARE(readMember<RepeatedString>(written).text, text);
}

void tst_LibraryCoding::rejectsMalformedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only space") << QByteArray(" \n");
    QTest::newRow("trailing comma") << QByteArray("[1,]");
    QTest::newRow("missing comma") << QByteArray("{\"a\": 1 \"b\": 2}");
    QTest::newRow("unquoted key") << QByteArray("{a: 1}");
    QTest::newRow("single quotes") << QByteArray("['a']");
    QTest::newRow("comment") << QByteArray("[1] // x");
    QTest::newRow("two values") << QByteArray("{} {}");
    QTest::newRow("leading zero") << QByteArray("[01]");
    QTest::newRow("bare fraction") << QByteArray("[.5]");
    QTest::newRow("empty exponent") << QByteArray("[1e]");
    QTest::newRow("plus sign") << QByteArray("[+1]");
    QTest::newRow("NaN") << QByteArray("[NaN]");
    QTest::newRow("truncated literal") << QByteArray("[tru]");
    QTest::newRow("unterminated string") << QByteArray("[\"abc");
    QTest::newRow("raw newline in string") << QByteArray("[\"a\nb\"]");
    QTest::newRow("unknown escape") << QByteArray(R"(["\x41"])");
    QTest::newRow("short unicode escape") << QByteArray(R"(["\u12"])");
    QTest::newRow("invalid UTF-8") << QByteArray("[\"\xff\"]");
    QTest::newRow("overlong UTF-8") << QByteArray("[\"\xc0\xaf\"]");
    QTest::newRow("UTF-8 surrogate") << QByteArray("[\"\xed\xa0\x80\"]");
    QTest::newRow("beyond U+10FFFF") << QByteArray("[\"\xf4\x90\x80\x80\"]");
    QTest::newRow("truncated sequence") << QByteArray("[\"\xe2\x80");
    QTest::newRow("nul byte outside") << QByteArray("[1]\0", 4);
    QTest::newRow("too deep") << QByteArray(JsonTree::maxDepth + 1, '[') + QByteArray(JsonTree::maxDepth + 1, ']');
    QTest::newRow("unclosed") << QByteArray(100000, '[');
}

void tst_LibraryCoding::rejectsMalformedText()
{
    QFETCH(QByteArray, text);
    QVERIFY(!codingFailure([&] { (void)LibraryCoding::decode(text); }).isEmpty());
}

void tst_LibraryCoding::acceptsWhatTheGrammarAllows()
{
    const JsonTree tree = LibraryCoding::decode(
        "\xef\xbb\xbf \t\r\n{\"a\\/b\" : [ \"x\\/y\\u00e9\\ud83d\\ude00\", -0.5e+3, null, false ] }");
    const JsonArray array = tree.root().to<JsonObject>("root").required<JsonArray>("a/b");
    QCOMPARE(array.size(), 4);
    auto element = array.begin();
    QCOMPARE((*element).to<QString>("0"), u"x/yé😀"_qs);
    QCOMPARE((*++element).type(), JsonValue::Type::number);
    QCOMPARE((*++element).type(), JsonValue::Type::null);
    QCOMPARE((*++element).to<bool>("3"), false);
    QVERIFY(++element == array.end());
    QCOMPARE(LibraryCoding::decode(QByteArray(JsonTree::maxDepth, '[') + QByteArray(JsonTree::maxDepth, ']'))
                 .root().type(),
             JsonValue::Type::array);
}

void tst_LibraryCoding::integers_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("isWhole");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << QByteArray("42") << true << qint64(42);
    QTest::newRow("negative zero") << QByteArray("-0") << true << qint64(0);
    QTest::newRow("zero fraction") << QByteArray("3.000") << true << qint64(3);
    QTest::newRow("exponent") << QByteArray("25e2") << true << qint64(2500);
    QTest::newRow("fraction and exponent") << QByteArray("0.0125E4") << true << qint64(125);
    QTest::newRow("largest") << QByteArray("9223372036854775807") << true << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << QByteArray("-9223372036854775808") << true << std::numeric_limits<qint64>::min();
    QTest::newRow("one past largest") << QByteArray("9223372036854775808") << false << qint64(0);
    QTest::newRow("one past smallest") << QByteArray("-9223372036854775809") << false << qint64(0);
    QTest::newRow("half") << QByteArray("1.5") << false << qint64(0);
    QTest::newRow("tiny fraction") << QByteArray("1.0000000000000000000000000001") << false << qint64(0);
    QTest::newRow("huge exponent") << QByteArray("1e400") << false << qint64(0);
    QTest::newRow("negative exponent") << QByteArray("100e-3") << false << qint64(0);
    QTest::newRow("text") << QByteArray("\"3\"") << false << qint64(0);
    QTest::newRow("boolean") << QByteArray("true") << false << qint64(0);
}

void tst_LibraryCoding::integers()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, isWhole);
    QFETCH(qint64, value);
    if (isWhole)
        QCOMPARE(readMember<qint64>(json), value);
    else
        QVERIFY(!codingFailure([&] { (void)readMember<qint64>(json); }).isEmpty());
}

void tst_LibraryCoding::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("date"); // invalid when refused
    QTest::newRow("UTC") << u"2026-12-15T05:29:06Z"_qs << utc(2026, 12, 15, 5, 29, 6);
    QTest::newRow("offset") << u"2026-12-15T07:29:06+02:00"_qs << utc(2026, 12, 15, 5, 29, 6);
    QTest::newRow("negative offset") << u"2026-12-14T23:59:06-05:30"_qs << utc(2026, 12, 15, 5, 29, 6);
    QTest::newRow("leap day") << u"2024-02-29T00:00:00Z"_qs << utc(2024, 2, 29, 0, 0, 0);
    QTest::newRow("before 1970") << u"1969-07-20T20:17:40Z"_qs << utc(1969, 7, 20, 20, 17, 40);
    QTest::newRow("first year") << u"0001-01-01T00:00:00Z"_qs << utc(1, 1, 1, 0, 0, 0);
    // refused
    QTest::newRow("fraction") << u"2026-12-15T05:29:06.5Z"_qs << QDateTime();
    QTest::newRow("no zone") << u"2026-12-15T05:29:06"_qs << QDateTime();
    QTest::newRow("date only") << u"2026-12-15"_qs << QDateTime();
    QTest::newRow("space separator") << u"2026-12-15 05:29:06Z"_qs << QDateTime();
    QTest::newRow("lower-case z") << u"2026-12-15T05:29:06z"_qs << QDateTime();
    QTest::newRow("compact offset") << u"2026-12-15T05:29:06+0200"_qs << QDateTime();
    QTest::newRow("no leap day") << u"2026-02-29T00:00:00Z"_qs << QDateTime();
    QTest::newRow("hour 24") << u"2026-12-15T24:00:00Z"_qs << QDateTime();
    QTest::newRow("leap second") << u"2016-12-31T23:59:60Z"_qs << QDateTime();
    QTest::newRow("year 0") << u"0000-06-01T00:00:00Z"_qs << QDateTime();
    QTest::newRow("before year 1 in UTC") << u"0001-01-01T00:30:00+01:00"_qs << QDateTime();
    QTest::newRow("Arabic-Indic digits") << u"٢٠٢٦-12-15T05:29:06Z"_qs << QDateTime();
    QTest::newRow("number") << u"1765776546"_qs << QDateTime();
}

void tst_LibraryCoding::dates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, date);
    const QByteArray json = '"' + text.toUtf8() + '"';
    if (date.isValid())
        QCOMPARE(readMember<QDateTime>(json), date);
    else
        QVERIFY(!codingFailure([&] { (void)readMember<QDateTime>(json); }).isEmpty());
}

void tst_LibraryCoding::writesDatesCutToTheSecond()
{
    QCOMPARE(LibraryCoding::dateText(utc(2026, 3, 2, 14, 5, 9, 999)), QByteArray("2026-03-02T14:05:09Z"));
    // towards the past before 1970 too
    QCOMPARE(LibraryCoding::dateText(utc(1969, 12, 31, 23, 59, 59, 500)), QByteArray("1969-12-31T23:59:59Z"));
    QCOMPARE(LibraryCoding::dateText(QDateTime(QDate(2026, 3, 2), QTime(16, 5, 9), Qt::OffsetFromUTC, 7200)),
             QByteArray("2026-03-02T14:05:09Z"));
    QCOMPARE(LibraryCoding::dateText(utc(9999, 12, 31, 23, 59, 59)), QByteArray("9999-12-31T23:59:59Z"));
}

void tst_LibraryCoding::refusesDatesItCouldNotReadBack()
{
    for (const QDateTime &date : {QDateTime(), utc(10000, 1, 1, 0, 0, 0), utc(-5, 1, 1, 0, 0, 0)}) {
        JsonWriter out = LibraryCoding::encoder();
        out.beginObject();
        out.key("savedAt");
        const QString failure = codingFailure([&] { out.date(date); });
        QVERIFY2(failure.startsWith(u"“savedAt” "_qs), qPrintable(failure));
    }
}

void tst_LibraryCoding::uuids_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isUuid");
    QTest::newRow("upper case") << u"6F1C2A7E-0B3D-4C5E-9F10-A1B2C3D4E5F6"_qs << true;
    QTest::newRow("lower case") << u"6f1c2a7e-0b3d-4c5e-9f10-a1b2c3d4e5f6"_qs << true;
    QTest::newRow("braces") << u"{6F1C2A7E-0B3D-4C5E-9F10-A1B2C3D4E5F6}"_qs << false;
    QTest::newRow("no hyphens") << u"6F1C2A7E0B3D4C5E9F10A1B2C3D4E5F6"_qs << false;
    QTest::newRow("moved hyphen") << u"6F1C2A7E0-B3D-4C5E-9F10-A1B2C3D4E5F6"_qs << false;
    QTest::newRow("not hex") << u"6F1C2A7E-0B3D-4C5E-9F10-A1B2C3D4E5FG"_qs << false;
    QTest::newRow("short") << u"6F1C2A7E-0B3D-4C5E-9F10-A1B2C3D4E5F"_qs << false;
}

void tst_LibraryCoding::uuids()
{
    QFETCH(QString, text);
    QFETCH(bool, isUuid);
    const QByteArray json = '"' + text.toUtf8() + '"';
    if (isUuid)
        QCOMPARE(readMember<QUuid>(json), QUuid(u"{6f1c2a7e-0b3d-4c5e-9f10-a1b2c3d4e5f6}"_qs));
    else
        QVERIFY(!codingFailure([&] { (void)readMember<QUuid>(json); }).isEmpty());
}

void tst_LibraryCoding::base64_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("isValid");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray("\"\"") << true << QByteArray();
    QTest::newRow("escaped slashes") << QByteArray(R"("\/\/79")") << true << QByteArray("\xff\xfe\xfd", 3);
    QTest::newRow("plain slashes") << QByteArray(R"("//79")") << true << QByteArray("\xff\xfe\xfd", 3);
    QTest::newRow("one padding") << QByteArray(R"("YWI=")") << true << QByteArray("ab");
    QTest::newRow("two padding") << QByteArray(R"("YQ==")") << true << QByteArray("a");
    QTest::newRow("no padding") << QByteArray(R"("YQ")") << false << QByteArray();
    QTest::newRow("padding inside") << QByteArray(R"("YQ==YQ==")") << false << QByteArray();
    QTest::newRow("three padding") << QByteArray(R"("Y===")") << false << QByteArray();
    QTest::newRow("URL alphabet") << QByteArray(R"("__79")") << false << QByteArray();
    QTest::newRow("line break") << QByteArray(R"("YWJj\nYWJj")") << false << QByteArray();
}

void tst_LibraryCoding::base64()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, isValid);
    QFETCH(QByteArray, bytes);
    if (isValid)
        QCOMPARE(readMember<QByteArray>(json), bytes);
    else
        QVERIFY(!codingFailure([&] { (void)readMember<QByteArray>(json); }).isEmpty());
}

void tst_LibraryCoding::repeatedStringsShareOneCopy()
{
    const JsonTree tree = LibraryCoding::decode(R"({"a": "\/Shots", "b": "\/Shots", "c": "/Shots", "n": 1})");
    const JsonObject root = tree.root().to<JsonObject>("root");
    const QString a = root.required<RepeatedString>("a").text;
    QCOMPARE(a, u"/Shots"_qs);
    QCOMPARE(root.required<RepeatedString>("b").text.constData(), a.constData());
    QCOMPARE(root.required<RepeatedString>("c").text, a);
    QCOMPARE(codingFailure([&] { (void)root.required<RepeatedString>("n"); }), u"“n” is not a string."_qs);
}

void tst_LibraryCoding::nullCountsAsMissingAndTheLastDuplicateWins()
{
    const JsonTree tree = LibraryCoding::decode(R"({"gone": null, "twice": 1, "tw\u0069ce": 2})");
    const JsonObject object = tree.root().to<JsonObject>("root");
    QCOMPARE(object.member<qint64>("gone"), std::nullopt);
    QCOMPARE(object.member<qint64>("absent"), std::nullopt);
    QCOMPARE(object.required<qint64>("twice"), 2);
    QCOMPARE(codingFailure([&] { (void)object.required<qint64>("gone"); }), u"“gone” is missing."_qs);
}

void tst_LibraryCoding::errorsNameTheMember()
{
    QCOMPARE(codingFailure([] { (void)readMember<QString>("12"); }), u"“v” is not a string."_qs);
    QCOMPARE(codingFailure([] { (void)readMember<qint64>("1.5"); }), u"“v” is not a whole number of 64 bits."_qs);
    QCOMPARE(codingFailure([] { (void)readMember<JsonObject>("[]"); }), u"“v” is not an object."_qs);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_LibraryCoding)
#include "tst_librarycoding.moc"
