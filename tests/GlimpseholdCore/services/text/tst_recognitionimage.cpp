/*
 * Checks the steps that ready a screenshot for text recognition and the decisions made around
 * them. An image becomes grey over white, then has its backgrounds turned white; line heights
 * measured on that result choose the scale for layout and reading, and scaledGrey() resizes to it.
 * Further tests cover clearing filled shapes and dotted zeros, and choosing which pictures are
 * worth reading again. Most images are drawn from rectangles with known tones, so expected pixels
 * can be worked out by hand; only the comparison with the engine's layout loads files.
 */
#include "services/text/RecognitionImage.h"

#include "TestMain.h"

#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace glimpsehold;

namespace {

// Builds a one-row image from raw pixel values. Greyscale takes the red channel as its tone, so
// qRgb(200, 0, 0) means grey 200; the other formats must have 32 bits a pixel, and a premultiplied
// one needs its colours premultiplied already.
QImage row(QImage::Format format, const QList<QRgb> &pixels)
{
    QImage image(int(pixels.size()), 1, format);
    for (int x = 0; x < pixels.size(); ++x) {
        if (format == QImage::Format_Grayscale8)
            image.scanLine(0)[x] = uchar(qRed(pixels[x]));
        else
            reinterpret_cast<QRgb *>(image.scanLine(0))[x] = pixels[x];
    }
    return image;
}

// Reads one byte a pixel from the first row, which is right for 8-bit images only; callers check
// the format first.
QList<int> greys(const QImage &image)
{
    QList<int> values;
    for (int x = 0; x < image.width(); ++x)
        values.append(image.constScanLine(0)[x]);
    return values;
}

const QRgb white = qRgb(255, 255, 255);

} // namespace

// Each test with a _data slot runs once for every row there. QFETCH needs the exact type its
// column was declared with.
class tst_RecognitionImage : public QObject {
    Q_OBJECT
private slots:
    void greyOnWhite_data();
    void greyOnWhite();
    void nullStaysNull();
    void textOnWhite_data();
    void textOnWhite();
    void textOnWhiteJudgesRegions_data();
    void textOnWhiteJudgesRegions();
    void textOnWhiteReadsAButtonOnThePage();
    void openFilledShapes_data();
    void openFilledShapes();
    void clearDotsInZeros_data();
    void clearDotsInZeros();
    void readingScale_data();
    void readingScale();
    void surveyScale();
    void picturesToReread_data();
    void picturesToReread();
    void holdsLinesOfText_data();
    void holdsLinesOfText();
    void isRereadLineText_data();
    void isRereadLineText();
    void lineHeights_data();
    void lineHeights();
    void lineHeightsAgreeWithTheLayout_data();
    void lineHeightsAgreeWithTheLayout();
    void layoutScale_data();
    void layoutScale();
    void scaledGrey_data();
    void scaledGrey();
};

void tst_RecognitionImage::greyOnWhite_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("dark text on light") << row(QImage::Format_RGB32, {white, white, white, qRgb(0, 0, 0)})
                                        << QList<int>{255, 255, 255, 0};
    // The colour of a fully transparent pixel is still stored, here black, and would look like ink
    // if alpha were ignored.
    QTest::newRow("transparent shadow reads as white")
        << row(QImage::Format_ARGB32, {white, white, qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 255)})
        << QList<int>{255, 255, 255, 0};
    // Black at alpha 128 lets 127 of 255 parts of the white through, hence 127.
    QTest::newRow("half-transparent black over white")
        << row(QImage::Format_ARGB32, {white, white, white, qRgba(0, 0, 0, 128)}) << QList<int>{255, 255, 255, 127};
    QTest::newRow("premultiplied half-transparent black")
        << row(QImage::Format_ARGB32_Premultiplied, {white, white, white, qRgba(0, 0, 0, 128)})
        << QList<int>{255, 255, 255, 127};
    // Grey 200 stays 200: this step only lays the image on white, and lifting a background to
    // white is left to textOnWhite().
    QTest::newRow("greyscale input") << row(QImage::Format_Grayscale8, {qRgb(200, 0, 0), qRgb(10, 0, 0),
                                                                       qRgb(200, 0, 0), qRgb(200, 0, 0)})
                                     << QList<int>{200, 10, 200, 200};
}

void tst_RecognitionImage::greyOnWhite()
{
    QFETCH(QImage, image);
    QFETCH(QList<int>, expected);
    const QImage grey = RecognitionImage::greyOnWhite(image);
    // Checked before the tones, because greys() would misread an image with more than one byte a
    // pixel.
    QCOMPARE(grey.format(), QImage::Format_Grayscale8);
    QCOMPARE(greys(grey), expected);
}

void tst_RecognitionImage::nullStaysNull()
{
    QVERIFY(RecognitionImage::greyOnWhite(QImage()).isNull());
}

