#include "services/text/RecognitionImage.h"

#include <QTest>

using namespace glimpsehold;

namespace {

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

QList<int> greys(const QImage &image)
{
    QList<int> values;
    for (int x = 0; x < image.width(); ++x)
        values.append(image.constScanLine(0)[x]);
    return values;
}

const QRgb white = qRgb(255, 255, 255);

} // namespace

class tst_RecognitionImage : public QObject {
    Q_OBJECT
private slots:
    void greyOnWhite_data();
    void greyOnWhite();
    void nullStaysNull();
    void textOnWhite_data();
    void textOnWhite();
    void enlargement_data();
    void enlargement();
};

void tst_RecognitionImage::greyOnWhite_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("dark text on light") << row(QImage::Format_RGB32, {white, white, white, qRgb(0, 0, 0)})
                                        << QList<int>{255, 255, 255, 0};
    QTest::newRow("transparent shadow reads as white")
        << row(QImage::Format_ARGB32, {white, white, qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 255)})
        << QList<int>{255, 255, 255, 0};
    QTest::newRow("half-transparent black over white")
        << row(QImage::Format_ARGB32, {white, white, white, qRgba(0, 0, 0, 128)}) << QList<int>{255, 255, 255, 127};
    QTest::newRow("premultiplied half-transparent black")
        << row(QImage::Format_ARGB32_Premultiplied, {white, white, white, qRgba(0, 0, 0, 128)})
        << QList<int>{255, 255, 255, 127};
    QTest::newRow("greyscale input") << row(QImage::Format_Grayscale8, {qRgb(200, 0, 0), qRgb(10, 0, 0),
                                                                       qRgb(200, 0, 0), qRgb(200, 0, 0)})
                                     << QList<int>{200, 10, 200, 200};
}

void tst_RecognitionImage::greyOnWhite()
{
    QFETCH(QImage, image);
    QFETCH(QList<int>, expected);
    const QImage grey = RecognitionImage::greyOnWhite(image);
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
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(uint(background));
    for (int y = 4; y < 6; ++y)
        for (int x = 2; x < 12; ++x)
            image.scanLine(y)[x] = uchar(ink);
    return image;
}

} // namespace

void tst_RecognitionImage::textOnWhite_data()
{
    QTest::addColumn<QImage>("grey");
    QTest::addColumn<int>("background"); // what the background became
    QTest::addColumn<int>("ink");        // what the stroke became
    const QSize tile(RecognitionImage::tileSide, RecognitionImage::tileSide);
    QTest::newRow("dark text on white stays") << greyTile(tile, 255, 20) << 255 << 20;
    QTest::newRow("light grey background moves to white") << greyTile(tile, 230, 20) << 255 << 45;
    QTest::newRow("light text on dark is inverted") << greyTile(tile, 30, 230) << 255 << 55;
    QTest::newRow("plain dark area turns white") << greyTile(tile, 30, 40) << 255 << 255;
    QTest::newRow("plain light area turns white") << greyTile(tile, 200, 210) << 255 << 255;
    QTest::newRow("a part tile at the edge") << greyTile(QSize(12, 7), 30, 230) << 255 << 55;
}

void tst_RecognitionImage::textOnWhite()
{
    QFETCH(QImage, grey);
    QFETCH(int, background);
    QFETCH(int, ink);
    const QImage result = RecognitionImage::textOnWhite(grey);
    QCOMPARE(result.size(), grey.size());
    QCOMPARE(int(result.constScanLine(0)[0]), background);
    QCOMPARE(int(result.constScanLine(result.height() - 1)[result.width() - 1]), background);
    QCOMPARE(int(result.constScanLine(4)[5]), ink);
}

void tst_RecognitionImage::enlargement_data()
{
    QTest::addColumn<QList<int>>("lineHeights");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("expected");
    const QSize screen(1920, 1080);
    QTest::newRow("1x UI text") << QList<int>{13, 14, 13, 28} << screen << 2;
    QTest::newRow("HiDPI UI text") << QList<int>{26, 27, 13, 26} << QSize(2880, 1800) << 1;
    QTest::newRow("median at the limit") << QList<int>{19, 20, 20} << screen << 1;
    QTest::newRow("median just below") << QList<int>{19, 19, 30} << screen << 2;
    QTest::newRow("no line found") << QList<int>{} << screen << 2;
    QTest::newRow("a 1440p screen still fits") << QList<int>{13} << QSize(2560, 1440) << 2;
    QTest::newRow("too large to enlarge") << QList<int>{13} << QSize(3840, 2160) << 1;
    QTest::newRow("empty image") << QList<int>{} << QSize(0, 0) << 1;
}

void tst_RecognitionImage::enlargement()
{
    QFETCH(QList<int>, lineHeights);
    QFETCH(QSize, size);
    QFETCH(int, expected);
    QCOMPARE(RecognitionImage::enlargement(lineHeights, size), expected);
}

QTEST_APPLESS_MAIN(tst_RecognitionImage)
#include "tst_recognitionimage.moc"
