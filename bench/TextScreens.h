/*
 * Paints made-up desktops into images that serve as text-heavy input. textScreens() pairs names
 * with functions; calling one makes a canvas, seeds a random generator, opens a painter and passes
 * both by reference down through the drawing helpers, which paint from back to front. Every helper
 * leaves its pen, brush and font on the shared painter, so whatever is drawn next must set what it
 * relies on. The random numbers are one sequence per screen, so an added, removed or reordered
 * draw changes all that is painted after it. Text needs a QGuiApplication to exist first.
 */
#pragma once

// Screens full of text, as people capture them: a desktop of terminals, a
// file manager's icon view and a settings page, each at 1080p and 4K (the
// file manager and the settings at twice the scale there, as a 4K desktop
// runs them; the terminals at one, six or more of them side by side). Drawn
// with Qt's own text and shapes, the same every time (fixed seeds).

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>

namespace glimpsehold::bench {

namespace textscreens {

// The size is in pixels, not points, so the screen's DPI has no say in it. On a canvas with scale
// 2 these are logical pixels: 14 here covers 28 device pixels.
inline QFont font(const QString &family, int pixels, bool bold = false)
{
    QFont made(family);
    made.setPixelSize(pixels);
    made.setBold(bold);
    return made;
}

// An image of `size` device pixels drawn in logical pixels at `scale`.
inline QImage canvas(QSize size, qreal scale)
{
    // A new QImage of this kind holds undefined pixels. Each screen therefore begins by filling
    // its whole area, with wallpaper() or with a plain colour.
    QImage image(size, QImage::Format_RGB32);
    // This has to be set before a painter is opened on the image. From then on coordinates are
    // logical: 3840x2160 at scale 2 is painted as 1920x1080.
    image.setDevicePixelRatio(scale);
    return image;
}

// A desktop's wallpaper: soft light over a dark blue, as most defaults are.
inline void wallpaper(QPainter &p, QRectF area)
{
    QLinearGradient ground(area.topLeft(), area.bottomRight());
    ground.setColorAt(0, QColor(22, 42, 78));
    ground.setColorAt(1, QColor(60, 34, 88));
    p.fillRect(area, ground);
    // The glow sits right of and above the middle. For an area of 1920x1080 its centre is 960 +
    // 384, 540 - 180, which is (1344, 360), and its radius is 960.
    QRadialGradient glow(area.center() + QPointF(area.width() / 5, -area.height() / 6), area.width() / 2);
    glow.setColorAt(0, QColor(120, 160, 230, 90));
    // The same colour at zero alpha lets the glow fade out without an edge. Past the radius the
    // gradient goes on with this last stop, so the ground there stays as it was.
    glow.setColorAt(1, QColor(120, 160, 230, 0));
    p.fillRect(area, glow);
}

// The top panel: a clock, a few indicators, the open windows' names.
inline void panel(QPainter &p, qreal width, const QStringList &windows)
{
    p.fillRect(QRectF(0, 0, width, 28), QColor(30, 30, 34));
    p.setFont(font(u"DejaVu Sans"_qs, 13));
    p.setPen(QColor(230, 230, 235));
    p.drawText(QRectF(12, 0, 120, 28), Qt::AlignVCenter, u"Activities"_qs);
    // Names start 230 apart, at 130, 360 and 590. Three of them end at 810, short of the clock,
    // which starts at 880 on a panel 1920 wide.
    qreal x = 130;
    for (const QString &name : windows) {
        p.drawText(QRectF(x, 0, 220, 28), Qt::AlignVCenter, name);
        x += 230;
        // Tested after drawing, so the first name appears however narrow the panel is. The 400
        // keeps later names from starting near the indicators at the right end.
        if (x > width - 400)
            break;
    }
    p.drawText(QRectF(width / 2 - 80, 0, 160, 28), Qt::AlignCenter, u"Tue 14:32"_qs);
    // The dots have no outline. The painter is left without a pen, so text drawn after the panel
    // needs a new one.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(QColor(200, 200, 210));
        p.drawEllipse(QPointF(width - 30 - i * 26, 14), 6, 6);
    }
}

// A window frame as a light theme draws it: shadow, title bar, buttons.
inline QRectF windowFrame(QPainter &p, QRectF outer, const QString &title, bool dark = false)
{
    // Five faint rectangles, grown by 10, 8, 6, 4 and 2 and moved down by 4, lie on top of each
    // other. Their alpha adds up where they overlap, so the shadow gets darker towards the window.
    for (int s = 10; s > 0; s -= 2)
        p.fillRect(outer.adjusted(-s, -s + 4, s, s + 4), QColor(0, 0, 0, 10));
    QPainterPath shape;
    shape.addRoundedRect(outer, 8, 8);
    p.fillPath(shape, dark ? QColor(44, 44, 48) : QColor(235, 235, 237));
    p.setFont(font(u"DejaVu Sans"_qs, 13, true));
    p.setPen(dark ? QColor(225, 225, 228) : QColor(50, 50, 55));
    p.drawText(QRectF(outer.left(), outer.top(), outer.width(), 34), Qt::AlignCenter, title);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? QColor(70, 70, 76) : QColor(214, 214, 218));
    for (int b = 0; b < 3; ++b)
        p.drawEllipse(QPointF(outer.right() - 20 - b * 30, outer.top() + 17), 9, 9);
    // What is left for the content: below the title bar of 34 and one pixel in from the other
    // edges. Callers fill this area themselves, as only the frame's own colour is there.
    return outer.adjusted(1, 34, -1, -1);
}