namespace {

// A grey image of `size` filled with `background`, `ink` drawn as a 2-pixel
// stroke across its first tile.
QImage greyTile(QSize size, int background, int ink)
{
    // The stroke takes rows 4 and 5 and columns 2 to 11, so the size must be at least 12 × 6;
    // pixels are written without a bounds check.
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(uint(background));
    for (int y = 4; y < 6; ++y)
        for (int x = 2; x < 12; ++x)
            image.scanLine(y)[x] = uchar(ink);
    return image;
}

// A grey image of `size` in `background` with each rectangle filled in its tone.
QImage greyAreas(QSize size, int background, const QList<QPair<QRect, int>> &areas)
{
    // Rectangles are filled in list order, so a later one covers an earlier one: that is how
    // counters and labels are cut into shapes. Each has to lie inside the image.
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(uint(background));
    for (const auto &[area, tone] : areas)
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                image.scanLine(y)[x] = uchar(tone);
    return image;
}

// Lines of "letters" from `left` to `right`, `pitch` apart from `top` on, at
// `size` times: each line 8 pixels of x-height, with an ascender (4 above)
// and a descender (3 below) now and then, so that only some strips see the
// line's whole height of 15 pixels.
QList<QPair<QRect, int>> letterLines(int left, int right, int top, int lines, int pitch, int size = 1)
{
    // At size 1 the letters are 6 wide and 9 apart. Every 11th, from the first on, has an ascender
    // and every 17th, from the sixth on, a descender; letter 22 is the first with both and spans 4
    // + 8 + 3 = 15 rows by itself.
    QList<QPair<QRect, int>> letters;
    for (int line = 0; line < lines; ++line) {
        // The x-height starts 4 × size below the line's top, leaving room for the ascender, so the
        // first ink of a line lies at `top` + line × `pitch`.
        const int xHeightTop = top + line * pitch + 4 * size;
        for (int x = left, i = 0; x + 6 * size <= right; x += 9 * size, ++i) {
            const int up = i % 11 == 0 ? 4 * size : 0, down = i % 17 == 5 ? 3 * size : 0;
            letters.append({QRect(x, xHeightTop - up, 6 * size, 8 * size + up + down), 30});
        }
    }
    return letters;
}

QImage withAreas(QSize size, QList<QPair<QRect, int>> areas, const QList<QPair<QRect, int>> &more = {})
{
    // `more` is drawn last, so a rule lies over the letters it crosses.
    areas.append(more);
    return greyAreas(size, 255, areas);
}

// A lower median and lower quartile.
using MedianAndQuartile = QPair<int, int>;

// The lower median and lower quartile, as readingScale() takes them.
MedianAndQuartile lowerMedianAndQuartile(QList<int> heights)
{
    // The list is a copy, so sorting leaves the caller's order alone. For {10, 10, 10, 28} the
    // indexes are 3 / 2 = 1 and 3 / 4 = 0; of two middle values the lower is taken. The list must
    // not be empty.
    std::sort(heights.begin(), heights.end());
    return {heights[(heights.size() - 1) / 2], heights[(heights.size() - 1) / 4]};
}

} // namespace

void tst_RecognitionImage::textOnWhite_data()
{
    QTest::addColumn<QImage>("grey");
    QTest::addColumn<int>("background"); // what the background became
    QTest::addColumn<int>("ink");        // what the stroke became
    // The side comes from the class itself, so these images stay exactly one tile if that constant
    // changes.
    const QSize tile(RecognitionImage::tileSide, RecognitionImage::tileSide);
    QTest::newRow("dark text on white stays") << greyTile(tile, 255, 20) << 255 << 20;
    // The ink keeps its distance from the background: 230 moves up by 25 to 255, and 20 moves with
    // it to 45.
    QTest::newRow("light grey background moves to white") << greyTile(tile, 230, 20) << 255 << 45;
    // Inverting gives 225 and 25, and moving the background up by 30 gives 255 and 55. In both
    // directions the ink ends at 255 less its difference from the background.
    QTest::newRow("light text on dark is inverted") << greyTile(tile, 30, 230) << 255 << 55;
    // A difference of 10 is too little for text, so the faint stroke is wiped out with the area.
    QTest::newRow("plain dark area turns white") << greyTile(tile, 30, 40) << 255 << 255;
    QTest::newRow("plain light area turns white") << greyTile(tile, 200, 210) << 255 << 255;
    // At 12 × 7 the stroke still fits, and its last column is the image's last; row 6 stays free
    // for the background check.
    QTest::newRow("a part tile at the edge") << greyTile(QSize(12, 7), 30, 230) << 255 << 55;
}

