#include "services/images/PNGEncoder.h"

#include "TestMain.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

#include <set>

using namespace glimpsehold;

namespace {

QImage decode(const QByteArray &png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

// The filter byte in front of each row, read back from the zlib stream.
std::set<int> rowFilters(const QByteArray &png, int rowLength)
{
    QByteArray stream;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT")
            stream += png.mid(at + 8, length);
        at += 12 + qsizetype(length);
    }
    QByteArray raw(1 << 24, Qt::Uninitialized);
    uLongf rawLength = uLongf(raw.size());
    if (uncompress(reinterpret_cast<Bytef *>(raw.data()), &rawLength,
                   reinterpret_cast<const Bytef *>(stream.constData()), uLong(stream.size())) != Z_OK)
        return {};
    std::set<int> filters;
    for (uLongf row = 0; row < rawLength; row += uLongf(rowLength) + 1)
        filters.insert(uchar(raw[qsizetype(row)]));
    return filters;
}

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
    for (int i = 0; i < width * height / 50; ++i)
        image.scanLine(int(random.bounded(height)))[random.bounded(width)] = uchar(1 + random.bounded(255));
    return image;
}

// A screen-like picture: gradients, shapes, text, and translucency when asked.
QImage screen(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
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

// Pictures that each call for another filter, in one to four channels.
QList<std::pair<const char *, QImage>> filterCases()
{
    return {
        {"grey dots", dots(300, 200)},
        {"dots with alpha", dots(300, 200).convertToFormat(QImage::Format_ARGB32)},
        {"grey ramps", ramps(300, 200)},
        {"colour ramps", ramps(300, 200).convertToFormat(QImage::Format_RGB32)},
        {"grey stripes", stripes(300, 200)},
        {"many strips, colour stripes", stripes(1500, 1000).convertToFormat(QImage::Format_RGB32)},
        {"grey grain", grain(300, 200)},
        {"colour grain", grain(300, 200).convertToFormat(QImage::Format_RGB32)},
        {"grey screen", screen(640, 400, QImage::Format_Grayscale8)},
        {"opaque screen", screen(640, 400, QImage::Format_RGB32)},
        {"window with alpha", screen(333, 201, QImage::Format_ARGB32)},
    };
}

} // namespace

class tst_PngEncoder : public QObject {
    Q_OBJECT
private slots:
    void decodesToTheSamePixels_data();
    void decodesToTheSamePixels();
    void everyFilterMeetsOneAndSeveralChannels();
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
    // Strips of flat UI and of grain in one stream: each strip deflated its own way
    QImage mixed = screen(1500, 1400, QImage::Format_RGB32);
    QPainter(&mixed).drawImage(0, 700, grain(1500, 700).convertToFormat(QImage::Format_RGB32));
    QTest::newRow("many strips, UI above grain") << mixed;
    // Other layouts
    QTest::newRow("RGB888") << screen(120, 90, QImage::Format_RGB888);
    QTest::newRow("RGBA8888") << screen(120, 90, QImage::Format_RGBA8888);
    QTest::newRow("RGBX8888") << screen(120, 90, QImage::Format_RGBX8888);
    QTest::newRow("RGBA8888 premultiplied") << screen(120, 90, QImage::Format_RGBA8888_Premultiplied);
    QTest::newRow("16-bit colour") << screen(120, 90, QImage::Format_RGB16);
    QTest::newRow("palette") << screen(64, 48, QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
}

void tst_PngEncoder::decodesToTheSamePixels()
{
    QFETCH(QImage, image);
    const auto png = PNGEncoder::encode(image);
    QVERIFY(png);
    const QImage decoded = decode(*png);
    QVERIFY2(!decoded.isNull(), "Qt could not read the file");
    QCOMPARE(decoded.size(), image.size());
    QCOMPARE(decoded.hasAlphaChannel(), image.hasAlphaChannel());
    QCOMPARE(decoded.convertToFormat(image.format()), image);
}

void tst_PngEncoder::everyFilterMeetsOneAndSeveralChannels()
{
    std::set<std::pair<int, bool>> met; // filter, more than one channel
    for (const auto &[name, image] : filterCases()) {
        const int channels = image.format() == QImage::Format_Grayscale8 ? 1 : image.hasAlphaChannel() ? 4 : 3;
        for (const int filter : rowFilters(*PNGEncoder::encode(image), image.width() * channels))
            met.insert({filter, channels > 1});
    }
    for (int filter = 0; filter <= 4; ++filter)
        for (const bool several : {false, true})
            QVERIFY2(met.count({filter, several}),
                     qPrintable(u"filter %1 with %2 channel(s)"_qs.arg(filter).arg(several ? u"several"_qs : u"one"_qs)));
}

void tst_PngEncoder::keepsTheColourProfile()
{
    QImage image = screen(40, 30, QImage::Format_RGB32);
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QImage decoded = decode(*PNGEncoder::encode(image));
    QCOMPARE(decoded.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    QCOMPARE(decoded.convertToFormat(image.format()), image);
}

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

GLIMPSEHOLD_TEST_MAIN(tst_PngEncoder)
#include "tst_pngencoder.moc"
