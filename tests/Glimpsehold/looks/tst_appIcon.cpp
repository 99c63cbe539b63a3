/*
 * Checks how an application id becomes an icon, from desktop entries on disk through AppIconCache
 * to the AppIcon widget. A temporary data folder with its own entries and icon theme stands in for
 * the system's, and every fixture icon is one flat colour, so a single pixel tells which source
 * was used. Tests of the caching pass in a look-up function that counts its calls or changes its
 * answer. The data folder must be set up before the first desktop entry look-up in the process.
 */
#include "looks/AppIcon.h"
#include "looks/Symbols.h"
#include "looks/WindowPalettes.h"

#include "TestMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;

namespace {

QIcon solidIcon(QColor color)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Which part of a picture is drawn: the bounding box of pixels unlike the corner.
QRect drawnArea(const QImage &image)
{
    // The corner pixel has to be background for this to work. A picture of one colour gives an
    // empty rectangle, since no pixel is added.
    const QRgb background = image.pixel(0, 0);
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                area |= QRect(x, y, 1, 1);
    return area;
}

// A failed QVERIFY in a helper returns from the helper only. It marks the test as failed, but the
// caller runs on.
void writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

void writeIcon(const QString &path, QColor color)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(color);
    QVERIFY(image.save(path));
}

// The icon is asked for at 16 × 16 with a pixel ratio of 1, so (8, 8) lies near the middle on any
// screen. No icon gives an invalid colour, which is how the table below spells "not installed".
QColor colorOf(const std::optional<QIcon> &icon)
{
    return icon ? icon->pixmap(QSize(16, 16), 1.0).toImage().pixelColor(8, 8) : QColor();
}

} // namespace

class tst_AppIcon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void desktopEntryIcons_data();
    void desktopEntryIcons();
    void installedWithoutAnyIcon();
    void looksUpEachInstalledApplicationOnce();
    void notInstalledIsAskedAgain();
    void placeholderFillsMostOfTheSquare();
    void iconsShareOneImageAtTheirOwnSizes();

private:
    QTemporaryDir m_root;
};

// Installed applications and an icon theme of our own. GIO reads the data
// folders at its first look-up, which comes after this.
void tst_AppIcon::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString root = m_root.path();
    const auto entry = [&](const QString &id, const QString &iconLine) {
        writeFile(root + u"/applications/"_qs + id,
                  "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=true\n" + iconLine.toUtf8());
    };
    writeIcon(root + u"/art/files.png"_qs, Qt::red);
    entry(u"org.example.Files.desktop"_qs, u"Icon=%1/art/files.png\n"_qs.arg(root));
    entry(u"org.example.Themed.desktop"_qs, u"Icon=fixture-app\n"_qs);
    entry(u"org.example.Legacy.desktop"_qs, u"Icon=fixture-legacy\n"_qs);
    entry(u"org.example.Plain.desktop"_qs, u"Icon=no-such-icon\n"_qs);
    entry(u"org.example.Bare.desktop"_qs, QString());
    entry(u"org.example.Moved.desktop"_qs, u"Icon=%1/art/gone.png\n"_qs.arg(root));
    // The entry names an icon that exists, so Hidden=true is the one reason it can fail to show.
    writeFile(root + u"/applications/org.example.Retired.desktop"_qs,
              "[Desktop Entry]\nType=Application\nName=Retired\nExec=true\nIcon=fixture-app\nHidden=true\n");
    writeIcon(root + u"/pixmaps/fixture-legacy.png"_qs, Qt::green);
    // Qt finds theme icons through index.theme, so the folder listed there must match the path the
    // two icons are written to.
    writeFile(root + u"/icons/fixture/index.theme"_qs,
              "[Icon Theme]\nName=Fixture\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    writeIcon(root + u"/icons/fixture/48x48/apps/fixture-app.png"_qs, Qt::blue);
    writeIcon(root + u"/icons/fixture/48x48/apps/application-x-executable.png"_qs, Qt::gray);
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root));
    // This folder does not exist, which keeps the user's own desktop entries out of the results.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + u"/no-user-data"_qs));
}

// Runs before each test and undoes what the last one changed: installedWithoutAnyIcon switches to
// a theme that does not exist, and later tests would inherit it.
void tst_AppIcon::init()
{
    QIcon::setThemeSearchPaths({m_root.filePath(u"icons"_qs)});
    QIcon::setThemeName(u"fixture"_qs);
    QApplication::setPalette(WindowPalettes::forScheme(ColorScheme::light));
}

// Each fixture colour stands for one source: red an absolute path, blue the theme, green the
// pixmaps folder and gray the generic program icon. Gray therefore means that the entry was found
// but its own icon was not.
void tst_AppIcon::desktopEntryIcons_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QColor>("color"); // invalid: not installed
    QTest::newRow("an image file") << u"org.example.Files.desktop"_qs << QColor(Qt::red);
    QTest::newRow("a theme icon") << u"org.example.Themed.desktop"_qs << QColor(Qt::blue);
    QTest::newRow("a pixmaps folder file") << u"org.example.Legacy.desktop"_qs << QColor(Qt::green);
    // installed, its own icon nowhere: the generic program icon
    QTest::newRow("a name no theme has") << u"org.example.Plain.desktop"_qs << QColor(Qt::gray);
    QTest::newRow("no Icon key") << u"org.example.Bare.desktop"_qs << QColor(Qt::gray);
    QTest::newRow("a file since removed") << u"org.example.Moved.desktop"_qs << QColor(Qt::gray);
    // not installed, or not to be shown
    QTest::newRow("unknown") << u"org.example.Gone.desktop"_qs << QColor();
    QTest::newRow("hidden") << u"org.example.Retired.desktop"_qs << QColor();
    QTest::newRow("a path, not an id") << u"../applications/org.example.Files.desktop"_qs << QColor();
    QTest::newRow("an id without .desktop") << u"com.example.Viewer"_qs << QColor();
}

