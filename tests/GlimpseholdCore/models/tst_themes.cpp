/*
 * Checks the theme table and the decisions built on it: reading colour strings, choosing black or
 * white text, and settling whether the application, a window or the desktop is light or dark.
 * Palette strings pass through themeHexColor to become colours, and some of those feed the
 * contrast cases. For appearance, a palette's own lightness comes before the user's preference,
 * and the desktop's look is used where neither decides.
 */
#include "models/AppTheme.h"
#include "models/AppearanceRules.h"
#include "models/ThemeContrast.h"

#include "TestMain.h"

#include <QRegularExpression>
#include <QTest>

using namespace glimpsehold;

class tst_Themes : public QObject {
    Q_OBJECT
private slots:
    void titlesAndPalettes();
    void paletteStringsReadBackAsThemselves();
    void hexColor_data();
    void hexColor();
    void contrast_data();
    void contrast();
    void applicationScheme_data();
    void applicationScheme();
    void desktopScheme_data();
    void desktopScheme();
};

void tst_Themes::titlesAndPalettes()
{
    QStringList titles, dark;
    for (const AppTheme theme : allCases<AppTheme>()) {
        // Each theme must survive the trip to its raw string and back, or a theme kept as text
        // could not be restored.
        QCOMPARE(fromRaw<AppTheme>(rawValue(theme)), theme);
        titles << title(theme);
        // The first test guards the second: native has no palette to ask.
        if (palette(theme) && palette(theme)->isDark)
            dark << rawValue(theme);
    }
    // This fixes the order of allCases as well as the titles, so a theme added or moved has to be
    // entered here too. The dark list below must keep the same order.
    QCOMPARE(titles, (QStringList{u"Native"_qs, u"Paper"_qs, u"Clay"_qs, u"Matcha"_qs, u"Lavender"_qs, u"Fjord"_qs,
                                  u"Espresso"_qs, u"Plum"_qs, u"Midnight"_qs, u"Graphite"_qs, u"Ember"_qs, u"Tide"_qs}));
    QCOMPARE(dark, (QStringList{u"espresso"_qs, u"plum"_qs, u"midnight"_qs, u"graphite"_qs, u"ember"_qs, u"tide"_qs}));
    QVERIFY(!palette(AppTheme::native));
    // Raw values are lower case and matched exactly; "Native" is the title, so it finds nothing.
    QCOMPARE(fromRaw<AppTheme>(u"Native"), std::nullopt);
    // spot checks of the table against the values users see
    QCOMPARE(palette(AppTheme::paper)->surface, u"#FFFCF6");
    QCOMPARE(palette(AppTheme::tide)->onAccent, u"#10251F");
    QCOMPARE(palette(AppTheme::midnight)->accent, u"#A5B5FF");
}

// Every colour of every palette is "#RRGGBB" in upper case and reads back as itself.
void tst_Themes::paletteStringsReadBackAsThemselves()
{
    static const QRegularExpression form(u"^#[0-9A-F]{6}$"_qs);
    // The fields are listed by hand, so a colour added to ThemePalette is checked only once it is
    // added here.
    const QList<PaletteKey> keys{&ThemePalette::canvas,    &ThemePalette::sidebar,  &ThemePalette::surface,
                                 &ThemePalette::accent,    &ThemePalette::onAccent, &ThemePalette::text,
                                 &ThemePalette::secondary, &ThemePalette::selected, &ThemePalette::hover,
                                 &ThemePalette::border,    &ThemePalette::destructive, &ThemePalette::success};
    for (const AppTheme theme : allCases<AppTheme>()) {
        const std::optional<ThemePalette> colours = palette(theme);
        if (!colours)
            continue;
        for (const PaletteKey key : keys) {
            // Applies the pointer to member to the palette, then makes a QString for the pattern
            // and the comparison.
            const QString text = ((*colours).*key).toString();
            QVERIFY2(form.match(text).hasMatch(), qPrintable(rawValue(theme) + u' ' + text));
            // QColor::name() writes lower-case digits, while the table uses upper case.
            QCOMPARE(themeHexColor(text).name().toUpper(), text);
        }
    }
}

void tst_Themes::hexColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::newRow("palette form") << u"#28675F"_qs << QColor(40, 103, 95);
    QTest::newRow("lower-case digits") << u"#28675f"_qs << QColor(40, 103, 95);
    // the first character is dropped whatever it is
    QTest::newRow("no number sign") << u"28675F"_qs << QColor(0x08, 0x67, 0x5F);
    // This emoji takes two UTF-16 units, and both must go. Dropping one would leave half a
    // character in front of the digits and make the text unreadable.
    QTest::newRow("an emoji first") << u"🎨28675F"_qs << QColor(40, 103, 95);
    // the low 24 bits of any 32-bit number
    QTest::newRow("eight digits") << u"#FF123456"_qs << QColor(0x12, 0x34, 0x56);
    // Nine digits are fine because the value is what counts, and it is just 255.
    QTest::newRow("leading zeros beyond eight") << u"#0000000FF"_qs << QColor(0, 0, 0xFF);
    // Missing digits count as leading zeros, so FF lands in blue; it is not expanded to a grey or
    // a short form.
    QTest::newRow("short") << u"#FF"_qs << QColor(0, 0, 0xFF);
    // unreadable: opaque black
    QTest::newRow("empty") << QString() << QColor(Qt::black);
    QTest::newRow("number sign alone") << u"#"_qs << QColor(Qt::black);
    QTest::newRow("not a digit") << u"#G8675F"_qs << QColor(Qt::black);
    // Valid digits before the bad one are not used; the whole text counts as unreadable.
    QTest::newRow("a digit then junk") << u"#28675Z"_qs << QColor(Qt::black);
    // Number parsers often accept a leading sign or space, so both are tested as unreadable here.
    QTest::newRow("a sign") << u"#+8675F"_qs << QColor(Qt::black);
    QTest::newRow("space") << u"# 28675F"_qs << QColor(Qt::black);
    QTest::newRow("more than 32 bits") << u"#1000000000"_qs << QColor(Qt::black);
}

