/*
 * Checks PNGEncoder by encoding pictures drawn in memory and reading the bytes back in two ways:
 * Qt's PNG reader gives the pixels, while a small parser gives the header fields and the filter
 * byte of the rows. The pictures come from generators whose random numbers start from fixed seeds,
 * so a failing case can be run again with the same input. Qt Test runs a slot ending in _data
 * first and then calls the slot it is named after once per table row. One list of pictures serves
 * both the pixel comparison and the filter coverage test, so changing a picture there touches
 * both. The test object holds no state of its own, but PNGEncoder keeps memory between calls,
 * which the last test gives back and has rebuilt.
 */
#include "services/images/PNGEncoder.h"

#include "TestMain.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

#include <map>
#include <set>

using namespace glimpsehold;

namespace {

// Gives a null image when Qt can't read the bytes, so a caller that wants a clear message has to
// test isNull() before comparing.
QImage decode(const QByteArray &png)
{
    QBuffer buffer;
    // The data has to be set before open(), as QBuffer ignores setData() while it is open.
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

// The defaults are never what a caller sees from headerOf(), which sets all the fields.
struct Header {
    int width = 0;
    int bitDepth = 0;
    int colorType = 0;
    bool hasTransparency = false; // a tRNS chunk
};

// Reads at fixed offsets, which works because IHDR must be the first chunk: 8 bytes of signature,
// 4 of length and 4 of type put the width at 16, the height at 20, the bit depth at 24 and the
// colour type at 25. The input has to be at least 26 bytes long; nothing here checks that.
Header headerOf(const QByteArray &png)
{
    Header header;
    header.width = int(qFromBigEndian<quint32>(png.constData() + 16));
    header.bitDepth = uchar(png[24]);
    header.colorType = uchar(png[25]);
    header.hasTransparency = png.contains("tRNS");
    return header;
}

// The filter byte in front of each row, read back from the zlib stream.
std::set<int> rowFilters(const QByteArray &png)
{
    const Header header = headerOf(png);
    // Samples per pixel by PNG colour type: grey, RGB, palette index, grey with alpha, RGBA. A
    // type outside the table makes at() throw.
    const int channels = std::map<int, int>{{0, 1}, {2, 3}, {3, 1}, {4, 2}, {6, 4}}.at(header.colorType);
    // Rounds up to whole bytes, since a PNG row starts on a byte boundary: 37 one-bit indexes take
    // (37 + 7) / 8 = 5 bytes.
    const int rowLength = (header.width * channels * header.bitDepth + 7) / 8;
    QByteArray stream;
    // Starts behind the signature and goes from chunk to chunk. Each has 12 bytes around its data:
    // length, type and checksum. The data of the IDAT chunks is one zlib stream cut into pieces,
    // so they are joined before inflating.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT")
            stream += png.mid(at + 8, length);
        at += 12 + qsizetype(length);
    }
    // 16 MiB, room for the largest of the filter cases: 1000 rows of 1500 RGB pixels need 1000 *
    // 4501 bytes. With a larger picture uncompress() would fail for want of space and the result
    // would be an empty set.
    QByteArray raw(1 << 24, Qt::Uninitialized);
    uLongf rawLength = uLongf(raw.size());
    if (uncompress(reinterpret_cast<Bytef *>(raw.data()), &rawLength,
                   reinterpret_cast<const Bytef *>(stream.constData()), uLong(stream.size())) != Z_OK)
        return {};
    std::set<int> filters;
    // Rows follow each other without padding, each with one filter byte in front. For 300 RGB
    // pixels the row is 900 bytes, so the filter bytes lie at 0, 901, 1802 and so on. This holds
    // for files that aren't interlaced.
    for (uLongf row = 0; row < rawLength; row += uLongf(rowLength) + 1)
        filters.insert(uchar(raw[qsizetype(row)]));
    return filters;
}

// Fills all 32 bits at random, alpha included, and converts afterwards. A format without alpha
// therefore gets opaque noise from the same generator.
QImage noise(int width, int height, QImage::Format format, quint32 seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = random.generate();
    }
    return image.convertToFormat(format);
}

// Rows of one colour each: residues vanish to the left.
QImage horizontalRuns(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(3);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 expects 0xff in the unused top byte, which the random number wouldn't
        // supply.
        const QRgb colour = random.generate() | 0xff000000;
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(row, row + width, colour);
    }
    return image;
}

