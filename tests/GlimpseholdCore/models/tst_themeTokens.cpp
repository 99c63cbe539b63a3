/*
 * Checks the colours and motions that the interface takes from a theme. Each colour token is
 * resolved for the light and the dark look and compared with a fixed value: native has separate
 * greys for the two, while a palette mostly gives one colour for both. The lookup behind the
 * tokens is tested with a fallback of its own. Springs are tested by sampling their easing curves,
 * so their shape is checked as well as their duration.
 */
#include "models/Theme.h"
#include "models/TrayStyle.h" // one Spring for the theme and the tray

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

namespace {

// Colours made from fractions round to 16 bits a channel; a hair of slack.
bool near(const QColor &a, const QColor &b)
{
    // Neighbouring 8-bit levels lie about 0.0039 apart, so a tolerance of 0.002 absorbs rounding
    // but still catches a colour that is one step off.
    const auto close = [](double x, double y) { return std::abs(x - y) < 0.002; };
    return close(a.redF(), b.redF()) && close(a.greenF(), b.greenF()) && close(a.blueF(), b.blueF())
        && close(a.alphaF(), b.alphaF());
}

QColor grey(double level) { return QColor::fromRgbF(level, level, level); }
// The argument is the alpha, not a level: black(0.08) is a faint veil over what lies beneath,
// while grey(0.08) would be nearly solid black.
QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, opacity); }
QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, opacity); }
// Qt parses the expected value itself, so a mistake in themeHexColor cannot hide by appearing on
// both sides of the comparison.
QColor hex(const char *text) { return QColor(QString::fromLatin1(text)); }

} // namespace

class tst_ThemeTokens : public QObject {
    Q_OBJECT
private slots:
    void colors_data();
    void colors();
    void lookUpReturnsTheFallbackUnderNative();
    void springsSettleWhereTheyEnd_data();
    void springsSettleWhereTheyEnd();
    void hoverAnimationEasesOut();
};

void tst_ThemeTokens::colors_data()
{
    QTest::addColumn<DynamicColor>("token");
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("dark");
    // native: the desktop-dependent greys
    QTest::newRow("Shell.panel native") << Theme::Shell::panel(AppTheme::native) << grey(0.985) << grey(0.135);
    QTest::newRow("Shell.sidebarPanel native") << Theme::Shell::sidebarPanel(AppTheme::native) << grey(0.955) << grey(0.11);
    QTest::newRow("Shell.panelBorder native") << Theme::Shell::panelBorder(AppTheme::native) << black(0.08) << white(0.07);
    QTest::newRow("Shell.statusText native") << Theme::Shell::statusText(AppTheme::native) << black(0.62) << white(0.68);
    QTest::newRow("Shell.hover native") << Theme::Shell::hover(AppTheme::native) << black(0.05) << white(0.06);
    QTest::newRow("Shell.chrome native") << Theme::Shell::chrome(AppTheme::native) << grey(0.9) << grey(0.075);
    QTest::newRow("Shell.field native") << Theme::Shell::field(AppTheme::native) << grey(1) << grey(0.16);
    QTest::newRow("Group.hoverBackground native") << Theme::Group::hoverBackground(AppTheme::native) << black(0.045) << white(0.065);
    QTest::newRow("Group.background native") << Theme::Group::background(AppTheme::native) << black(0.025) << white(0.035);
    QTest::newRow("Group.hoverBorder native") << Theme::Group::hoverBorder(AppTheme::native) << black(0.11) << white(0.13);
    QTest::newRow("Group.border native") << Theme::Group::border(AppTheme::native) << black(0.05) << white(0.06);
    QTest::newRow("Card.border native") << Theme::Card::border(AppTheme::native) << black(0.07) << white(0.08);
    // The light card is opaque white, the dark one a thin white veil that lets the panel show
    // through.
    QTest::newRow("Card.background native") << Theme::Card::background(AppTheme::native) << grey(1) << white(0.065);
    // a palette gives one colour in both looks, from the right key
    QTest::newRow("Shell.panel paper") << Theme::Shell::panel(AppTheme::paper) << hex("#FFFCF6") << hex("#FFFCF6");
    QTest::newRow("Shell.sidebarPanel plum") << Theme::Shell::sidebarPanel(AppTheme::plum) << hex("#302537") << hex("#302537");
    QTest::newRow("Shell.chrome tide") << Theme::Shell::chrome(AppTheme::tide) << hex("#131D23") << hex("#131D23");
    QTest::newRow("Shell.statusText clay") << Theme::Shell::statusText(AppTheme::clay) << hex("#6A594D") << hex("#6A594D");
    QTest::newRow("Group.hoverBackground matcha") << Theme::Group::hoverBackground(AppTheme::matcha) << hex("#E8EDD9") << hex("#E8EDD9");
    QTest::newRow("Card.border fjord") << Theme::Card::border(AppTheme::fjord) << hex("#C6D5DC") << hex("#C6D5DC");
    QTest::newRow("onAccent tide") << Theme::onAccent(AppTheme::tide) << hex("#10251F") << hex("#10251F");
    // never from a palette
    QTest::newRow("thumbnailBackdrop") << Theme::Card::thumbnailBackdrop() << grey(0.93) << grey(0.12);
    // Espresso has a shadow of its own, equal in both looks. Plum, although also a palette, uses
    // the same pair as native: 0.09 in light and 0.35 in dark.
    QTest::newRow("Card.shadow espresso") << Theme::Card::shadow(AppTheme::espresso) << black(0.18) << black(0.18);
    QTest::newRow("Card.shadow plum") << Theme::Card::shadow(AppTheme::plum) << black(0.09) << black(0.35);
    QTest::newRow("Card.shadow native") << Theme::Card::shadow(AppTheme::native) << black(0.09) << black(0.35);
    // Hovering deepens the shadow, for espresso from 0.18 to 0.28.
    QTest::newRow("Card.hoverShadow espresso") << Theme::Card::hoverShadow(AppTheme::espresso) << black(0.28) << black(0.28);
    QTest::newRow("Card.hoverShadow paper") << Theme::Card::hoverShadow(AppTheme::paper) << black(0.16) << black(0.5);
    // white reads better than black on the desktop accent in both looks
    QTest::newRow("onAccent native") << Theme::onAccent(AppTheme::native) << QColor(Qt::white) << QColor(Qt::white);
}

