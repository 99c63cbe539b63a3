/*
 * Checks that RecognitionImage::greyOnWhite turns an image into 8-bit grey with a light
 * background, whatever its format, transparency or polarity. The table builds images one pixel
 * high and four wide, where the more frequent shade acts as the background, and compares the
 * resulting greys one by one.
 */
#include "services/RecognitionImage.h"

#include <QTest>

using namespace glimpsehold;

namespace {

// Stores the pixels as given, without conversion: Grayscale8 takes the red channel as its grey,
// and other formats must have 32 bits a pixel. A premultiplied format needs colours already
// multiplied, which black is at any alpha.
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

// Reads one byte a pixel, so it suits only Grayscale8; the test checks the format first.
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
    // Black at alpha 128 lets 127 of 255 parts of the white through, hence 127.
    QTest::newRow("half-transparent black over white")
        << row(QImage::Format_ARGB32, {white, white, white, qRgba(0, 0, 0, 128)}) << QList<int>{255, 255, 255, 127};
    QTest::newRow("premultiplied half-transparent black")
        << row(QImage::Format_ARGB32_Premultiplied, {white, white, white, qRgba(0, 0, 0, 128)})
        << QList<int>{255, 255, 255, 127};
    // Three of four pixels are dark, so the greys are turned over: 30 becomes 255 - 30 = 225, and
    // the light text at 230 becomes 25.
    QTest::newRow("dark mode is inverted")
        << row(QImage::Format_RGB32, {qRgb(30, 30, 32), qRgb(30, 30, 32), qRgb(30, 30, 32), qRgb(230, 230, 230)})
        << QList<int>{225, 225, 225, 25};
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

QTEST_APPLESS_MAIN(tst_RecognitionImage)
#include "tst_recognitionimage.moc"