// bounded() leaves out its upper limit, so the index is within the list. The list must not be
// empty, and each call moves the shared generator on.
inline QString pick(QRandomGenerator &random, const QStringList &from)
{
    return from[int(random.bounded(from.size()))];
}

// What a terminal shows: prompts, commands and their output in colours.
struct TerminalLine {
    // Pieces of one line from left to right, each with its colour. terminal() starts each piece
    // where the one before it ended, so spaces between them have to be part of the text.
    QList<std::pair<QString, QColor>> runs;
};

// Builds blocks of a prompt and its output until there are exactly `lines` lines. Both loops check
// the count, so the last block may be cut off, even right after its prompt. Zero or fewer gives an
// empty list.
inline QList<TerminalLine> terminalText(QRandomGenerator &random, int lines)
{
    const QColor plain(222, 222, 218), green(138, 226, 52), blue(114, 159, 207), cyan(52, 226, 226),
        grey(150, 150, 145), yellow(252, 233, 79), red(239, 41, 41);
    const QStringList names = {u"CMakeLists.txt"_qs, u"README.md"_qs, u"main.cpp"_qs, u"PNGEncoder.cpp"_qs,
                               u"LibraryModel.h"_qs, u"tst_library.cpp"_qs, u"screenshots"_qs, u"build"_qs,
                               u"docs"_qs, u"scripts"_qs, u"notes.txt"_qs, u"Makefile"_qs, u"archive.tar.gz"_qs,
                               u"config.json"_qs, u"run-tests"_qs, u"image-0042.png"_qs};
    const QStringList commands = {u"ls -l"_qs, u"git status"_qs, u"make -j8"_qs, u"cat notes.txt"_qs,
                                  u"grep -rn TODO src"_qs, u"ps aux | head"_qs, u"tail -f /var/log/syslog"_qs};
    const QStringList words = {u"the"_qs, u"capture"_qs, u"library"_qs, u"file"_qs, u"saved"_qs, u"error:"_qs,
                               u"warning:"_qs, u"Building"_qs, u"CXX"_qs, u"object"_qs, u"Linking"_qs,
                               u"return"_qs, u"const"_qs, u"auto"_qs, u"std::vector<int>"_qs, u"if"_qs, u"for"_qs,
                               u"0x7ffd"_qs, u"[100%]"_qs, u"kernel:"_qs, u"usb"_qs, u"connected"_qs};
    QList<TerminalLine> text;
    while (text.size() < lines) {
        text.append({{{u"ann@desk"_qs, green}, {u":"_qs, plain}, {u"~/src/glimpsehold"_qs, blue},
                      {u"$ "_qs + pick(random, commands), plain}}});
        // From 3 to 16 lines of output, as bounded(14) gives 0 to 13.
        const int output = 3 + int(random.bounded(14));
        // The kind holds for the whole block and does not depend on the command above it: 0 is a
        // folder listing, 1 is plain words, 2 is mostly grey words with some cyan lines.
        const int kind = int(random.bounded(3));
        for (int i = 0; i < output && text.size() < lines; ++i) {
            if (kind == 0) {
                const QString name = pick(random, names);
                // A name without a dot is listed as a folder: build gets drwxr-xr-x and blue,
                // main.cpp gets -rw-r--r-- and the plain colour.
                const bool folder = !name.contains(u'.');
                // Field widths keep the columns aligned: size in 7 places, day in 2, minutes
                // padded with a zero. The 1 before %4 belongs to the pattern, so hours run from 10
                // to 19. Size 4821, day 7, hour digit 4 and minute 5 end in "4821 Mar  7 14:05".
                const QString line = u"%1 1 ann ann %2 Mar %3 1%4:%5 "_qs
                                         .arg(folder ? u"drwxr-xr-x"_qs : u"-rw-r--r--"_qs)
                                         .arg(int(random.bounded(200000)), 7)
                                         .arg(1 + int(random.bounded(28)), 2)
                                         .arg(int(random.bounded(10)))
                                         .arg(int(random.bounded(60)), 2, 10, QChar(u'0'));
                text.append({{{line, plain}, {name, folder ? blue : name.endsWith(u".gz"_qs) ? red : plain}}});
            } else {
                QString line;
                const int count = 4 + int(random.bounded(10));
                for (int w = 0; w < count; ++w)
                    line += pick(random, words) + u' ';
                // The first word decides before the kind does, so a line that starts with error:
                // is red in either kind. The draw for cyan happens only when the other cases are
                // ruled out, so the colour chosen also affects how far the generator moves.
                const QColor colour = line.startsWith(u"error"_qs) ? red
                                      : line.startsWith(u"warning"_qs) ? yellow
                                      : kind == 1                      ? plain
                                                                       : (random.bounded(4) == 0 ? cyan : grey);
                text.append({{{line, colour}}});
            }
        }
    }
    return text;
}