void tst_RecognitionImage::textOnWhite()
{
    QFETCH(QImage, grey);
    QFETCH(int, background);
    QFETCH(int, ink);
    const QImage result = RecognitionImage::textOnWhite(grey);
    QCOMPARE(result.size(), grey.size());
    // Two opposite corners are looked at, since the stroke touches neither; row 4, column 5 lies
    // on it.
    QCOMPARE(int(result.constScanLine(0)[0]), background);
    QCOMPARE(int(result.constScanLine(result.height() - 1)[result.width() - 1]), background);
    QCOMPARE(int(result.constScanLine(4)[5]), ink);
}

void tst_RecognitionImage::textOnWhiteJudgesRegions_data()
{
    QTest::addColumn<QImage>("grey");
    QTest::addColumn<QPoint>("backgroundAt");
    QTest::addColumn<QPoint>("inkAt");
    QTest::addColumn<int>("ink"); // what the ink at inkAt became; the background became white
    // Three squares of a line on white: thin strokes, then one square almost
    // filled by a bold stem. Alone, that square would count as light on dark.
    QTest::newRow("a bold stem keeps its line's background")
        << greyAreas({48, 16}, 255, {{QRect(2, 4, 10, 2), 20}, {QRect(17, 0, 14, 16), 20}, {QRect(34, 4, 10, 2), 20}})
        << QPoint(33, 0) << QPoint(20, 8) << 20;
    // A dark button across a light page, with light text on it.
    QTest::newRow("light text on a dark button")
        << greyAreas({64, 16}, 255, {{QRect(0, 2, 64, 12), 60}, {QRect(4, 6, 6, 2), 240}, {QRect(20, 6, 6, 2), 240},
                                     {QRect(36, 6, 6, 2), 240}, {QRect(52, 6, 6, 2), 240}})
        << QPoint(30, 3) << QPoint(5, 7) << 75;
}

void tst_RecognitionImage::textOnWhiteJudgesRegions()
{
    QFETCH(QImage, grey);
    QFETCH(QPoint, backgroundAt);
    QFETCH(QPoint, inkAt);
    QFETCH(int, ink);
    const QImage result = RecognitionImage::textOnWhite(grey);
    // Pixels are addressed as row first, then column, the reverse of the QPoint's order.
    QCOMPARE(int(result.constScanLine(backgroundAt.y())[backgroundAt.x()]), 255);
    QCOMPARE(int(result.constScanLine(inkAt.y())[inkAt.x()]), ink);
}

void tst_RecognitionImage::textOnWhiteReadsAButtonOnThePage()
{
    // A white page with a button filled in grey, its label white as the
    // page: plain squares of page and fill lie on both sides of its edge.
    const QImage grey = greyAreas({128, 80}, 255, {{QRect(24, 24, 80, 32), 100}, {QRect(52, 36, 2, 8), 255},
                                                  {QRect(58, 36, 2, 8), 255}, {QRect(66, 36, 2, 8), 255}});
    const QImage result = RecognitionImage::textOnWhite(grey);
    // Takes x before y, unlike constScanLine(y)[x].
    const auto at = [&](int x, int y) { return int(result.constScanLine(y)[x]); };
    // The white label is 155 lighter than its fill of 100, so it turns into 255 - 155 = 100.
    // Unchanged it would be 255 and vanish into the whitened fill.
    QCOMPARE(at(53, 40), 100); // the label, dark on its fill made white
    QCOMPARE(at(55, 40), 255);
    // Both sides of the button's edge turn white: no frame is left round it.
    QCOMPARE(at(22, 40), 255);
    QCOMPARE(at(26, 40), 255);
    // The same across the top edge at row 24: two rows above it is page, two rows below it is
    // fill.
    QCOMPARE(at(60, 22), 255);
    QCOMPARE(at(60, 26), 255);
}

