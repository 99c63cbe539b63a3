/*
 * Checks the colours, sizes and pixels that the shared look code produces, largely by drawing into
 * an image and reading the pixels back. init() runs before each test and each table row, and puts
 * the theme, the palette and the icon theme back to a known state, because these are held for the
 * whole process and some tests change them. Table tests come in pairs: the slot ending in _data
 * fills the rows, and the slot without that ending fetches one row per run. Where drawn shapes
 * have soft edges, opaqueColors() leaves out the partly transparent pixels.
 */
#include "looks/GlimpseholdBrandIcon.h"
#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemePrimaryButton.h"
#include "looks/WindowPalettes.h"
#include "models/AppearancePreference.h"
#include "models/ScreenshotRecord.h"
#include "models/SystemColors.h"
#include "models/Theme.h"

#include "TestMain.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;

namespace {

// The colours in a picture, ignoring the antialiased edge pixels.
QSet<QRgb> opaqueColors(const QImage &image)
{
    QSet<QRgb> colors;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // An edge over a transparent background has an alpha below 255 and is left out. Over
            // an opaque fill the blended edge pixels have full alpha and do get in, so the button
            // test asks with contains() and not for an exact set.
            if (qAlpha(pixel) == 255)
                colors.insert(pixel);
        }
    }
    return colors;
}

// A grab renders the widget even if it was not shown, so the button test needs no window. The
// fixed format keeps the pixel reads independent of the platform's pixmap format.
QImage grabbed(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QStringList symbolsInUse()
{
    QStringList names{u"app.dashed"_qs, u"photo.badge.exclamationmark"_qs, u"camera.viewfinder"_qs,
                      // the naming window's
                      u"doc.on.doc"_qs, u"exclamationmark.triangle.fill"_qs, u"folder.fill"_qs,
                      u"square.and.arrow.down"_qs};
    // The modes and preferences come from allCases(), so a new case listed there is tested without
    // a change here. The names above are kept by hand.
    for (const CaptureMode mode : allCases<CaptureMode>())
        names << systemImage(mode);
    for (const AppearancePreference preference : allCases<AppearancePreference>())
        names << systemImage(preference);
    return names;
}

} // namespace

class tst_LooksWidgets : public QObject {
    Q_OBJECT
private slots:
    void init();
    void buttonPadding_data();
    void buttonPadding();
    void buttonColors_data();
    void buttonColors();
    void buttonPaintsItsState();
    void symbolsDrawWithoutAnIconTheme();
    void symbolsPreferTheDesktopTheme();
    void brandMarkFitsItsFrame();
    void textStylesSetPixelSizes();
};

void tst_LooksWidgets::init()
{
    ThemeRuntime::shared().setSelected(AppTheme::native);
    QApplication::setPalette(WindowPalettes::forScheme(ColorScheme::light));
    // With no search path and a theme name that is not installed, the desktop's own icon theme
    // cannot supply a symbol, so the results are the same on each machine.
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(u"glimpsehold-no-theme"_qs);
}

void tst_LooksWidgets::buttonPadding_data()
{
    QTest::addColumn<ControlSize>("size");
    QTest::addColumn<QMarginsF>("padding");
    // The margins are left, top, right, bottom. Large has a padding of its own; the three smaller
    // sizes share one.
    QTest::newRow("large") << ControlSize::large << QMarginsF(14, 9, 14, 9);
    QTest::newRow("regular") << ControlSize::regular << QMarginsF(12, 6, 12, 6);
    QTest::newRow("small") << ControlSize::small << QMarginsF(12, 6, 12, 6);
    QTest::newRow("mini") << ControlSize::mini << QMarginsF(12, 6, 12, 6);
}

void tst_LooksWidgets::buttonPadding()
{
    QFETCH(ControlSize, size);
    QFETCH(QMarginsF, padding);
    QCOMPARE(ThemePrimaryButtonStyle::padding(size), padding);
    ThemePrimaryButton button(u"Move to Trash"_qs);
    button.setControlSize(size);
    const QSize label = button.fontMetrics().size(Qt::TextSingleLine, button.text());
    // Padding counts on both sides: 12 and 6 add 24 to the label's width and 12 to its height.
    // Doubling left and top is enough because each row has equal opposite margins.
    QCOMPARE(button.sizeHint(), label + QSize(int(padding.left() * 2), int(padding.top() * 2)));
}

