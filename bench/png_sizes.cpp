// PNG sizes of the screens people capture most, against ImageMagick's PNG of
// the same pixels, and the time of our encoder against Qt's PNG writer, in
// one run:
//   - screens full of text (bench/TextScreens.h): terminals, a file
//     manager's icon view, a settings page, each at 1080p and 4K;
//   - the photo-heavy 5K screen (bench/PhotoScreen.h);
//   - any PNG files named on the command line (captures of real screens),
//     read and encoded again.
// ImageMagick encodes each picture from a PPM at its defaults and at quality
// 85, which is what `import -window root` writes (without the date chunks it
// adds to a file made from a pipe, which import does not write); the smaller
// of the two is the reference. Our time is the median of several runs of
// PNGEncoder::encode, Qt's that of QImageWriter into memory, taken in turns.
//
// Run a Release build: build/release/bench/png_sizes [runs] [--save FOLDER] [capture.png…]
// --save writes each generated screen as our PNG into FOLDER, to look at.
// Needs ImageMagick (Debian's imagemagick: magick or convert).

#include "services/images/PNGEncoder.h"

#include "BenchRuns.h"
#include "PhotoScreen.h"
#include "TextScreens.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace glimpsehold;

namespace {

// ImageMagick's command, checked to be the real one.
QStringList imageMagick()
{
    for (const QString &name : {u"magick"_qs, u"convert"_qs}) {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty())
            continue;
        QProcess version;
        version.start(program, {u"-version"_qs});
        if (version.waitForFinished(10'000) && version.readAllStandardOutput().startsWith("Version: ImageMagick"))
            return {program};
    }
    return {};
}

qint64 imageMagickBytes(const QString &program, const QByteArray &ppm, const QStringList &options)
{
    QProcess encoder;
    encoder.start(program, QStringList{u"ppm:-"_qs, u"-define"_qs, u"png:exclude-chunks=date,time"_qs} + options
                               + QStringList{u"png:-"_qs});
    encoder.write(ppm);
    encoder.closeWriteChannel();
    if (!encoder.waitForFinished(120'000) || encoder.exitCode() != 0)
        qFatal("ImageMagick failed: %s", encoder.readAllStandardError().constData());
    return encoder.readAllStandardOutput().size();
}

// The smaller of ImageMagick's PNGs at its defaults and as import writes it.
qint64 imageMagickReference(const QString &program, const QImage &image)
{
    QByteArray ppm;
    QBuffer buffer(&ppm);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "ppm").write(image.convertToFormat(QImage::Format_RGB32)))
        qFatal("no PPM of the picture");
    return std::min(imageMagickBytes(program, ppm, {}), imageMagickBytes(program, ppm, {u"-quality"_qs, u"85"_qs}));
}

QImage decoded(const QByteArray &png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "png").read();
}

struct Result {
    double ratio = 0;   // our bytes ÷ ImageMagick's
    double speedup = 0; // Qt's time ÷ ours
};

Result measure(const char *name, const QImage &image, const QString &program, int runs, const QString &saveFolder)
{
    std::vector<double> qtTimes, ourTimes;
    QByteArray ours;
    qint64 qtBytes = 0;
    for (int run = 0; run < runs; ++run) {
        QByteArray qt;
        qtTimes.push_back(bench::medianMs(1, [&] {
            QBuffer buffer(&qt);
            buffer.open(QIODevice::WriteOnly);
            if (!QImageWriter(&buffer, "png").write(image))
                qFatal("Qt's writer failed");
        }));
        qtBytes = qt.size();
        ourTimes.push_back(bench::medianMs(1, [&] { ours = *PNGEncoder::encode(image); }));
    }
    // Small and fast is worthless unless it is the same picture.
    if (decoded(ours).convertToFormat(image.format()) != image)
        qFatal("our PNG of %s does not decode to the same pixels", name);
    if (!saveFolder.isEmpty()) {
        QFile file(QDir(saveFolder).filePath(QString::fromUtf8(name) + u".png"_qs));
        if (!file.open(QIODevice::WriteOnly) || file.write(ours) != ours.size())
            qFatal("could not save %s", name);
    }
    const qint64 reference = imageMagickReference(program, image);
    const double qtMs = bench::median(qtTimes), ourMs = bench::median(ourTimes);
    const Result result{double(ours.size()) / double(reference), qtMs / ourMs};
    std::printf("%-26s %11lld %11lld %11lld %7.3f %8.1f %8.1f %6.2f\n", name, qint64(ours.size()), reference, qtBytes,
                result.ratio, ourMs, qtMs, result.speedup);
    std::fflush(stdout);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenUnlessNamed();
    QGuiApplication app(argc, argv);
    const int runs = bench::runsArgument(argc, argv, 5);
    QString saveFolder;
    QStringList captures;
    for (int i = 2; i < argc; ++i) {
        if (qstrcmp(argv[i], "--save") == 0 && i + 1 < argc)
            saveFolder = QString::fromLocal8Bit(argv[++i]);
        else
            captures.append(QString::fromLocal8Bit(argv[i]));
    }
    const QStringList magick = imageMagick();
    if (magick.isEmpty())
        qFatal("ImageMagick is not installed (Debian's imagemagick)");
    PNGEncoder::prepare(); // as the app does ahead of a capture

    std::printf("PNG sizes against ImageMagick, times against Qt's writer, median of %d runs\n", runs);
    std::printf("%-26s %11s %11s %11s %7s %8s %8s %6s\n", "screen", "ours", "ImageMagick", "Qt", "ratio", "ours ms",
                "Qt ms", "faster");
    std::vector<double> textRatios, textSpeedups;
    for (const bench::NamedScreen &screen : bench::textScreens()) {
        const Result result = measure(screen.name, screen.make(), magick.front(), runs, saveFolder);
        textRatios.push_back(result.ratio);
        textSpeedups.push_back(result.speedup);
    }
    const Result photo = measure("photo 5120x2880", bench::photoScreen(), magick.front(), runs, saveFolder);
    std::vector<double> captureRatios;
    for (const QString &path : captures) {
        const QImage image = QImageReader(path).read();
        if (image.isNull())
            qFatal("could not read %s", qPrintable(path));
        captureRatios.push_back(
            measure(qPrintable(QFileInfo(path).fileName()), image, magick.front(), runs, QString()).ratio);
    }

    // The worst of the text screens, and the median of their speed-ups.
    std::printf("figure: png_ui_text_vs_imagemagick_x %.3f\n", *std::max_element(textRatios.begin(), textRatios.end()));
    std::printf("figure: png_photo_vs_imagemagick_x %.4f\n", photo.ratio);
    std::printf("figure: png_text_speedup_vs_qt_x %.2f\n", bench::median(textSpeedups));
    std::printf("figure: png_text_slowest_speedup_vs_qt_x %.2f\n",
                *std::min_element(textSpeedups.begin(), textSpeedups.end()));
    std::printf("figure: png_photo_speedup_vs_qt_x %.2f\n", photo.speedup);
    if (!captureRatios.empty())
        std::printf("figure: png_captures_vs_imagemagick_x %.3f\n",
                    *std::max_element(captureRatios.begin(), captureRatios.end()));
    return 0;
}