void tst_RecognitionImage::openFilledShapes_data()
{
    // Shapes on a white page whose text lines are `textHeight` high; the
    // tone of one pixel afterwards.
    QTest::addColumn<QImage>("grey");
    // The text height is what size is judged against: the same shape can be an icon beside small
    // text and a letter beside large text.
    QTest::addColumn<int>("textHeight");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("expected");
    // A fill of 200 with three marks at 40 standing for a count; the marks touch neither the edge
    // nor each other.
    const QList<QPair<QRect, int>> pill = {{QRect(10, 10, 40, 20), 200}, {QRect(20, 15, 2, 10), 40},
                                           {QRect(26, 15, 2, 10), 40}, {QRect(32, 15, 6, 2), 40}};
    // Pixel (12, 12) lies in the fill, clear of the marks.
    QTest::newRow("a light pill: its fill turns white") << greyAreas({80, 40}, 255, pill) << 14 << QPoint(12, 12) << 255;
    // The tones are stretched as well as moved: 160 × 255 / 200 = 204, so the mark at 40 becomes
    // 51. Moving alone would leave it at 95, paler against the new white.
    QTest::newRow("a light pill: its count stays dark")
        << greyAreas({80, 40}, 255, pill) << 14 << QPoint(21, 18) << 255 - (200 - 40) * 255 / 200;
    // The fill keeps its 100: nothing here may be cleared, as wiping a bold letter by mistake
    // would lose text.
    QTest::newRow("a dark fill: its text cannot be told from bold strokes")
        << greyAreas({80, 40}, 255, {{QRect(10, 10, 40, 20), 100}, {QRect(20, 15, 2, 10), 20}}) << 14
        << QPoint(12, 12) << 100;
    // A solid square of 22 beside text of 20, with nothing written in it, goes altogether.
    QTest::newRow("an icon as tall as the text is cleared")
        << greyAreas({60, 60}, 255, {{QRect(10, 10, 22, 22), 120}}) << 20 << QPoint(20, 20) << 255;
    // The lambda is called on the spot to give the row its image. Antialiasing leaves in-between
    // greys round the rim, and the pixel looked at is close to the centre.
    QTest::newRow("a disc is cleared") << [] {
        QImage disc = greyAreas({60, 60}, 255, {});
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(90, 90, 90));
        painter.drawEllipse(QRect(10, 10, 38, 38));
        return disc;
    }() << 14 << QPoint(29, 29) << 255;
    // At 8 × 8 beside text of 20 it may be a full stop or the dot of a letter.
    QTest::newRow("a dot smaller than the text stays")
        << greyAreas({60, 60}, 255, {{QRect(10, 10, 8, 8), 40}}) << 20 << QPoint(12, 12) << 40;
    // It is 30 high, taller than the text, but only 6 wide: height alone does not make a filled
    // shape.
    QTest::newRow("a bold stroke stays") << greyAreas({60, 60}, 255, {{QRect(10, 10, 6, 30), 40}}) << 20
                                         << QPoint(12, 20) << 40;
    // A stem with three arms, like an E: its box is 20 × 30, but the spaces between the arms are
    // open to the page on the right.
    QTest::newRow("a bold letter that encloses nothing stays")
        << greyAreas({60, 60}, 255,
                     {{QRect(10, 10, 6, 30), 40}, {QRect(10, 10, 20, 6), 40}, {QRect(10, 22, 16, 6), 40},
                      {QRect(10, 34, 20, 6), 40}})
        << 20 << QPoint(12, 20) << 40;
    // The hole of 14 × 14 leaves a band 8 wide all round, as in a bold O, and the band has to
    // survive.
    QTest::newRow("a ring that encloses light stays")
        << greyAreas({60, 60}, 255, {{QRect(10, 10, 30, 30), 40}, {QRect(18, 18, 14, 14), 255}}) << 20
        << QPoint(12, 20) << 40;
}

void tst_RecognitionImage::openFilledShapes()
{
    QFETCH(QImage, grey);
    QFETCH(int, textHeight);
    QFETCH(QPoint, at);
    QFETCH(int, expected);
    const QImage result = RecognitionImage::openFilledShapes(grey, textHeight);
    QCOMPARE(int(result.constScanLine(at.y())[at.x()]), expected);
    // The shapes start at row and column 10, so this pixel is plain page and must come through
    // white in every row.
    QCOMPARE(int(result.constScanLine(2)[2]), 255); // the page
}

void tst_RecognitionImage::clearDotsInZeros_data()
{
    // A glyph 8 pixels wide and 12 high with strokes of 2 round a light
    // counter, on a page whose text is `textHeight` high, and what is in the
    // counter; the tone of one pixel afterwards.
    QTest::addColumn<QImage>("grey");
    QTest::addColumn<int>("textHeight");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("expected");
    // The glyph is a solid block with a white counter laid over it 2 pixels further in, then
    // whatever is inside. For 8 × 12 the counter is 4 × 8, columns 12 to 15 and rows 12 to 19.
    const auto glyph = [](QSize size, const QList<QPair<QRect, int>> &inside) {
        QList<QPair<QRect, int>> areas = {{QRect(QPoint(10, 10), size), 40},
                                          {QRect(12, 12, size.width() - 4, size.height() - 4), 255}};
        return greyAreas({40, 40}, 255, areas + inside);
    };
    // It covers columns 13 and 14, leaving a white column on either side, so it is an island that
    // does not touch the ring.
    const QPair<QRect, int> dot = {QRect(13, 15, 2, 2), 40};
    QTest::newRow("a dotted zero: its dot turns white") << glyph({8, 12}, {dot}) << 14 << QPoint(13, 15) << 255;
    QTest::newRow("a dotted zero: its ring stays") << glyph({8, 12}, {dot}) << 14 << QPoint(10, 15) << 40;
    // This glyph is as wide as it is high, unlike a zero, so its dot is part of the sign.
    QTest::newRow("a round glyph keeps what it holds") << glyph({12, 12}, {{QRect(15, 15, 2, 2), 40}}) << 14
                                                       << QPoint(15, 15) << 40;
    // The mark is 4 rows high, half the counter, where the dot has 2: too tall to be a zero's dot.
    QTest::newRow("a letter inside a ring stays (©)") << glyph({8, 12}, {{QRect(13, 14, 2, 4), 40}}) << 14
                                                      << QPoint(13, 15) << 40;
    // The glyph of 12 rows is the one cleared above; only the text height of 8 changes the
    // outcome.
    QTest::newRow("a glyph taller than the text keeps its dot") << glyph({8, 12}, {dot}) << 8 << QPoint(13, 15) << 40;
    // The dot sits where it sat in the zero, but with a single stroke beside it no ring closes
    // round it.
    QTest::newRow("a dot beside no ring stays (a full stop)")
        << greyAreas({40, 40}, 255, {{QRect(10, 10, 2, 12), 40}, dot}) << 14 << QPoint(13, 15) << 40;
}