void tst_AppIcon::desktopEntryIcons()
{
    QFETCH(QString, id);
    QFETCH(QColor, color);
    QCOMPARE(colorOf(AppIconCache::desktopEntryIcon(id)), color);
}

// A missing icon has two meanings, and holds() tells them apart: Bare is installed and remembered,
// Gone is not. Files still comes out red without a theme, because its entry names an image by its
// full path.
void tst_AppIcon::installedWithoutAnyIcon()
{
    QIcon::setThemeName(u"glimpsehold-no-theme"_qs); // not even a generic icon
    AppIconCache cache;
    QVERIFY(!cache.icon(u"org.example.Bare.desktop"_qs));
    QVERIFY(cache.holds(u"org.example.Bare.desktop"_qs)); // installed: not asked again
    QVERIFY(!cache.icon(u"org.example.Gone.desktop"_qs));
    QVERIFY(!cache.holds(u"org.example.Gone.desktop"_qs));
    QCOMPARE(colorOf(cache.icon(u"org.example.Files.desktop"_qs)), QColor(Qt::red));
}

void tst_AppIcon::looksUpEachInstalledApplicationOnce()
{
    int asked = 0;
    // The look-up has three answers: an icon, an empty QIcon for an installed application with
    // nothing to show, and nullopt for one that is not installed. The first two are remembered.
    AppIconCache cache([&](const QString &id) -> std::optional<QIcon> {
        ++asked;
        if (id == u"org.example.Notes.desktop"_qs)
            return solidIcon(Qt::red);
        if (id == u"iconless.desktop"_qs)
            return QIcon(); // installed, but nothing to show
        return std::nullopt;
    });
    // A missing or empty id is answered without a look-up, so the count stays at 0.
    QVERIFY(!cache.icon(std::nullopt));
    QVERIFY(!cache.icon(QString()));
    QCOMPARE(asked, 0);

    QVERIFY(cache.icon(u"org.example.Notes.desktop"_qs));
    QVERIFY(cache.icon(u"org.example.Notes.desktop"_qs));
    QCOMPARE(asked, 1);

    QVERIFY(!cache.icon(u"iconless.desktop"_qs));
    QVERIFY(!cache.icon(u"iconless.desktop"_qs));
    QCOMPARE(asked, 2);
    QVERIFY(cache.holds(u"iconless.desktop"_qs));
}

// Remembering "not installed" would hide an application installed while the program runs. The
// look-up reads the flag by reference, so flipping it plays that installation.
void tst_AppIcon::notInstalledIsAskedAgain()
{
    bool installed = false;
    AppIconCache cache([&](const QString &) -> std::optional<QIcon> {
        return installed ? std::optional<QIcon>(solidIcon(Qt::red)) : std::nullopt;
    });
    QVERIFY(!cache.icon(u"later.desktop"_qs));
    QVERIFY(!cache.holds(u"later.desktop"_qs));
    installed = true;
    QVERIFY(cache.icon(u"later.desktop"_qs));
    QVERIFY(cache.holds(u"later.desktop"_qs));
}

void tst_AppIcon::placeholderFillsMostOfTheSquare()
{
    AppIconCache cache([](const QString &) { return std::optional<QIcon>(); });
    // No id and an id that is not found must both lead to the same placeholder.
    for (const std::optional<QString> &id : {std::optional<QString>(), std::optional<QString>(u"gone.desktop"_qs)}) {
        AppIcon icon(id, 40, nullptr, cache);
        // Nothing lays the widget out here, so it is given its preferred size by hand before it is
        // grabbed.
        icon.resize(icon.sizeHint());
        QCOMPARE(icon.size(), QSize(40, 40));
        // the symbol drawn 34 points large (85 % of 40), centred
        const QRect drawn = drawnArea(icon.grab().toImage());
        // The symbol need not fill its own 34-point square, so the widget's drawing is measured
        // against the symbol drawn alone. Only the extents are compared, which makes the ink
        // colour irrelevant; one pixel either way allows for rounding.
        const QRect alone = drawnArea(Symbols::pixmap(u"app.dashed", 34, Qt::black).toImage());
        QVERIFY2(std::abs(drawn.width() - alone.width()) <= 1, qPrintable(QString::number(drawn.width())));
        QVERIFY(std::abs(drawn.center().x() - 20) <= 1 && std::abs(drawn.center().y() - 20) <= 1);
    }
}

// The last pixel of each widget, (15, 15) and (47, 47), is red only if the image fills the whole
// square. Two widgets with one id and one cache cost a single look-up, although their sizes
// differ.
void tst_AppIcon::iconsShareOneImageAtTheirOwnSizes()
{
    int asked = 0;
    AppIconCache cache([&](const QString &) -> std::optional<QIcon> {
        ++asked;
        return solidIcon(Qt::red);
    });
    AppIcon small(u"org.example.Notes.desktop"_qs, 16, nullptr, cache);
    AppIcon large(u"org.example.Notes.desktop"_qs, 48, nullptr, cache);
    small.resize(small.sizeHint());
    large.resize(large.sizeHint());
    QCOMPARE(small.grab().toImage().pixelColor(15, 15), QColor(Qt::red));
    QCOMPARE(large.grab().toImage().pixelColor(47, 47), QColor(Qt::red));
    QCOMPARE(asked, 1);
}

GLIMPSEHOLD_TEST_MAIN(tst_AppIcon)
#include "tst_appIcon.moc"
