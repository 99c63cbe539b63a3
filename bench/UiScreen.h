/*
 * Paints a made-up desktop in memory and cuts pieces of it into PNG files, as input for benches.
 * Painting runs back to front with one painter: background, then five windows, each covering parts
 * of those before it. Random choices come from a single generator, so adding or dropping one draw
 * changes whatever is painted after it. The cutting step takes the picture as an argument and
 * relies on its size.
 */
#pragma once

// A 3840×2160 desktop of UI: windows, text, flat fills and soft shadows, the
// kind of screen most captures show. The same every time (a fixed seed).

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QDir>
#include <QStringList>

namespace glimpsehold::bench {

// Needs a QGuiApplication to exist already, since it draws text with fonts.
inline QImage uiScreen()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    QRandomGenerator random(7);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient desktop(0, 0, 3840, 2160);
    desktop.setColorAt(0, QColor(38, 70, 120));
    desktop.setColorAt(1, QColor(150, 90, 140));
    // A new QImage holds uninitialised pixels; this fill covers them all.
    p.fillRect(image.rect(), desktop);

    const QStringList words = {u"capture"_qs, u"library"_qs, u"Inbox"_qs, u"folder"_qs, u"screenshot"_qs,
                               u"name"_qs, u"saved"_qs, u"Settings"_qs, u"const"_qs, u"return"_qs,
                               u"QImage"_qs, u"void"_qs, u"if"_qs, u"the"_qs, u"of"_qs, u"and"_qs};
    const auto line = [&](int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += words[int(random.bounded(words.size()))] + u' ';
        return text;
    };

    for (int w = 0; w < 5; ++w) {
        // Each window sits 520 right of and 260 below the last. The fifth starts at (2200, 1140)
        // and would end at (4100, 2440), so the image edge clips it.
        const QRect frame(120 + w * 520, 100 + w * 260, 1900, 1300);
        // Soft shadow, then the window.
        for (int s = 24; s > 0; s -= 2)
            p.fillRect(frame.adjusted(-s, -s + 12, s, s + 12), QColor(0, 0, 0, 6));
        QPainterPath shape;
        shape.addRoundedRect(frame, 14, 14);
        p.fillPath(shape, QColor(246, 246, 248));
        p.fillRect(QRect(frame.topLeft(), QSize(frame.width(), 64)), QColor(228, 228, 232));
        p.setPen(Qt::NoPen);
        for (int b = 0; b < 3; ++b) {
            p.setBrush(QColor::fromHsv(b * 40, 200, 240));
            p.drawEllipse(QPoint(frame.left() + 30 + b * 34, frame.top() + 32), 11, 11);
        }
        p.fillRect(QRect(frame.left(), frame.top() + 64, 380, frame.height() - 64), QColor(236, 236, 240));

        QFont font(u"DejaVu Sans"_qs);
        // Pixels rather than points, so the text size does not follow the screen's DPI.
        font.setPixelSize(22);
        p.setFont(font);
        p.setPen(QColor(40, 40, 48));
        for (int row = 0; row < 30; ++row) {
            // The text's baseline; the 24-pixel square runs from 20 above it to 4 below.
            const int y = frame.top() + 110 + row * 38;
            p.setBrush(QColor::fromHsv(int(random.bounded(360)), 140, 220));
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRect(frame.left() + 24, y - 20, 24, 24), 5, 5);
            p.setPen(QColor(40, 40, 48));
            p.drawText(frame.left() + 60, y, line(2));
        }
        font.setFamily(w % 2 ? u"DejaVu Sans Mono"_qs : u"DejaVu Serif"_qs);
        p.setFont(font);
        for (int row = 0; row < 32; ++row) {
            p.setPen(QColor::fromHsv(int(random.bounded(360)), 120 + int(random.bounded(100)), 90));
            p.drawText(frame.left() + 420 + int(random.bounded(4)) * 40, frame.top() + 110 + row * 36,
                       line(4 + int(random.bounded(8))));
        }
        // A few thumbnails with gradients.
        for (int t = 0; t < 4; ++t) {
            QLinearGradient g(0, 0, 200, 140);
            g.setColorAt(0, QColor::fromHsv(int(random.bounded(360)), 160, 230));
            g.setColorAt(1, QColor::fromHsv(int(random.bounded(360)), 200, 120));
            p.fillRect(QRect(frame.right() - 260, frame.top() + 120 + t * 170, 200, 140), g);
        }
    }
    return image;
}

/// `count` PNGs of 1440×900 in `folder` ("Shot 1.png", …), each a different
/// window-sized part of the 4K `screen`, as files a user would import.
inline QStringList writeWindowsOfScreen(const QImage &screen, const QString &folder, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int n = 0; n < count; ++n) {
        // The remainders keep the cut inside the screen: x stays below 2400, y below 1260. For n =
        // 25, 2425 wraps to 25 and 1325 to 65. The pair of offsets first repeats at n = 50,400.
        const QImage part = screen.copy((n * 97) % (3840 - 1440), (n * 53) % (2160 - 900), 1440, 900);
        const QString path = folder + u"/Shot %1.png"_qs.arg(n + 1);
        // PNG is lossless, so 90 affects only compression effort, not the pixels. A folder that
        // could not be created also shows up here, as a failed save.
        if (!part.save(path, "png", 90))
            qFatal("could not write %s", qPrintable(path));
        paths << path;
    }
    return paths;
}

} // namespace glimpsehold::bench