void tst_RecognitionImage::clearDotsInZeros()
{
    QFETCH(QImage, grey);
    QFETCH(int, textHeight);
    QFETCH(QPoint, at);
    QFETCH(int, expected);
    const QImage result = RecognitionImage::clearDotsInZeros(grey, textHeight);
    QCOMPARE(int(result.constScanLine(at.y())[at.x()]), expected);
}

void tst_RecognitionImage::readingScale_data()
{
    QTest::addColumn<QList<int>>("lineHeights");
    // The heights were measured on an image already at this scale, while the expected scale
    // applies to the original.
    QTest::addColumn<double>("surveyScale");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("expected");
    const QSize screen(1920, 1080), hiDPI(3840, 2160);
    // The lower median of 10 sets the scale, 17 / 10; the single line of 28 has no say.
    QTest::newRow("1x UI text is enlarged to 17 px lines") << QList<int>{10, 10, 10, 28} << 1.0 << screen << 1.7;
    QTest::newRow("13 px lines") << QList<int>{13, 13, 13, 28} << 1.0 << screen << 17.0 / 13;
    // 17 / 8 would be 2.125, so the limit of 2 applies.
    QTest::newRow("8 px lines, at most twice") << QList<int>{8, 8, 8} << 1.0 << screen << 2.0;
    // The median here is 16, which needs no enlarging; the next row's 15 does, and aims at 17
    // rather than 16.
    QTest::newRow("smallest read as it is") << QList<int>{15, 16, 16} << 1.0 << screen << 1.0;
    QTest::newRow("just below") << QList<int>{15, 15, 30} << 1.0 << screen << 17.0 / 15;
    QTest::newRow("largest read as it is") << QList<int>{25, 25, 40} << 1.0 << screen << 1.0;
    // Of four heights the second, 40, is the median, and halving brings it to 20.
    QTest::newRow("larger text is reduced") << QList<int>{40, 40, 41, 80} << 1.0 << screen << 0.5;
    // With two heights the lower one counts, so a tall frame cannot pull the scale down.
    QTest::newRow("a window frame taken for a line") << QList<int>{13, 550} << 1.0 << screen << 17.0 / 13;
    // The median of 30 would call for reducing, but the lower quartile is 14 and those lines would
    // become too small to read.
    QTest::newRow("some small lines keep large text as it is") << QList<int>{14, 30, 30, 30} << 1.0 << screen << 1.0;
    QTest::newRow("huge text, at most to a quarter") << QList<int>{300} << 1.0 << screen << 0.25;
    // The heights need not be sorted: 12 comes last and the median is still 20. That reads well at
    // the survey scale, so the scale stays.
    QTest::newRow("HiDPI text found at the survey scale") << QList<int>{20, 21, 12} << 0.75 << hiDPI << 0.75;
    QTest::newRow("HiDPI text and a picture") << QList<int>{20, 20, 20, 400} << 0.75 << hiDPI << 0.75;
    // Both factors count: 0.75 × 17 / 15 = 0.85 of the original.
    QTest::newRow("1.5x text surveyed too small") << QList<int>{15, 15, 15} << 0.75 << hiDPI << 0.85;
    // Finding no line does not prove there is none; the text may have been too small to see, so
    // the largest scale is tried.
    QTest::newRow("no line found") << QList<int>{} << 1.0 << screen << 2.0;
    QTest::newRow("a 1440p screen still fits") << QList<int>{8} << 1.0 << QSize(2560, 1440) << 2.0;
    // Lines of 8 ask for more than the original size, but an enlarged 3840 × 2160 image would be
    // too big, so it is read at 1.0.
    QTest::newRow("too large to enlarge") << QList<int>{8} << 0.75 << hiDPI << 1.0;
    QTest::newRow("nothing found on a large screen") << QList<int>{} << 0.75 << hiDPI << 1.0;
}