// Each row a ramp of its own slope, wrapping around: only the left neighbour predicts it.
QImage ramps(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    QRandomGenerator random(5);
    for (int y = 0; y < height; ++y) {
        // Slopes run from 1 to 8. The cast below wraps at 256, so with slope 8 the value at x = 32
        // is 0 again; the difference to the left neighbour, taken modulo 256, stays 8 across the
        // wrap.
        const int slope = 1 + int(random.bounded(8));
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar(x * slope);
    }
    return image;
}

// Grain over a flat grey: the mean of left and above predicts best.
QImage grain(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    QRandomGenerator random(6);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar(108 + random.bounded(40));
    }
    return image;
}

// Dark and bright columns in turn: only the row above predicts them.
QImage stripes(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    QRandomGenerator random(8);
    for (int x = 0; x < width; ++x) {
        // Drawn once per column, outside the loop over the rows, which makes all rows identical.
        // Even columns are 0 and odd ones 80 to 127, so the left neighbour is always a bad guess.
        const uchar value = x % 2 ? uchar(80 + random.bounded(48)) : 0;
        for (int y = 0; y < height; ++y)
            image.scanLine(y)[x] = value;
    }
    return image;
}

// A few dots on black: any prediction only spreads them.
QImage dots(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(0);
    QRandomGenerator random(7);
    // One draw for every 50 pixels, 1200 at 300 by 200. Two draws can hit the same pixel, so the
    // number of dots may be lower. The value starts at 1 so that no dot is lost in the black.
    for (int i = 0; i < width * height / 50; ++i)
        image.scanLine(int(random.bounded(height)))[random.bounded(width)] = uchar(1 + random.bounded(255));
    return image;
}

// A screen-like picture: gradients, shapes, text, and translucency when asked.
QImage screen(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    // A new QImage has uninitialised pixels, and the translucent shapes are blended with whatever
    // lies below them, so the ground has to be set first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(30, 60, 200, 255));
    gradient.setColorAt(1, QColor(240, 120, 20, 120));
    p.fillRect(QRect(0, 0, width, height / 2), gradient);
    p.setBrush(QColor(20, 200, 90, 180));
    p.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, width, height), Qt::AlignCenter, u"Glimpsehold 0123"_qs);
    return image;
}

// A picture of `count` colours (translucent ones too when `alpha`), in
// blocks of various sizes.
QImage fewColours(int width, int height, int count, QImage::Format format, bool alpha = false)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(9);
    QList<QRgb> colours;
    // With `alpha`, every third colour from the first on gets an alpha of 0 to 254, never fully
    // opaque.
    for (int i = 0; i < count; ++i)
        colours.append(qRgba(int(random.bounded(256)), int(random.bounded(256)), int(random.bounded(256)),
                             alpha && i % 3 == 0 ? int(random.bounded(255)) : 255));
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Blocks are 1 to 5 pixels wide depending on the row, and the pattern moves on by one
        // colour every three rows. For x = 7, y = 6 and 4 colours: 7 / 2 + 6 / 3 = 5, which modulo
        // 4 picks colour 1.
        for (int x = 0; x < width; ++x)
            row[x] = colours[(x / (1 + y % 5) + y / 3) % count];
    }
    return image.convertToFormat(format);
}

// A desktop of terminals: lines of anti-aliased text in a few colours on a
// dark ground, under a gradient bar that gives it more than 256 colours
// unless `plain`.
QImage terminals(int width, int height, bool plain)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 30, 30));
    QPainter p(&image);
    if (!plain) {
        QLinearGradient bar(0, 0, width, 0);
        bar.setColorAt(0, QColor(20, 40, 90));
        bar.setColorAt(1, QColor(90, 30, 80));
        p.fillRect(QRect(0, 0, width, 24), bar);
    }
    QFont font(u"DejaVu Sans Mono"_qs);
    font.setPixelSize(13);
    p.setFont(font);
    // The bar above takes no random numbers, so both variants carry the same text in the same
    // colours.
    QRandomGenerator random(12);
    const QStringList words = {u"capture"_qs, u"library"_qs, u"-rw-r--r--"_qs, u"ann"_qs, u"1 ann ann"_qs,
                               u"Mar 14 10:22"_qs, u"notes.txt"_qs, u"$ ls -l"_qs, u"[100%]"_qs};
    const QColor colours[] = {QColor(222, 222, 218), QColor(138, 226, 52), QColor(114, 159, 207)};
    // Here y is the baseline of a line. Starting at 40 keeps the 13-pixel text below the 24-pixel
    // bar, and steps of 16 keep the lines apart.
    for (int y = 40; y < height; y += 16) {
        QString line;
        for (int w = 0; w < 12; ++w)
            line += words[int(random.bounded(words.size()))] + u' ';
        p.setPen(colours[random.bounded(3)]);
        p.drawText(6, y, line);
    }
    return image;
}