void tst_ThemeTokens::colors()
{
    QFETCH(DynamicColor, token);
    QFETCH(QColor, light);
    QFETCH(QColor, dark);
    // On failure the colour held by the token is printed with its alpha, since many rows differ in
    // opacity alone.
    QVERIFY2(near(token.resolve(ColorScheme::light), light), qPrintable(token.light.name(QColor::HexArgb)));
    QVERIFY2(near(token.resolve(ColorScheme::dark), dark), qPrintable(token.dark.name(QColor::HexArgb)));
}

void tst_ThemeTokens::lookUpReturnsTheFallbackUnderNative()
{
    // Six different numbers, so mixed-up channels or swapped looks would show.
    const DynamicColor fallback{QColor(1, 2, 3), QColor(4, 5, 6)};
    for (const AppTheme theme : allCases<AppTheme>()) {
        // The pointer to member selects which palette colour is looked up, so one function serves
        // every field.
        const DynamicColor found = Theme::color(theme, &ThemePalette::destructive, fallback);
        if (theme == AppTheme::native)
            QCOMPARE(found, fallback);
        else
            QCOMPARE(found, DynamicColor(themeHexColor(palette(theme)->destructive)));
    }
}

void tst_ThemeTokens::springsSettleWhereTheyEnd_data()
{
    QTest::addColumn<Animation>("motion");
    QTest::addColumn<int>("shortest");
    QTest::addColumn<int>("longest");
    QTest::addColumn<int>("response");
    // A spring needs longer to settle than its response time, so the shortest duration allowed for
    // hover, 200, lies above its response of 180.
    QTest::newRow("hover") << Theme::Motion::hover() << 200 << 320 << 180;
    QTest::newRow("disclosure") << Theme::Motion::disclosure() << 420 << 620 << 380;
    // This spring comes from the tray's style and must meet the same limits, which ties both users
    // to one implementation.
    QTest::newRow("tray editor") << Animations::spring<TrayStyle::editorMotion>() << 340 << 700 << 340;
}

void tst_ThemeTokens::springsSettleWhereTheyEnd()
{
    QFETCH(Animation, motion);
    QFETCH(int, shortest);
    QFETCH(int, longest);
    QFETCH(int, response);
    QVERIFY2(motion.duration.count() >= shortest && motion.duration.count() <= longest,
             qPrintable(QString::number(motion.duration.count())));
    QCOMPARE(motion.easing.valueForProgress(0), 0.0);
    QCOMPARE(motion.easing.valueForProgress(1), 1.0);
    // no jump at the end, and a well-damped spring barely overshoots
    QVERIFY(std::abs(motion.easing.valueForProgress(0.99) - 1) < 0.002);
    double highest = 0;
    // 101 samples from 0 to 1 find the peak. It must lie strictly above 1, so a curve that merely
    // creeps up to its end fails, and an overshoot of 1% or more fails too.
    for (int step = 0; step <= 100; ++step)
        highest = std::max(highest, motion.easing.valueForProgress(step / 100.0));
    QVERIFY2(highest > 1 && highest < 1.01, qPrintable(QString::number(highest)));
    // a spring all but arrives after its response time
    const double atResponse = motion.easing.valueForProgress(double(response) / double(motion.duration.count()));
    QVERIFY2(std::abs(atResponse - 1) < 0.01, qPrintable(QString::number(atResponse)));
}

void tst_ThemeTokens::hoverAnimationEasesOut()
{
    const Animation &motion = Theme::Group::hoverAnimation();
    QCOMPARE(motion.duration, Duration(150));
    QCOMPARE(motion.easing.type(), QEasingCurve::BezierSpline);
    // A linear curve would stand at 0.5 halfway; reaching about 0.684 means that the motion is
    // quick first and slows down towards the end.
    QVERIFY(std::abs(motion.easing.valueForProgress(0.5) - 0.684) < 0.01);
    QCOMPARE(motion.easing.valueForProgress(1), 1.0);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_ThemeTokens)
#include "tst_themeTokens.moc"