void tst_Themes::hexColor()
{
    QFETCH(QString, text);
    QFETCH(QColor, color);
    const QColor made = themeHexColor(text);
    QCOMPARE(made, color);
    // The result is opaque in every row, those with unreadable text included.
    QCOMPARE(made.alpha(), 255);
    QCOMPARE(made, made.toRgb()); // an RGB colour: equality includes how it was made
}

void tst_Themes::contrast_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
    // Contrast is (lighter + 0.05) / (darker + 0.05). At luminance 0.214, black gives 0.264 / 0.05
    // = 5.3 and white 1.05 / 0.264 = 4.0, so black wins.
    QTest::newRow("mid grey, luminance 0.214") << QColor::fromRgbF(0.5, 0.5, 0.5) << QColor(Qt::black);
    // Just across the turning point: 0.45 has a luminance near 0.171, where white reaches about
    // 4.8 and black 4.4.
    QTest::newRow("dark grey") << QColor::fromRgbF(0.45, 0.45, 0.45) << QColor(Qt::white);
    // read as sRGB whatever the colour was made in
    QTest::newRow("HSV yellow") << QColor::fromHsv(60, 255, 255) << QColor(Qt::black);
    // An invalid QColor has zero in its channels, so it is treated like black and gets white text.
    QTest::newRow("not a colour") << QColor() << QColor(Qt::white);
    QTest::newRow("paper accent") << themeHexColor(palette(AppTheme::paper)->accent) << QColor(Qt::white);
    QTest::newRow("midnight accent") << themeHexColor(palette(AppTheme::midnight)->accent) << QColor(Qt::black);
}

void tst_Themes::contrast()
{
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QCOMPARE(ThemeContrast::textColor(background), text);
}

void tst_Themes::applicationScheme_data()
{
    using P = AppearancePreference;
    using S = std::optional<ColorScheme>;
    QTest::addColumn<AppTheme>("theme");
    QTest::addColumn<AppearancePreference>("preference");
    QTest::addColumn<S>("application");
    QTest::addColumn<S>("window");
    // a palette's own lightness wins
    QTest::newRow("midnight, light") << AppTheme::midnight << P::light << S(ColorScheme::dark) << S(ColorScheme::dark);
    QTest::newRow("espresso, light") << AppTheme::espresso << P::light << S(ColorScheme::dark) << S(ColorScheme::dark);
    QTest::newRow("paper, dark") << AppTheme::paper << P::dark << S(ColorScheme::light) << S(ColorScheme::light);
    QTest::newRow("fjord, system") << AppTheme::fjord << P::system << S(ColorScheme::light) << S(ColorScheme::light);
    // native: the preference, or the desktop's look
    QTest::newRow("native, light") << AppTheme::native << P::light << S(ColorScheme::light) << S();
    QTest::newRow("native, dark") << AppTheme::native << P::dark << S(ColorScheme::dark) << S();
    QTest::newRow("native, system") << AppTheme::native << P::system << S() << S();
}

void tst_Themes::applicationScheme()
{
    QFETCH(AppTheme, theme);
    QFETCH(AppearancePreference, preference);
    QFETCH(std::optional<ColorScheme>, application);
    QFETCH(std::optional<ColorScheme>, window);
    QCOMPARE(AppearanceRules::applicationScheme(theme, preference), application);
    QCOMPARE(AppearanceRules::windowScheme(theme), window);
}

void tst_Themes::desktopScheme_data()
{
    using U = std::optional<std::uint32_t>;
    using G = std::optional<QString>;
    QTest::addColumn<U>("portal");
    QTest::addColumn<G>("gnome");
    QTest::addColumn<ColorScheme>("scheme");
    // The portal's 1 means dark and 2 means light. Both outrank GNOME's value, which says the
    // opposite in this row and the next.
    QTest::newRow("portal dark") << U(1) << G(u"default"_qs) << ColorScheme::dark;
    QTest::newRow("portal light wins over GNOME") << U(2) << G(u"prefer-dark"_qs) << ColorScheme::light;
    // 0 is an answer without a preference, so GNOME's value decides.
    QTest::newRow("portal without preference") << U(0) << G(u"prefer-dark"_qs) << ColorScheme::dark;
    // An unknown number gives no look of its own, and with no GNOME value either the result is
    // light.
    QTest::newRow("portal answers nonsense") << U(7) << G() << ColorScheme::light;
    QTest::newRow("no portal, GNOME dark") << U() << G(u"prefer-dark"_qs) << ColorScheme::dark;
    QTest::newRow("no portal, GNOME default") << U() << G(u"default"_qs) << ColorScheme::light;
    QTest::newRow("neither") << U() << G() << ColorScheme::light;
}

void tst_Themes::desktopScheme()
{
    QFETCH(std::optional<std::uint32_t>, portal);
    QFETCH(std::optional<QString>, gnome);
    QFETCH(ColorScheme, scheme);
    // An empty optional stands for a source that gave no answer, which differs from a portal that
    // answers 0, though both let GNOME's value decide.
    QCOMPARE(AppearanceRules::desktopScheme(portal, gnome), scheme);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_Themes)
#include "tst_themes.moc"