void tst_RecognitionImage::readingScale()
{
    QFETCH(QList<int>, lineHeights);
    QFETCH(double, surveyScale);
    QFETCH(QSize, size);
    QFETCH(double, expected);
    // QCOMPARE compares doubles with a small tolerance, so quotients such as 17.0 / 13 need not
    // match to the last bit.
    QCOMPARE(RecognitionImage::readingScale(lineHeights, surveyScale, size), expected);
}

void tst_RecognitionImage::picturesToReread_data()
{
    // On a 1600 × 1000 page: 50,000 pixels each, 100,000 together.
    QTest::addColumn<QList<QRect>>("pictures");
    QTest::addColumn<QList<int>>("expected");
    // The areas are 16,000, exactly 50,000 and 400,000 pixels.
    const QRect column(300, 100, 100, 160), share(0, 0, 250, 200), photo(600, 300, 800, 500);
    QTest::newRow("none") << QList<QRect>{} << QList<int>{};
    QTest::newRow("a column of text taken for a picture") << QList<QRect>{column} << QList<int>{0};
    QTest::newRow("as large as one may be") << QList<QRect>{share} << QList<int>{0};
    // One more row makes 250 × 201 = 50,250, just over what a single picture may have.
    QTest::newRow("a pixel row more") << QList<QRect>{share.adjusted(0, 0, 0, 1)} << QList<int>{};
    QTest::newRow("a photo") << QList<QRect>{photo} << QList<int>{};
    // The first two add up to exactly 100,000, which is still allowed; of equal areas the earlier
    // ones win.
    QTest::newRow("two of the largest fit, a third not")
        << QList<QRect>{share, share.translated(300, 0), share.translated(600, 0)} << QList<int>{0, 1};
    // The column goes first with 16,000, then the first share makes 66,000; the second would make
    // 116,000 and is left out. The answer is sorted by index again, not by area.
    QTest::newRow("the smallest first, given back in the page's order")
        << QList<QRect>{share, share.translated(300, 0), column, photo} << QList<int>{0, 2};
    // The box of no width is skipped but still counts in the numbering, so the column keeps index
    // 1.
    QTest::newRow("an empty box") << QList<QRect>{QRect(10, 10, 0, 40), column} << QList<int>{1};
}

void tst_RecognitionImage::picturesToReread()
{
    QFETCH(QList<QRect>, pictures);
    QFETCH(QList<int>, expected);
    QCOMPARE(RecognitionImage::picturesToReread(pictures, QSize(1600, 1000)), expected);
}

void tst_RecognitionImage::holdsLinesOfText_data()
{
    QTest::addColumn<QList<int>>("runs"); // inked rows, then blank rows, in turn
    QTest::addColumn<bool>("expected");
    QTest::newRow("a column of dates and times") << QList<int>{3, 15, 5, 15, 5, 15, 5, 15, 2} << true;
    QTest::newRow("two lines") << QList<int>{0, 17, 4, 17} << true;
    // A single run of inked rows is not enough; the next rows show that at least two are needed.
    QTest::newRow("one line") << QList<int>{0, 17} << false;
    QTest::newRow("a photo, inked in every row") << QList<int>{0, 160} << false;
    QTest::newRow("a photo with a light band") << QList<int>{0, 90, 3, 80} << false;
    // Lines that touch make one tall run. 78 rows still pass beside a line of 17, while the 79 of
    // the next row do not.
    QTest::newRow("three lines run together") << QList<int>{0, 78, 4, 17} << true;
    QTest::newRow("more than three") << QList<int>{0, 79, 4, 17} << false;
    // There are three inked runs here, but at 3, 4 and 2 rows they are too low for lines.
    QTest::newRow("specks") << QList<int>{2, 3, 6, 4, 6, 2} << false;
    QTest::newRow("nothing") << QList<int>{} << false;
}

void tst_RecognitionImage::holdsLinesOfText()
{
    QFETCH(QList<int>, runs);
    QFETCH(bool, expected);
    // Runs with an even index become false, blank rows, and those with an odd index true, inked
    // ones: {0, 17, 4, 17} gives 17 inked, 4 blank and 17 inked. A leading 0 adds nothing, so the
    // rows can start inked.
    QList<bool> rows;
    for (qsizetype run = 0; run < runs.size(); ++run)
        rows.append(QList<bool>(runs[run], run % 2 == 1));
    QCOMPARE(RecognitionImage::holdsLinesOfText(rows), expected);
}