void tst_LooksWidgets::buttonColors_data()
{
    QTest::addColumn<AppTheme>("theme");
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("label");
    QTest::addColumn<QColor>("fill");
    const QColor accent = SystemColors::accent().light;
    QTest::newRow("native enabled") << AppTheme::native << ColorScheme::light << true << QColor(Qt::white) << accent;
    // The native theme has a disabled row per scheme because both its label and its fill differ
    // between light and dark.
    QTest::newRow("native disabled, light") << AppTheme::native << ColorScheme::light << false
                                            << SystemColors::secondaryLabel().light << DynamicColor::white(1);
    QTest::newRow("native disabled, dark") << AppTheme::native << ColorScheme::dark << false
                                           << SystemColors::secondaryLabel().dark << DynamicColor::white(0.16);
    QTest::newRow("paper enabled") << AppTheme::paper << ColorScheme::light << true << QColor(Qt::white)
                                   << QColor(0x28, 0x67, 0x5F);
    QTest::newRow("paper disabled") << AppTheme::paper << ColorScheme::light << false << QColor(0x5D, 0x63, 0x59)
                                    << QColor(0xFF, 0xFC, 0xF6);
    QTest::newRow("graphite enabled") << AppTheme::graphite << ColorScheme::dark << true << QColor(0x20, 0x22, 0x1E)
                                      << QColor(0xCE, 0xDF, 0x83);
}

void tst_LooksWidgets::buttonColors()
{
    QFETCH(AppTheme, theme);
    QFETCH(ColorScheme, scheme);
    QFETCH(bool, enabled);
    QFETCH(QColor, label);
    QFETCH(QColor, fill);
    const ThemeLook look(theme, scheme);
    // The last two arguments are enabled and pressed, so the colours of a state can be asked for
    // without a button in that state.
    const auto resting = ThemePrimaryButtonStyle::colors(look, enabled, false);
    QCOMPARE(resting.label, label);
    QCOMPARE(resting.fill, fill);
    QCOMPARE(resting.line.alpha(), 0);
    // pressing changes only the inner line: onAccent at 35 %
    const auto pressed = ThemePrimaryButtonStyle::colors(look, enabled, true);
    QCOMPARE(pressed.fill, fill);
    // rgb() drops the alpha, so this compares the colour alone; the opacity is checked on the next
    // line.
    QCOMPARE(pressed.line.rgb(), Theme::color(theme, &ThemePalette::onAccent, Theme::onAccent(theme)).resolve(scheme).rgb());
    // The tolerance allows for rounding: in 8 bits, 0.35 becomes 89 of 255, which reads back as
    // about 0.349.
    QVERIFY(std::abs(pressed.line.alphaF() - 0.35) < 0.01);
}

void tst_LooksWidgets::buttonPaintsItsState()
{
    ThemeRuntime::shared().setSelected(AppTheme::paper);
    ThemePrimaryButton button(u"Save"_qs);
    button.resize(button.sizeHint());
    // Two pixels down is still inside the padding, which is at least 6 at the top for each size,
    // so this pixel shows the fill and not the label.
    const QPoint topMiddle(button.width() / 2, 2);
    QCOMPARE(grabbed(button).pixelColor(topMiddle), QColor(0x28, 0x67, 0x5F));
    QVERIFY(opaqueColors(grabbed(button)).contains(QColor(Qt::white).rgb())); // the label

    button.setDown(true);
    const QColor edge = grabbed(button).pixelColor(button.width() / 2, 0);
    // 0x28 is 40, so red must be above 80. White at 35 % over 40 gives about 115, which leaves
    // room for a softened edge, while the plain accent stays at 40.
    QVERIFY2(edge.red() > 0x28 + 40, qPrintable(edge.name())); // the light inner line over the accent

    button.setDown(false);
    button.setEnabled(false);
    QCOMPARE(grabbed(button).pixelColor(topMiddle), QColor(0xFF, 0xFC, 0xF6));
}