// Works out how many lines fit, has terminalText() make that many and draws them piece by piece.
// The generator comes from the caller and carries on, so windows painted one after another show
// different text.
inline void terminal(QPainter &p, QRectF outer, int fontPixels, QRandomGenerator &random)
{
    const QRectF inside = windowFrame(p, outer, u"ann@desk: ~/src/glimpsehold"_qs, true);
    p.fillRect(inside, QColor(30, 30, 30));
    const QFont mono = font(u"DejaVu Sans Mono"_qs, fontPixels);
    p.setFont(mono);
    const qreal lineHeight = fontPixels * 1.25;
    // Rounded down to whole lines, with 8 pixels kept back for margins. A window 514 high has 479
    // inside; at font size 12 a line takes 15, and 471 / 15 gives 31 lines.
    const int lines = int((inside.height() - 8) / lineHeight);
    const QFontMetricsF metrics(mono);
    // drawText() with a point takes the baseline, not the top of the letters, so the ascent is
    // added to the upper margin.
    qreal y = inside.top() + 4 + metrics.ascent();
    for (const TerminalLine &line : terminalText(random, lines)) {
        qreal x = inside.left() + 6;
        for (const auto &[text, colour] : line.runs) {
            p.setPen(colour);
            p.drawText(QPointF(x, y), text);
            // Measured with the same font that is set on the painter, so the next colour follows
            // without a gap or an overlap.
            x += metrics.horizontalAdvance(text);
        }
        // After the loop y is the baseline one line below the last text, and the cursor is placed
        // from it.
        y += lineHeight;
    }
    // The cursor.
    p.fillRect(QRectF(inside.left() + 6, y - metrics.ascent(), metrics.averageCharWidth(), lineHeight),
               QColor(222, 222, 218));
}