void tst_RecognitionImage::isRereadLineText_data()
{
    // What the engine gave back from a terminal's column and from photos.
    QTest::addColumn<QString>("line");
    // The values below carry an f because the column holds float; a double would not match its
    // type.
    QTest::addColumn<float>("confidence");
    QTest::addColumn<bool>("expected");
    QTest::newRow("dates and times") << u"10 17:40"_qs << 83.0f << true;
    // A confidence of exactly 70 is accepted, so the limit belongs to the good side.
    QTest::newRow("as sure as needed") << u"2 08:55"_qs << 70.0f << true;
    QTest::newRow("a doubtful line") << u"27 14:21"_qs << 59.0f << false;
    QTest::newRow("a photo's texture") << u"post ees Ny"_qs << 20.0f << false;
    // 78 would be sure enough, so the text itself has to be judged too: a lone bar is no line of
    // text.
    QTest::newRow("a photo's edge, read with confidence") << u"|"_qs << 78.0f << false;
    QTest::newRow("nothing") << QString() << 90.0f << false;
}

void tst_RecognitionImage::isRereadLineText()
{
    QFETCH(QString, line);
    QFETCH(float, confidence);
    QFETCH(bool, expected);
    QCOMPARE(RecognitionImage::isRereadLineText(line, confidence), expected);
}

void tst_RecognitionImage::surveyScale()
{
    QCOMPARE(RecognitionImage::surveyScale(QSize(1920, 1080)), 1.0);
    QCOMPARE(RecognitionImage::surveyScale(QSize(2560, 1600)), 1.0);
    QCOMPARE(RecognitionImage::surveyScale(QSize(2880, 1800)), 0.75);
    QCOMPARE(RecognitionImage::surveyScale(QSize(3840, 2160)), 0.75);
}

void tst_RecognitionImage::lineHeights_data()
{
    QTest::addColumn<QImage>("grey");
    QTest::addColumn<int>("lines");
    QTest::addColumn<MedianAndQuartile>("medianAndQuartile");
    const QPair<int, int> fifteen{15, 15};
    // The line crosses the whole width, so many strips see it; their runs have to be merged, or it
    // would be counted once for each strip.
    QTest::newRow("one line across many strips is one line")
        << withAreas({1200, 40}, letterLines(10, 1190, 10, 1, 0)) << 1 << fifteen;
    // A pitch of 25 with lines of 15 leaves 10 blank rows between them, which is what parts the
    // runs.
    QTest::newRow("ten lines, one above the other")
        << withAreas({1200, 300}, letterLines(10, 1190, 10, 10, 25)) << 10 << fifteen;
    // A rule down the page: its strip is one tall run that takes in no line
    // (the lines on either side of it are counted apart).
    QTest::newRow("a rule across the lines")
        << withAreas({1200, 300}, letterLines(10, 1190, 10, 10, 25), {{QRect(600, 0, 2, 300), 120}}) << 21
        << fifteen;
    // Columns out of step: the strip holding both sees one tall run, the
    // strips of each column their own lines.
    QTest::newRow("two columns out of step")
        << withAreas({1600, 300}, letterLines(10, 700, 10, 10, 25), letterLines(720, 1590, 22, 10, 25)) << 21
        << fifteen;
    // The rule is 2 rows high and the speck 3, too low for a line of text. The pair is a filler,
    // not compared when no line is expected.
    QTest::newRow("rules and specks are no lines")
        << withAreas({1200, 100}, {{QRect(0, 50, 1200, 2), 60}, {QRect(300, 10, 3, 3), 0}}) << 0 << QPair<int, int>();
    QTest::newRow("a blank screen") << withAreas({1920, 1080}, {}) << 0 << QPair<int, int>();
}

void tst_RecognitionImage::lineHeights()
{
    QFETCH(QImage, grey);
    QFETCH(int, lines);
    QFETCH(MedianAndQuartile, medianAndQuartile);
    const QList<int> heights = RecognitionImage::lineHeights(grey);
    QCOMPARE(heights.size(), lines);
    // An empty list has no median, and lowerMedianAndQuartile() would read past its end.
    if (lines > 0)
        QCOMPARE(lowerMedianAndQuartile(heights), medianAndQuartile);
}

void tst_RecognitionImage::lineHeightsAgreeWithTheLayout_data()
{
    // The crops the recognizer tests read, with the lower median and lower
    // quartile of the line heights the engine's layout finds in each (at
    // their own size, as they are first laid out).
    QTest::addColumn<QString>("name");
    QTest::addColumn<MedianAndQuartile>("layoutMeasure");
    QTest::newRow("dark, 1x") << u"documentation-dark"_qs << QPair<int, int>{14, 12};
    QTest::newRow("light, 1x") << u"documentation-light"_qs << QPair<int, int>{14, 12};
    QTest::newRow("dark, 2x headings") << u"documentation-dark-2x-headings"_qs << QPair<int, int>{24, 22};
}

