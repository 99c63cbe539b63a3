/*
 * Checks two repairs made to the words of a recognized line: parting a word where a wide blank gap
 * runs through it, and turning a lone round sign between two numbers into a zero. The first works
 * on glyph boxes and asks a callback whether a gap is blank; the second works on plain strings.
 * Both are driven by rows and share no state.
 */
#include "services/text/LineWords.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

namespace {

// A word of glyphs 8 pixels wide, 10 apart, from `left`; `gapAfter` widens
// the gap after the glyph at that index by `extra` pixels.
LineWords::Word word(const QString &text, int left, int gapAfter = -1, int extra = 0)
{
    // Glyphs 10 apart and 8 wide leave gaps of 2 pixels; with `gapAfter` 3 and `extra` 10, the gap
    // after the fourth glyph grows to 12.
    LineWords::Word glyphs;
    for (qsizetype index = 0; index < text.size(); ++index) {
        glyphs.append({text.mid(index, 1), QRect(left, 0, 8, 12)});
        left += 10 + (index == gapAfter ? extra : 0);
    }
    return glyphs;
}

} // namespace

// The rows vary one condition at a time, so a failing row points at the rule that broke.
class tst_LineWords : public QObject {
    Q_OBJECT
private slots:
    void partedWords_data();
    void partedWords();
    void withZerosBetweenNumbers_data();
    void withZerosBetweenNumbers();
};

void tst_LineWords::partedWords_data()
{
    QTest::addColumn<QList<LineWords::Word>>("words");
    QTest::addColumn<bool>("gapsBlank");
    QTest::addColumn<QStringList>("expected");
    // The S starts at 50, 12 pixels after the 0 that ends at 38. That is wider than a glyph of 8,
    // so the word parts there; "0.0" was a word of its own already.
    QTest::newRow("a column and the next one space away")
        << QList<LineWords::Word>{word(u"5120S"_qs, 0, 3, 10), word(u"0.0"_qs, 80)} << true
        << QStringList{u"5120"_qs, u"S"_qs, u"0.0"_qs};
    // Here the gap is 2 + 4 = 6 pixels, less than the 8 of a glyph.
    QTest::newRow("a gap narrower than a glyph") << QList<LineWords::Word>{word(u"5120S"_qs, 0, 3, 4)} << true
                                                 << QStringList{u"5120S"_qs};
    // The boxes are those of the first row; only the callback's answer keeps the word whole.
    QTest::newRow("a wide gap that is not blank") << QList<LineWords::Word>{word(u"5120S"_qs, 0, 3, 10)} << false
                                                  << QStringList{u"5120S"_qs};
    QTest::newRow("evenly spaced glyphs") << QList<LineWords::Word>{word(u"tidewatch"_qs, 0), word(u"up"_qs, 100)}
                                          << true << QStringList{u"tidewatch"_qs, u"up"_qs};
}

void tst_LineWords::partedWords()
{
    QFETCH(QList<LineWords::Word>, words);
    QFETCH(bool, gapsBlank);
    QFETCH(QStringList, expected);
    // The callback ignores the rectangle it is given and gives the row's answer for any gap, so no
    // image is needed.
    QCOMPARE(LineWords::partedWords(words, [gapsBlank](const QRect &) { return gapsBlank; }), expected);
}

void tst_LineWords::withZerosBetweenNumbers_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a letter O between numbers") << u"812 root 20 O 311204 0.0"_qs << u"812 root 20 0 311204 0.0"_qs;
    // A neighbour need not be digits alone: "1.5%" still counts as a number.
    QTest::newRow("© and @ between numbers") << u"20 © 945612 5 @ 1.5%"_qs << u"20 0 945612 5 0 1.5%"_qs;
    QTest::newRow("a letter beside a word") << u"Plan O 2"_qs << u"Plan O 2"_qs;
    // Both neighbours have to be there, so the last word of a line is left as it is.
    QTest::newRow("at the end of a line") << u"20 O"_qs << u"20 O"_qs;
    QTest::newRow("within a word") << u"20 Oslo 4"_qs << u"20 Oslo 4"_qs;
}

void tst_LineWords::withZerosBetweenNumbers()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    // The function takes and returns a list of words; splitting and joining at single spaces lets
    // the rows show whole lines.
    QCOMPARE(LineWords::withZerosBetweenNumbers(line.split(u' ')).join(u' '), expected);
}

GLIMPSEHOLD_TEST_APPLESS_MAIN(tst_LineWords)
#include "tst_linewords.moc"