// Sizes are shares of the box, so the icon scales with it. Only fillPath() is used, which leaves
// the painter's pen and brush alone.
inline void folderIcon(QPainter &p, QRectF box)
{
    QPainterPath tab;
    tab.addRoundedRect(QRectF(box.left(), box.top() + box.height() * 0.12, box.width() * 0.45, box.height() * 0.2),
                       4, 4);
    // The tab has to come first: it spans 12 to 32 % of the height and the front begins at 22 %,
    // so the front hides the tab's lower half and its round corners.
    p.fillPath(tab, QColor(62, 130, 215));
    QLinearGradient body(box.topLeft(), box.bottomLeft());
    body.setColorAt(0, QColor(128, 182, 245));
    body.setColorAt(1, QColor(78, 146, 228));
    QPainterPath front;
    front.addRoundedRect(QRectF(box.left(), box.top() + box.height() * 0.22, box.width(), box.height() * 0.7), 5, 5);
    p.fillPath(front, body);
}

// The page is 68 % of the box's width and centred, but the lines and the badge sit at fixed
// distances meant for a box of about 64: the last line is at 40 and the badge starts at 46. A much
// lower box would make them collide.
inline void documentIcon(QPainter &p, QRectF box, QColor badge)
{
    const QRectF page(box.left() + box.width() * 0.16, box.top(), box.width() * 0.68, box.height());
    p.setPen(QColor(190, 190, 195));
    p.setBrush(QColor(252, 252, 252));
    p.drawRoundedRect(page, 3, 3);
    p.setPen(QColor(200, 200, 205));
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(page.left() + 6, page.top() + 12 + i * 7), QPointF(page.right() - 6, page.top() + 12 + i * 7));
    p.setPen(Qt::NoPen);
    p.setBrush(badge);
    p.drawRoundedRect(QRectF(page.left() + 4, page.bottom() - 18, page.width() - 8, 12), 3, 3);
}

// Takes three hues from the generator, each from 0 to 359 as fromHsv() needs. The other two icons
// take none, so the kind of icon also affects the names that follow it.
inline void pictureIcon(QPainter &p, QRectF box, QRandomGenerator &random)
{
    const QRectF picture = box.adjusted(0, box.height() * 0.15, 0, -box.height() * 0.1);
    QLinearGradient sky(picture.topLeft(), picture.bottomLeft());
    sky.setColorAt(0, QColor::fromHsv(int(random.bounded(360)), 120, 240));
    sky.setColorAt(1, QColor::fromHsv(int(random.bounded(360)), 160, 150));
    p.fillRect(picture, sky);
    QPainterPath hill;
    hill.moveTo(picture.bottomLeft());
    // The curve is pulled towards its control point but does not reach it. That point lies 20 %
    // down the picture, the ends at 100 %, so the top of the hill is 60 % down.
    hill.quadTo(picture.center() + QPointF(0, -picture.height() * 0.3), picture.bottomRight());
    p.fillPath(hill, QColor::fromHsv(int(random.bounded(360)), 140, 110));
}