void tst_RecognitionImage::lineHeightsAgreeWithTheLayout()
{
    QFETCH(QString, name);
    QFETCH(MedianAndQuartile, layoutMeasure);
    // The steps have to come in this order: textOnWhite() works on a grey image, and the heights
    // are measured on dark text over white.
    const QImage grey = RecognitionImage::textOnWhite(RecognitionImage::greyOnWhite(
        QImage(QString::fromUtf8(GLIMPSEHOLD_TEST_DATA) + u"/recognition/"_qs + name + u".png"_qs)));
    // QImage gives a null image when a file is missing or cannot be read; without this check that
    // would show up as wrong heights.
    QVERIFY(!grey.isNull());
    const auto [median, quartile] = lowerMedianAndQuartile(RecognitionImage::lineHeights(grey));
    // One pixel either way is allowed, since the two measures find lines by different means; on
    // failure the message gives the measured pair.
    QVERIFY2(std::abs(median - layoutMeasure.first) <= 1 && std::abs(quartile - layoutMeasure.second) <= 1,
             qPrintable(u"%1/%2"_qs.arg(median).arg(quartile)));
    // So the image is laid out once, at the scale the layout's measure reads it.
    QCOMPARE(RecognitionImage::layoutScale(grey),
             RecognitionImage::readingScale({layoutMeasure.second, layoutMeasure.first, layoutMeasure.first}, 1,
                                                 grey.size()));
}

void tst_RecognitionImage::layoutScale_data()
{
    QTest::addColumn<QImage>("grey");
    QTest::addColumn<double>("expected");
    // Lines of 15 fall just below what is read as it is, so the layout gets 17 / 15 at once.
    QTest::newRow("1x text is laid out enlarged")
        << withAreas({1920, 1080}, letterLines(10, 1900, 10, 30, 25)) << 17.0 / 15;
    // 30-pixel lines are 22 at the survey scale of a large screen: read there.
    QTest::newRow("2x text at the survey scale")
        << withAreas({3840, 2160}, letterLines(10, 3800, 10, 30, 50, 2)) << 0.75;
    // With no lines, this differs from readingScale(), which answers an empty list with 1.0 here
    // and with 2.0 on the small screen of the next row.
    QTest::newRow("nothing like a line: the survey scale") << withAreas({3840, 2160}, {}) << 0.75;
    QTest::newRow("nothing like a line on a small screen") << withAreas({1920, 1080}, {}) << 1.0;
}

void tst_RecognitionImage::layoutScale()
{
    QFETCH(QImage, grey);
    QFETCH(double, expected);
    QCOMPARE(RecognitionImage::layoutScale(grey), expected);
}

void tst_RecognitionImage::scaledGrey_data()
{
    QTest::addColumn<QImage>("grey");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("firstRow");
    // Shrinking averages what each pixel covers; plain tones stay as they are.
    QTest::newRow("halved: pairs averaged") << row(QImage::Format_Grayscale8, {qRgb(0, 0, 0), qRgb(255, 0, 0),
                                                                           qRgb(255, 0, 0), qRgb(255, 0, 0)})
                                           << QSize(2, 1) << QList<int>{128, 255};
    // Each new pixel covers 4/3 of an old one: the first takes all of the 0 and a third of the
    // next 255, so 85 / (4/3) = 63.75, rounded to 64.
    QTest::newRow("to 3/4: a share of the next pixel")
        << row(QImage::Format_Grayscale8, {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0)})
        << QSize(3, 1) << QList<int>{64, 255, 255};
    // Enlarging blends the two nearest; the edges keep their own tone.
    QTest::newRow("doubled") << row(QImage::Format_Grayscale8, {qRgb(0, 0, 0), qRgb(200, 0, 0)}) << QSize(4, 1)
                             << QList<int>{0, 50, 150, 200};
    // From 3 to 7 pixels the shares are uneven fractions; if they did not add up to a whole, white
    // would come out as 254.
    QTest::newRow("white stays white") << row(QImage::Format_Grayscale8, {qRgb(255, 0, 0), qRgb(255, 0, 0),
                                                                          qRgb(255, 0, 0)})
                                       << QSize(7, 1) << QList<int>(7, 255);
}

void tst_RecognitionImage::scaledGrey()
{
    QFETCH(QImage, grey);
    QFETCH(QSize, size);
    QFETCH(QList<int>, firstRow);
    const QImage scaled = RecognitionImage::scaledGrey(grey, size);
    QCOMPARE(scaled.size(), size);
    QCOMPARE(scaled.format(), QImage::Format_Grayscale8);
    QCOMPARE(greys(scaled), firstRow);
    // Down as across: a column of rows shrinks as a row does.
    const QImage column = RecognitionImage::scaledGrey(grey.transformed(QTransform().rotate(90)), size.transposed());
    QList<int> down;
    for (int y = 0; y < column.height(); ++y)
        down.append(column.constScanLine(y)[0]);
    QCOMPARE(down, firstRow);
}

GLIMPSEHOLD_TEST_APPLESS_MAIN(tst_RecognitionImage)
#include "tst_recognitionimage.moc"