void tst_LooksWidgets::symbolsDrawWithoutAnIconTheme()
{
    for (const QString &symbol : symbolsInUse()) {
        QVERIFY2(!Symbols::icon(symbol).isNull(), qPrintable(symbol));
        const QImage image = Symbols::pixmap(symbol, 24, QColor(0x12, 0x34, 0x56)).toImage();
        // An exact set of one colour proves two things below: a blank image would give an empty
        // set, and a symbol keeping its own colour would give another member.
        QCOMPARE(image.size(), QSize(24, 24));
        // drawn, and in the asked colour only
        QCOMPARE(opaqueColors(image), QSet<QRgb>{qRgb(0x12, 0x34, 0x56)});
    }
    QVERIFY(Symbols::icon(u"no.such.symbol").isNull());
    QImage canvas(20, 20, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn on it.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // An unknown name is reported by the return value, so a caller can tell that nothing was
    // drawn.
    QVERIFY(!Symbols::paint(painter, QRectF(0, 0, 20, 20), u"no.such.symbol", Qt::red));
    QVERIFY(Symbols::paint(painter, QRectF(0, 0, 20, 20), u"moon", Qt::red));
}

void tst_LooksWidgets::symbolsPreferTheDesktopTheme()
{
    QTemporaryDir themes;
    QVERIFY(QDir(themes.path()).mkpath(u"fixture/scalable/status"_qs));
    QFile index(themes.filePath(u"fixture/index.theme"_qs));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // QIcon finds a theme's folders through this index. The range from 8 to 512 lets the one
    // scalable file serve any size in between.
    index.write("[Icon Theme]\nName=Fixture\nDirectories=scalable/status\n\n"
                "[scalable/status]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
    // Closing writes out the buffered text; QIcon must find the index complete when it reads the
    // theme.
    index.close();
    // The moon's drawing is borrowed because any valid SVG will do: the test looks at the icon's
    // name, not at its picture.
    QVERIFY(QFile::copy(u":/looks/symbols/moon.svg"_qs,
                        themes.filePath(u"fixture/scalable/status/image-missing-symbolic.svg"_qs)));
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(u"fixture"_qs);

    // An icon from the theme carries the theme's name for it, while one built from our own drawing
    // has an empty name. That tells the two sources apart.
    QCOMPARE(Symbols::icon(u"photo.badge.exclamationmark").name(), u"image-missing-symbolic"_qs);
    QCOMPARE(Symbols::icon(u"sun.max").name(), QString()); // the theme lacks it: ours
    QVERIFY(!Symbols::icon(u"sun.max").isNull());
}

void tst_LooksWidgets::brandMarkFitsItsFrame()
{
    QSvgRenderer *mark = GlimpseholdBrandIcon::image();
    QVERIFY(mark);
    QCOMPARE(GlimpseholdBrandIcon::image(), mark); // loaded once
    // A square mark is at most 34 wide here and, centred on 50, spans x from 33 to 67. The pixels
    // at 20 and 80 must therefore stay clear, and the one at 50 must be covered.
    QImage canvas(100, 34, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        // The painter ends with this block, so the drawing is finished before the pixels are read.
        QPainter painter(&canvas);
        QVERIFY(GlimpseholdBrandIcon::paint(painter, QRectF(canvas.rect())));
    }
    // a square mark in a wide frame: centred, nothing beside it
    QCOMPARE(qAlpha(canvas.pixel(20, 17)), 0);
    QCOMPARE(qAlpha(canvas.pixel(80, 17)), 0);
    QCOMPARE(qAlpha(canvas.pixel(50, 17)), 255);
}

void tst_LooksWidgets::textStylesSetPixelSizes()
{
    const QFont title2 = TextStyles::font(TextStyle::title2);
    QCOMPARE(title2.pixelSize(), 17);
    // QFont answers -1 for the point size when the size was set in pixels, so this shows that the
    // font does not scale with the screen's dots per inch.
    QCOMPARE(title2.pointSize(), -1);
    QCOMPARE(TextStyles::font(TextStyle::caption).pixelSize(), 10);
    QCOMPARE(TextStyles::font(TextStyle::headline).weight(), QFont::DemiBold);
}

GLIMPSEHOLD_TEST_MAIN(tst_LooksWidgets)
#include "tst_looksWidgets.moc"