// Header, sidebar and grid are placed from 0, 0 and only the size of `screen` moves things, so its
// corner must be the origin. Sizes are in logical pixels.
inline void fileManager(QPainter &p, QRectF screen, QRandomGenerator &random)
{
    p.fillRect(screen, QColor(250, 250, 250));
    // Header bar: arrows, the path, a search field.
    p.fillRect(QRectF(0, 0, screen.width(), 48), QColor(235, 235, 237));
    p.setPen(QPen(QColor(60, 60, 65), 2));
    // Two strokes meet at the tip. For a = 0 the tip is on the left at x = 20, for a = 1 on the
    // right at x = 66, which gives a back and a forward arrow.
    for (int a = 0; a < 2; ++a) {
        const qreal x = 20 + a * 36;
        p.drawLine(QPointF(x + (a ? 10 : 0), 24), QPointF(x + (a ? 0 : 10), 16));
        p.drawLine(QPointF(x + (a ? 10 : 0), 24), QPointF(x + (a ? 0 : 10), 32));
    }
    p.setPen(QColor(40, 40, 45));
    p.setFont(font(u"DejaVu Sans"_qs, 14));
    p.drawText(QRectF(100, 0, 600, 48), Qt::AlignVCenter, u"Home  ›  Pictures  ›  Screenshots  ›  2024"_qs);
    p.setPen(QColor(200, 200, 205));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(screen.width() - 300, 9, 280, 30), 6, 6);
    p.setPen(QColor(150, 150, 155));
    p.drawText(QRectF(screen.width() - 285, 9, 260, 30), Qt::AlignVCenter, u"Search"_qs);

    // Sidebar: places and devices.
    const qreal sidebar = 220;
    p.fillRect(QRectF(0, 48, sidebar, screen.height() - 48), QColor(242, 242, 244));
    const QStringList places = {u"Recent"_qs, u"Starred"_qs, u"Home"_qs, u"Desktop"_qs, u"Documents"_qs,
                                u"Downloads"_qs, u"Music"_qs, u"Pictures"_qs, u"Videos"_qs, u"Trash"_qs,
                                u"Other Locations"_qs, u"Backup Drive"_qs, u"Network"_qs};
    p.setFont(font(u"DejaVu Sans"_qs, 14));
    for (int i = 0; i < places.size(); ++i) {
        const qreal y = 64 + i * 34;
        // Marks the folder that the path in the header goes through. The bar is painted before the
        // symbol and the name so that it lies beneath them.
        if (places[i] == u"Pictures"_qs)
            p.fillRect(QRectF(8, y - 4, sidebar - 16, 30), QColor(210, 222, 240));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 110, 118));
        p.drawRoundedRect(QRectF(20, y + 4, 14, 14), 3, 3);
        p.setPen(QColor(45, 45, 50));
        p.drawText(QRectF(46, y - 4, sidebar - 50, 30), Qt::AlignVCenter, places[i]);
    }

    // The icon grid.
    const QStringList stems = {u"Screenshot from 2024-03-"_qs, u"holiday-"_qs, u"report-final-v"_qs,
                               u"invoice_"_qs, u"IMG_"_qs, u"notes "_qs, u"project plan "_qs, u"scan"_qs};
    // The empty extension stands for a folder and selects folderIcon() below.
    const QStringList extensions = {u".png"_qs, u".pdf"_qs, u".txt"_qs, u".jpg"_qs, u".odt"_qs, u""_qs};
    // Chosen by the item's position in the grid, not by its type, so neighbouring documents differ
    // without using up random numbers.
    const QColor badges[] = {QColor(220, 70, 60), QColor(60, 140, 220), QColor(90, 180, 90), QColor(240, 160, 40)};
    const qreal cell = 120, icon = 64;
    p.setFont(font(u"DejaVu Sans"_qs, 13));
    int n = 0;
    // Only whole cells are drawn, and 30 pixels stay free for the status bar. In 1920x1080 logical
    // pixels that makes 7 rows of 13 cells, so n ends at 91.
    for (qreal y = 64; y + cell <= screen.height() - 30; y += cell + 10) {
        for (qreal x = sidebar + 20; x + cell <= screen.width() - 10; x += cell + 6, ++n) {
            const QString extension = extensions[int(random.bounded(extensions.size()))];
            const QString name = pick(random, stems) + QString::number(10 + random.bounded(90)) + extension;
            const QRectF box(x + (cell - icon) / 2, y, icon, icon);
            if (extension.isEmpty())
                folderIcon(p, box);
            else if (extension == u".png"_qs || extension == u".jpg"_qs)
                pictureIcon(p, box, random);
            else
                documentIcon(p, box, badges[n % 4]);
            // Set anew for each name, because documentIcon() leaves the painter without a pen and
            // the text would not show.
            p.setPen(QColor(35, 35, 40));
            // Breaking anywhere lets long names without spaces go on in a second line, where
            // breaking at words alone would find no place.
            p.drawText(QRectF(x, y + icon + 4, cell, 40), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere,
                       name);
        }
    }
    p.fillRect(QRectF(sidebar, screen.height() - 26, screen.width() - sidebar, 26), QColor(242, 242, 244));
    p.setPen(QColor(90, 90, 95));
    // n went up once per cell, so the number given here matches the icons on the screen.
    p.drawText(QRectF(sidebar + 12, screen.height() - 26, 600, 26), Qt::AlignVCenter,
               u"%1 items, free space: 73.0 GB"_qs.arg(n));
}