// The yardstick for file size: Qt's own writer with its settings left alone.
QByteArray writtenByQt(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return png;
}

// Pictures that each call for another filter, in one to four channels.
QList<std::pair<const char *, QImage>> filterCases()
{
    return {
        {"grey dots", dots(300, 200)},
        {"dots with alpha", dots(300, 200).convertToFormat(QImage::Format_ARGB32)},
        {"grey ramps", ramps(300, 200)},
        {"colour ramps", ramps(300, 200).convertToFormat(QImage::Format_RGB888)},
        {"grey stripes", stripes(300, 200)},
        {"many strips, colour stripes", stripes(1500, 1000).convertToFormat(QImage::Format_RGB888)},
        {"grey grain", grain(300, 200)},
        {"colour grain", grain(300, 200).convertToFormat(QImage::Format_RGB888)},
        {"grey screen", screen(640, 400, QImage::Format_Grayscale8)},
        {"opaque screen", screen(640, 400, QImage::Format_RGB32)},
        {"window with alpha", screen(333, 201, QImage::Format_ARGB32)},
    };
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of
// declaration.
class tst_PngEncoder : public QObject {
    Q_OBJECT
private slots:
    void decodesToTheSamePixels_data();
    void decodesToTheSamePixels();
    void everyFilterMeetsOneAndSeveralChannels();
    void fewColoursTakeAPalette_data();
    void fewColoursTakeAPalette();
    void textComesOutSmallerThanQtWritesIt();
    void keepsTheColourProfile();
    void deepImagesKeepTheirDepth();
    void nullImageIsNoPng();
    void keptStateIsGivenBackAndMadeAgain();
};

void tst_PngEncoder::decodesToTheSamePixels_data()
{
    QTest::addColumn<QImage>("image");
    // Pictures that call for each filter, in one channel and in several
    for (const auto &[name, image] : filterCases())
        QTest::newRow(name) << image;
    QTest::newRow("premultiplied alpha") << screen(300, 200, QImage::Format_ARGB32_Premultiplied);
    // Sizes at the edges of rows and strips
    QTest::newRow("odd size") << noise(37, 23, QImage::Format_RGB32, 1);
    QTest::newRow("one row") << noise(513, 1, QImage::Format_ARGB32, 2);
    QTest::newRow("one column") << noise(1, 517, QImage::Format_RGB32, 3);
    QTest::newRow("one pixel") << noise(1, 1, QImage::Format_ARGB32, 4);
    QTest::newRow("many strips, alpha") << noise(700, 1600, QImage::Format_ARGB32, 5);
    QTest::newRow("many strips, flat rows") << horizontalRuns(1500, 1000);
    QTest::newRow("too few flat rows to sample") << horizontalRuns(700, 5);
    // Strips of flat UI and of grain in one stream: each strip deflated its own way
    QImage mixed = screen(1500, 1400, QImage::Format_RGB32);
    // The painter is a temporary and ends with this statement, so nothing is painting on the image
    // any more when it goes into the table.
    QPainter(&mixed).drawImage(0, 700, grain(1500, 700).convertToFormat(QImage::Format_RGB32));
    QTest::newRow("many strips, UI above grain") << mixed;
    // Other layouts
    QTest::newRow("RGB888") << screen(120, 90, QImage::Format_RGB888);
    QTest::newRow("RGBA8888") << screen(120, 90, QImage::Format_RGBA8888);
    QTest::newRow("RGBX8888") << screen(120, 90, QImage::Format_RGBX8888);
    QTest::newRow("RGBA8888 premultiplied") << screen(120, 90, QImage::Format_RGBA8888_Premultiplied);
    QTest::newRow("16-bit colour") << screen(120, 90, QImage::Format_RGB16);
    QTest::newRow("palette") << screen(64, 48, QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
    // Few colours: indexes of 1, 2, 4 and 8 bits, packed into rows of odd widths
    QTest::newRow("two colours, odd width") << fewColours(37, 23, 2, QImage::Format_RGB32);
    // 41 indexes of 2 bits make 82 bits, so a row takes 11 bytes and leaves 6 bits unused at its
    // end.
    QTest::newRow("four colours") << fewColours(41, 17, 4, QImage::Format_RGB32);
    QTest::newRow("sixteen colours") << fewColours(45, 19, 16, QImage::Format_RGB32);
    QTest::newRow("many strips, 256 colours") << fewColours(1500, 1000, 256, QImage::Format_RGB32);
    QTest::newRow("translucent colours") << fewColours(63, 30, 40, QImage::Format_ARGB32, true);
    QTest::newRow("translucent colours, premultiplied")
        << fewColours(63, 30, 40, QImage::Format_ARGB32_Premultiplied, true);
    QTest::newRow("few opaque colours with alpha") << fewColours(50, 20, 8, QImage::Format_ARGB32);
    // Screens of text: strips deflated unfiltered, joined into one stream
    QTest::newRow("many strips, terminals") << terminals(1600, 1200, false);
    QTest::newRow("many strips, plain terminals") << terminals(1600, 1200, true);
}

// The round trip has to be lossless. Qt's reader chooses its own image format, so the result is
// converted to that of the input before comparing.
void tst_PngEncoder::decodesToTheSamePixels()
{
    QFETCH(QImage, image);
    const auto png = PNGEncoder::encode(image);
    QVERIFY(png);
    const QImage decoded = decode(*png);
    QVERIFY2(!decoded.isNull(), "Qt could not read the file");
    QCOMPARE(decoded.size(), image.size());
    // Checked separately, since the conversion below would put back an alpha channel that the file
    // had lost.
    QCOMPARE(decoded.hasAlphaChannel(), image.hasAlphaChannel());
    QCOMPARE(decoded.convertToFormat(image.format()), image);
}

// Pools the filters over all the pictures and then asks for each of the ten pairs. A stream that
// can't be inflated adds nothing, so it can only show up as a missing pair.
void tst_PngEncoder::everyFilterMeetsOneAndSeveralChannels()
{
    std::set<std::pair<int, bool>> met; // filter, more than one channel
    for (const auto &[name, image] : filterCases()) {
        const QByteArray png = *PNGEncoder::encode(image);
        const int colorType = headerOf(png).colorType;
        // Grey and palette files have one sample per pixel and count as one channel; the other
        // colour types count as several.
        for (const int filter : rowFilters(png))
            met.insert({filter, colorType != 0 && colorType != 3});
    }
    for (int filter = 0; filter <= 4; ++filter)
        for (const bool several : {false, true})
            QVERIFY2(met.count({filter, several}),
                     qPrintable(u"filter %1 with %2 channel(s)"_qs.arg(filter).arg(several ? u"several"_qs : u"one"_qs)));
}

// The counts lie on both sides of the limits 2, 4, 16 and 256, where an index needs more bits or
// no longer fits a palette.
void tst_PngEncoder::fewColoursTakeAPalette_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("colorType");
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<bool>("hasTransparency");
    // 300 pixels of width are enough for the first row to show even 257 colours.
    const auto opaque = [](int count) { return fewColours(300, 200, count, QImage::Format_RGB32); };
    QTest::newRow("2 colours: 1 bit") << opaque(2) << 3 << 1 << false;
    QTest::newRow("3 colours: 2 bits") << opaque(3) << 3 << 2 << false;
    QTest::newRow("4 colours: 2 bits") << opaque(4) << 3 << 2 << false;
    QTest::newRow("5 colours: 4 bits") << opaque(5) << 3 << 4 << false;
    QTest::newRow("16 colours: 4 bits") << opaque(16) << 3 << 4 << false;
    QTest::newRow("17 colours: 8 bits") << opaque(17) << 3 << 8 << false;
    QTest::newRow("256 colours: 8 bits") << opaque(256) << 3 << 8 << false;
    QTest::newRow("257 colours: RGB") << opaque(257) << 2 << 8 << false;
    QTest::newRow("translucent colours: palette with alpha")
        << fewColours(300, 200, 40, QImage::Format_ARGB32, true) << 3 << 8 << true;
    // An alpha channel stays in the file even when nothing is translucent.
    QTest::newRow("opaque colours with alpha: RGBA")
        << fewColours(300, 200, 8, QImage::Format_ARGB32) << 6 << 8 << false;
    // Grain has at most 40 different values, 108 to 147, and would fit a palette; a greyscale
    // picture is still expected to be written as grey.
    QTest::newRow("grey: grey") << grain(300, 200) << 0 << 8 << false;
}

void tst_PngEncoder::fewColoursTakeAPalette()
{
    QFETCH(QImage, image);
    QFETCH(int, colorType);
    QFETCH(int, bitDepth);
    QFETCH(bool, hasTransparency);
    const QByteArray png = *PNGEncoder::encode(image);
    const Header header = headerOf(png);
    QCOMPARE(header.colorType, colorType);
    QCOMPARE(header.bitDepth, bitDepth);
    QCOMPARE(header.hasTransparency, hasTransparency);
    // The header alone could be right over wrong indexes or a wrong palette, so the pixels are
    // compared too.
    QCOMPARE(decode(png).convertToFormat(image.format()), image);
}

void tst_PngEncoder::textComesOutSmallerThanQtWritesIt()
{
    // Anti-aliased text is not flat: deflated as runs it came out larger
    // than Qt's writer, twice ImageMagick's.
    for (const bool plain : {false, true}) {
        const QImage image = terminals(1200, 900, plain);
        const qsizetype ours = PNGEncoder::encode(image)->size(), qt = writtenByQt(image).size();
        // Being a little smaller isn't enough: where Qt writes 100000 bytes, the encoder has to
        // stay below 90000.
        QVERIFY2(ours < qt * 9 / 10, qPrintable(u"%1 bytes, Qt's writer %2"_qs.arg(ours).arg(qt)));
    }
}

void tst_PngEncoder::keepsTheColourProfile()
{
    QImage image = screen(40, 30, QImage::Format_RGB32);
    // This only labels the picture and leaves the pixel values alone, so the last comparison
    // expects the same numbers back.
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QImage decoded = decode(*PNGEncoder::encode(image));
    QCOMPARE(decoded.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    QCOMPARE(decoded.convertToFormat(image.format()), image);
}

// The values are picked so that a detour through 8 bits would show: 513 would become 2 and come
// back as 514, and 1 would come back as 0. The pixels also cover full, partial and zero alpha.
void tst_PngEncoder::deepImagesKeepTheirDepth()
{
    QImage image(3, 1, QImage::Format_RGBA64);
    image.setPixelColor(0, 0, QColor::fromRgba64(1, 2, 65535, 65535));
    image.setPixelColor(1, 0, QColor::fromRgba64(257, 513, 1000, 30000));
    image.setPixelColor(2, 0, QColor::fromRgba64(0, 0, 0, 0));
    const QImage decoded = decode(*PNGEncoder::encode(image));
    QCOMPARE(decoded.convertToFormat(QImage::Format_RGBA64), image);
}

void tst_PngEncoder::nullImageIsNoPng()
{
    QVERIFY(!PNGEncoder::encode(QImage()));
}

// The order of the calls is the test. prepare() comes first so that the outcome doesn't depend on
// whether earlier tests left anything behind, and the last check holds only because an image was
// encoded after release().
void tst_PngEncoder::keptStateIsGivenBackAndMadeAgain()
{
    PNGEncoder::prepare();
    QVERIFY(PNGEncoder::keepsMemory());
    PNGEncoder::release();
    QVERIFY(!PNGEncoder::keepsMemory());
    // Made again by the next image, which comes out the same.
    const QImage image = noise(700, 1600, QImage::Format_ARGB32, 6);
    QCOMPARE(decode(*PNGEncoder::encode(image)).convertToFormat(image.format()), image);
    QVERIFY(PNGEncoder::keepsMemory());
}

// The moc file is included below because a class with Q_OBJECT is defined in this source file
// rather than in a header.
GLIMPSEHOLD_TEST_MAIN(tst_PngEncoder)
#include "tst_pngencoder.moc"
