/*
 * Checks the app's icons by their pixels and the desktop entry by what its install script writes.
 * The tray icon is drawn over plain panels and its contrasting pixels counted, the window icon is
 * compared with a fresh drawing of the brand mark, and the script runs against a temporary data
 * folder whose files are then read back. The application is configured once before the tests,
 * which is where the window icon has to come from.
 */
#include "looks/GlimpseholdBrandIcon.h"
#include "looks/LooksResources.h"
#include "shell/ApplicationMain.h"
#include "shell/ShellIcon.h"

#include "TestMain.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;

namespace {

const QString sourceFolder = QStringLiteral(GLIMPSEHOLD_TEST_DATA "/../..");

// How many pixels of `icon`, drawn over `panel`, stand out from it clearly.
int pixelsThatStandOut(const QIcon &icon, int side, const QColor &panel)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(panel);
    {
        // The painter has to end with this block, before the image is read.
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
    }
    int count = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Adds one for each pixel over half the lightness range away from the panel. The light
            // panel has lightness 245/255, about 0.96, so a pixel must lie below about 0.46; the
            // dark one has about 0.14, so it must lie above about 0.64.
            count += std::abs(pixel.lightnessF() - panel.lightnessF()) > 0.5;
        }
    }
    return count;
}

QString entryValue(const QByteArray &entry, const QByteArray &key)
{
    for (const QByteArray &line : entry.split('\n')) {
        // The '=' belongs to the match, so "Icon" does not take a longer key that begins the same
        // way. The first match wins, and a missing key gives a null string.
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

} // namespace

class tst_ShellIcons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { configureApplication(); }
    void trayIconStandsOutOnLightAndDarkPanels_data();
    void trayIconStandsOutOnLightAndDarkPanels();
    void windowsCarryTheBrandMark();
    void theDesktopEntryMatchesTheWindowsAndShowsTheBrandMark();
};

void tst_ShellIcons::trayIconStandsOutOnLightAndDarkPanels_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QColor>("panel");
    for (const int side : {16, 22, 24, 32}) {
        QTest::addRow("%d px, light panel", side) << side << QColor(0xf6, 0xf5, 0xf4);
        QTest::addRow("%d px, dark panel", side) << side << QColor(0x24, 0x24, 0x24);
    }
}

void tst_ShellIcons::trayIconStandsOutOnLightAndDarkPanels()
{
    QFETCH(int, side);
    QFETCH(QColor, panel);
    const int standing = pixelsThatStandOut(ShellIcon::menuBarIcon(), side, panel);
    // The bar grows with the side: 32 of the 256 pixels at 16 px, 64 of the 1024 at 32 px.
    QVERIFY2(standing >= side * 2, qPrintable(QString::number(standing)));
}

void tst_ShellIcons::windowsCarryTheBrandMark()
{
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    // Both images are brought to this one format, since images of different formats may differ in
    // rounding alone.
    QImage brand(64, 64, QImage::Format_ARGB32_Premultiplied);
    brand.fill(Qt::transparent);
    {
        QPainter painter(&brand);
        QVERIFY(GlimpseholdBrandIcon::paint(painter, brand.rect()));
    }
    QCOMPARE(icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), brand);
}

void tst_ShellIcons::theDesktopEntryMatchesTheWindowsAndShowsTheBrandMark()
{
    QTemporaryDir data;
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Sends the script's output into the temporary folder instead of the user's own data folder.
    environment.insert(u"XDG_DATA_HOME"_qs, data.path());
    install.setProcessEnvironment(environment);
    install.start(sourceFolder + u"/scripts/install-desktop-entry"_qs, {u"/opt/glimpsehold/glimpsehold"_qs});
    QVERIFY(install.waitForFinished(10000));
    QCOMPARE(install.exitCode(), 0);

    QFile entry(data.filePath(u"applications/local.glimpsehold.Glimpsehold.desktop"_qs));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    // X11 names a Qt app's windows' class after the application's name
    QCOMPARE(entryValue(text, "StartupWMClass"), QCoreApplication::applicationName());
    QCOMPARE(entryValue(text, "Icon"), u"glimpsehold"_qs);

    QFile installed(data.filePath(u"icons/hicolor/scalable/apps/glimpsehold.svg"_qs));
    QVERIFY(installed.open(QIODevice::ReadOnly));
    LooksResources::ensureLoaded();
    QFile mark(u":/looks/GlimpseholdMark.svg"_qs);
    QVERIFY(mark.open(QIODevice::ReadOnly));
    QCOMPARE(installed.readAll(), mark.readAll()); // one drawing everywhere
}

GLIMPSEHOLD_TEST_MAIN(tst_ShellIcons)
#include "tst_shellicons.moc"