// Paints from back to front: wallpaper, panel, window, its sidebar, then groups of settings until
// the window is full. As in the file manager, `screen` must start at the origin, because the panel
// and the window are placed from there.
inline void settingsPage(QPainter &p, QRectF screen, QRandomGenerator &random)
{
    wallpaper(p, screen);
    panel(p, screen.width(), {u"Settings"_qs});
    const QRectF window(screen.width() * 0.12, 60, screen.width() * 0.76, screen.height() - 90);
    const QRectF inside = windowFrame(p, window, u"Settings"_qs);
    p.fillRect(inside, QColor(250, 250, 250));
    const qreal sidebar = 260;
    p.fillRect(QRectF(inside.topLeft(), QSizeF(sidebar, inside.height())), QColor(240, 240, 242));
    const QStringList categories = {u"Network"_qs, u"Bluetooth"_qs, u"Background"_qs, u"Appearance"_qs,
                                    u"Notifications"_qs, u"Search"_qs, u"Multitasking"_qs, u"Applications"_qs,
                                    u"Privacy & Security"_qs, u"Online Accounts"_qs, u"Sharing"_qs, u"Sound"_qs,
                                    u"Power"_qs, u"Displays"_qs, u"Mouse & Touchpad"_qs, u"Keyboard"_qs,
                                    u"Printers"_qs, u"Removable Media"_qs, u"Colour"_qs, u"Accessibility"_qs,
                                    u"System"_qs, u"About"_qs};
    p.setFont(font(u"DejaVu Sans"_qs, 14));
    for (int i = 0; i < categories.size(); ++i) {
        const qreal y = inside.top() + 12 + i * 38;
        // Stops before a category that would reach past the window's lower edge, so a low screen
        // shows a shorter list.
        if (y + 38 > inside.bottom())
            break;
        // Index 3 is Appearance, the page shown on the right. It goes by position, so a change to
        // the list above must keep the two in step.
        if (i == 3)
            p.fillRect(QRectF(inside.left() + 8, y, sidebar - 16, 34), QColor(215, 227, 244));
        p.setPen(Qt::NoPen);
        // Steps of 37 degrees keep neighbours apart in colour without taking random numbers; the
        // remainder keeps the hue below 360.
        p.setBrush(QColor::fromHsv((i * 37) % 360, 90, 150));
        p.drawRoundedRect(QRectF(inside.left() + 20, y + 9, 16, 16), 4, 4);
        p.setPen(QColor(40, 40, 45));
        p.drawText(QRectF(inside.left() + 48, y, sidebar - 56, 34), Qt::AlignVCenter, categories[i]);
    }

    // Leaves 60 pixels free on either side of the groups, hence 120 off the width.
    const qreal left = inside.left() + sidebar + 60, width = inside.width() - sidebar - 120;
    qreal y = inside.top() + 30;
    p.setPen(QColor(30, 30, 35));
    p.setFont(font(u"DejaVu Sans"_qs, 22, true));
    p.drawText(QPointF(left, y + 20), u"Appearance"_qs);
    y += 50;
    const QStringList labels = {u"Dark style"_qs, u"Accent colour"_qs, u"Show hidden files"_qs,
                                u"Large text"_qs, u"Cursor size"_qs, u"Animations"_qs, u"Hot corner"_qs,
                                u"Window buttons on the left"_qs, u"Clock shows seconds"_qs, u"Battery percentage"_qs,
                                u"Font"_qs, u"Scaling"_qs, u"Night light"_qs, u"Automatic screen lock"_qs};
    const QStringList notes = {u"Applies to windows and the desktop."_qs,
                               u"Used for selections and highlighted buttons."_qs,
                               u"Files whose names start with a dot."_qs,
                               u"Makes text larger everywhere, for easier reading."_qs,
                               u"Changes take effect the next time you log in."_qs};
    int group = 0, row = 0;
    // Going on only with more than 70 left means the height below comes out above 50, so y grows
    // each time and the loop ends.
    while (y + 70 < inside.bottom()) {
        // A group of rows in a rounded frame.
        const int rows = 3 + int(random.bounded(3));
        // The last group is cut to end 20 above the window's lower edge, whatever number of rows
        // was drawn for it.
        const qreal height = std::min<qreal>(rows * 64.0, inside.bottom() - 20 - y);
        const QRectF frame(left, y, width, height);
        p.setPen(QColor(220, 220, 224));
        p.setBrush(Qt::white);
        p.drawRoundedRect(frame, 10, 10);
        // Counts rows that fit whole, not `rows`, since the frame may have been cut. Five rows in
        // a frame cut to 150 show two: 128 fits, 192 does not.
        for (int r = 0; r * 64 + 64 <= height; ++r) {
            const qreal rowTop = y + r * 64;
            if (r > 0) {
                p.setPen(QColor(232, 232, 235));
                p.drawLine(QPointF(left + 16, rowTop), QPointF(left + width - 16, rowTop));
            }
            p.setPen(QColor(30, 30, 35));
            p.setFont(font(u"DejaVu Sans"_qs, 15));
            p.drawText(QPointF(left + 20, rowTop + 28), labels[row % labels.size()]);
            p.setPen(QColor(120, 120, 126));
            p.setFont(font(u"DejaVu Sans"_qs, 12));
            // The count rises only after label and note have both used it, and it runs on across
            // groups. With 14 labels and 5 notes each list starts over on its own: row 5 has the
            // sixth label and the first note.
            p.drawText(QPointF(left + 20, rowTop + 48), notes[row++ % notes.size()]);
            // The control on the right: a switch, a menu or colour dots.
            const qreal right = left + width - 20;
            // Adding the group shifts the order, so the first group starts with a switch, the
            // second with a menu and the third with dots. Switches and menus use the generator,
            // dots do not.
            switch ((group + r) % 3) {
            case 0: {
                const bool on = random.bounded(2) == 0;
                p.setPen(Qt::NoPen);
                p.setBrush(on ? QColor(53, 132, 228) : QColor(200, 200, 205));
                p.drawRoundedRect(QRectF(right - 50, rowTop + 20, 50, 26), 13, 13);
                p.setBrush(Qt::white);
                // The knob is centred in the round end of the track: 13 in from the right when on,
                // 37 when off, which is 13 from the left of a track 50 wide.
                p.drawEllipse(QPointF(on ? right - 13 : right - 37, rowTop + 33), 10, 10);
                break;
            }
            case 1:
                p.setPen(QColor(205, 205, 210));
                p.setBrush(QColor(246, 246, 248));
                p.drawRoundedRect(QRectF(right - 180, rowTop + 16, 180, 34), 6, 6);
                p.setPen(QColor(40, 40, 45));
                p.setFont(font(u"DejaVu Sans"_qs, 14));
                p.drawText(QRectF(right - 168, rowTop + 16, 140, 34), Qt::AlignVCenter,
                           pick(random, {u"Default"_qs, u"Cantarell 11"_qs, u"100 %"_qs, u"Medium"_qs}));
                p.drawText(QRectF(right - 30, rowTop + 16, 20, 34), Qt::AlignCenter, u"⌄"_qs);
                break;
            case 2:
                p.setPen(Qt::NoPen);
                for (int c = 0; c < 7; ++c) {
                    // Seven steps of 50 end at hue 300, within the range fromHsv() accepts.
                    p.setBrush(QColor::fromHsv(c * 50, 170, 210));
                    p.drawEllipse(QPointF(right - 12 - c * 30, rowTop + 33), 11, 11);
                }
                break;
            }
        }
        y += height + 34;
        ++group;
    }
}

} // namespace textscreens

/// A desktop of terminals full of text: six at 1080p, more at 4K.
inline QImage terminalsScreen(QSize size)
{
    // Scale 1 at both sizes, so image.rect(), which counts device pixels, is also the logical area
    // given to wallpaper().
    QImage image = textscreens::canvas(size, 1);
    // Each screen has a seed and generator of its own, so changing how one is drawn leaves the
    // others as they are.
    QRandomGenerator random(21);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    textscreens::wallpaper(p, image.rect());
    textscreens::panel(p, size.width(), {u"Terminal"_qs, u"Terminal"_qs, u"Terminal"_qs});
    const int columns = 3, rows = 2;
    // The grid has six windows at either size, and a larger screen makes each one larger. Below
    // the panel of 28 a cell is 640x526 at 1080p and 1280x1066 at 4K, which at their font sizes
    // holds 31 and 53 lines.
    const qreal width = size.width() / qreal(columns), height = (size.height() - 28) / qreal(rows);
    const int fontPixels = size.width() >= 3000 ? 15 : 12;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            textscreens::terminal(p, QRectF(c * width + 6, 28 + r * height + 6, width - 12, height - 12), fontPixels,
                                  random);
    return image;
}

/// A file manager's icon view over the whole screen.
inline QImage fileManagerScreen(QSize size, qreal scale)
{
    QImage image = textscreens::canvas(size, scale);
    QRandomGenerator random(22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Divides by the same scale the canvas was given, so the logical area fills the image exactly.
    // 3840x2160 at 2 gives 1920x1080, hence the same layout and random sequence as at 1080p, with
    // twice the pixels each way.
    textscreens::fileManager(p, QRectF(QPointF(0, 0), QSizeF(size) / scale), random);
    return image;
}

/// A settings window over the desktop.
inline QImage settingsScreen(QSize size, qreal scale)
{
    QImage image = textscreens::canvas(size, scale);
    QRandomGenerator random(23);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The area is in logical pixels here too; passing the device size at scale 2 would lay the
    // window out for a screen twice as wide and high as the image.
    textscreens::settingsPage(p, QRectF(QPointF(0, 0), QSizeF(size) / scale), random);
    return image;
}

// A screen and what to call it. The name is a bare pointer that is not owned, so it must outlive
// the struct, as a string literal does.
struct NamedScreen {
    const char *name;
    // Paints a new image at each call and keeps none, so time spent here is drawing time and a
    // caller that needs the picture again should hold on to it.
    std::function<QImage()> make;
};

/// Every text screen, 1080p and 4K.
inline QList<NamedScreen> textScreens()
{
    // The functions below copy these sizes. They run after textScreens() has returned, when a
    // reference to either would no longer be valid.
    const QSize hd(1920, 1080), uhd(3840, 2160);
    return {
        {"terminals 1920x1080", [hd] { return terminalsScreen(hd); }},
        {"terminals 3840x2160", [uhd] { return terminalsScreen(uhd); }},
        {"file manager 1920x1080", [hd] { return fileManagerScreen(hd, 1); }},
        {"file manager 3840x2160", [uhd] { return fileManagerScreen(uhd, 2); }},
        {"settings 1920x1080", [hd] { return settingsScreen(hd, 1); }},
        {"settings 3840x2160", [uhd] { return settingsScreen(uhd, 2); }},
    };
}

} // namespace glimpsehold::bench
