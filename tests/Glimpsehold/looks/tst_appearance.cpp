/*
 * Checks how a stored theme and a light, dark or system preference turn into the palettes that
 * widgets show. AppearanceController reads and stores the choices, passes the theme to a
 * ThemeRuntime and sets the application palette, while GlimpseholdThemeModifier gives a window
 * root the look of the runtime's theme. Settings and desktop are in-memory fakes, but the
 * application palette is shared by all tests in the process, so a test that depends on it sets it
 * first or has a controller do so.
 */
#include "looks/AppearanceController.h"
#include "looks/GlimpseholdThemeModifier.h"
#include "looks/ThemeLook.h"
#include "looks/WindowPalettes.h"
#include "models/Theme.h"
#include "platform/settings/MemoryUserDefaults.h"

#include "TestMain.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QProxyStyle>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace glimpsehold;

namespace {

// Stands in for the desktop's light or dark setting. The new scheme is stored before the signal
// goes out, so a listener that reads colorScheme() in response gets the new value. The signal is
// sent even if the scheme stays the same.
class FakeDesktop final : public DesktopAppearance {
public:
    ColorScheme scheme = ColorScheme::light;
    ColorScheme colorScheme() const override { return scheme; }
    void change(ColorScheme next)
    {
        scheme = next;
        emit colorSchemeChanged();
    }
};

// Judges the application by the palette in force, not by what a controller reports, so it shows
// whether a choice was really applied.
ColorScheme applicationScheme()
{
    return ThemeLook::schemeOf(QApplication::palette());
}

// One controller over in-memory settings, its own runtime and a fake desktop.
struct Fixture {
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    ThemeRuntime runtime;
    FakeDesktop desktop;

    explicit Fixture(QVariant storedTheme = {}, QVariant storedPreference = {})
    {
        defaults->set(u"colorTheme"_qs, storedTheme);
        defaults->set(u"appearance"_qs, storedPreference);
    }
    std::unique_ptr<AppearanceController> controller()
    {
        return std::make_unique<AppearanceController>(PreferenceStore(defaults), &runtime, &desktop);
    }
    // A missing value reads as "(none)", so a comparison with a stored name fails visibly if
    // nothing was written.
    QString stored(const QString &key) const { return defaults->string(key).value_or(u"(none)"_qs); }
};

} // namespace

class tst_Appearance : public QObject {
    Q_OBJECT
private slots:
    void startsFromTheStoredChoicesWithoutApplying();
    void paletteLightnessWinsOverThePreference();
    void systemFollowsTheDesktopLive();
    void repeatedChoicesStoreAndApplyWithoutNotifying();
    void runtimeTellsOnlyOfAChange();
    void windowRootTakesTheThemesOwnLook();
    void windowRootFollowsThemeChanges();
    void openWindowsTakeTheLookAtOnce();
};

void tst_Appearance::startsFromTheStoredChoicesWithoutApplying()
{
    Fixture fixture(u"plum"_qs, u"dark"_qs);
    // Red belongs to neither scheme's look, so the Button colour further down shows whether
    // creating the controller touched the application palette.
    QApplication::setPalette(QPalette(Qt::red));
    QSignalSpy runtimeChanges(&fixture.runtime, &ThemeRuntime::selectedChanged);
    auto controller = fixture.controller();
    QCOMPARE(controller->theme(), AppTheme::plum);
    QCOMPARE(controller->preference(), AppearancePreference::dark);
    QCOMPARE(fixture.runtime.selected(), AppTheme::plum);
    // The spy exists before the controller, so it catches the one change that the constructor
    // makes when it moves the runtime from native to plum.
    QCOMPARE(runtimeChanges.size(), 1);
    QCOMPARE(QApplication::palette().color(QPalette::Button), QColor(Qt::red)); // untouched until apply()

    // a stored name of no theme reads as native, so the preference decides
    Fixture unknown(u"sepia"_qs, u"dark"_qs);
    auto fallback = unknown.controller();
    QCOMPARE(fallback->theme(), AppTheme::native);
    fallback->apply();
    QCOMPARE(applicationScheme(), ColorScheme::dark);
    // Applying also installs a style: a proxy style with Fusion as its base.
    auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
    QVERIFY(style);
    QCOMPARE(style->baseStyle()->name().toLower(), u"fusion"_qs);
}

// A theme with its own palette decides light or dark by itself, and the preference counts only
// under native. Midnight is therefore dark despite a light preference, and going back to native
// brings light again without setting the preference anew.
void tst_Appearance::paletteLightnessWinsOverThePreference()
{
    Fixture fixture;
    auto controller = fixture.controller();
    controller->setPreference(AppearancePreference::light);
    controller->setTheme(AppTheme::midnight);
    QCOMPARE(applicationScheme(), ColorScheme::dark);
    controller->setTheme(AppTheme::native);
    QCOMPARE(applicationScheme(), ColorScheme::light);

    // "dark" under a light palette is stored but waits for native
    controller->setTheme(AppTheme::paper);
    controller->setPreference(AppearancePreference::dark);
    QCOMPARE(fixture.stored(u"appearance"_qs), u"dark"_qs);
    QCOMPARE(applicationScheme(), ColorScheme::light);
    controller->setTheme(AppTheme::native);
    QCOMPARE(applicationScheme(), ColorScheme::dark);
    QCOMPARE(fixture.stored(u"colorTheme"_qs), u"native"_qs);
}

// The desktop starts out dark, so the light preference and the system preference give different
// results, and a later change of the desktop must arrive with no further call to the controller.
void tst_Appearance::systemFollowsTheDesktopLive()
{
    Fixture fixture;
    fixture.desktop.scheme = ColorScheme::dark;
    auto controller = fixture.controller();
    controller->setPreference(AppearancePreference::light);
    QCOMPARE(applicationScheme(), ColorScheme::light);
    controller->setPreference(AppearancePreference::system);
    QCOMPARE(applicationScheme(), ColorScheme::dark);
    fixture.desktop.change(ColorScheme::light);
    QCOMPARE(applicationScheme(), ColorScheme::light);

    // a forced look ignores the desktop's changes
    controller->setTheme(AppTheme::ember);
    // The desktop is light already, and the signal alone is what matters: a controller that
    // followed it here would turn the application light, while ember has to keep it dark.
    fixture.desktop.change(ColorScheme::light);
    QCOMPARE(applicationScheme(), ColorScheme::dark);
}

void tst_Appearance::repeatedChoicesStoreAndApplyWithoutNotifying()
{
    Fixture fixture(u"espresso"_qs, u"light"_qs);
    auto controller = fixture.controller();
    QSignalSpy themeChanges(controller.get(), &AppearanceController::themeChanged);
    QSignalSpy preferenceChanges(controller.get(), &AppearanceController::preferenceChanged);
    QSignalSpy runtimeChanges(&fixture.runtime, &ThemeRuntime::selectedChanged);

    // The stored values are removed and the palette is set to light behind the controller's back.
    // Choosing the same values again must restore both, so a setter that returned early on an
    // unchanged value would fail here.
    fixture.defaults->remove(u"colorTheme"_qs);
    fixture.defaults->remove(u"appearance"_qs);
    QApplication::setPalette(WindowPalettes::forScheme(ColorScheme::light));
    controller->setTheme(AppTheme::espresso);
    controller->setPreference(AppearancePreference::light);

    QCOMPARE(fixture.stored(u"colorTheme"_qs), u"espresso"_qs);
    QCOMPARE(fixture.stored(u"appearance"_qs), u"light"_qs);
    QCOMPARE(applicationScheme(), ColorScheme::dark); // applied again
    QCOMPARE(themeChanges.size(), 0);
    QCOMPARE(preferenceChanges.size(), 0);
    QCOMPARE(runtimeChanges.size(), 0);

    // A real change shows that the spies are connected, so the zeros above mean silence and not a
    // missed signal.
    controller->setTheme(AppTheme::tide);
    QCOMPARE(themeChanges.size(), 1);
    QCOMPARE(runtimeChanges.size(), 1);
    QCOMPARE(fixture.runtime.selected(), AppTheme::tide);
}

// A new runtime starts at native, so choosing native first is no change. Of the two calls with
// clay only the first counts, and the signal carries the new theme.
void tst_Appearance::runtimeTellsOnlyOfAChange()
{
    ThemeRuntime runtime;
    QSignalSpy changes(&runtime, &ThemeRuntime::selectedChanged);
    runtime.setSelected(AppTheme::native);
    QCOMPARE(changes.size(), 0);
    runtime.setSelected(AppTheme::clay);
    runtime.setSelected(AppTheme::clay);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.constFirst().constFirst().value<AppTheme>(), AppTheme::clay);
}

void tst_Appearance::windowRootTakesTheThemesOwnLook()
{
    QApplication::setPalette(WindowPalettes::forScheme(ColorScheme::light));
    // The runtime is declared before the root window, so it outlives the modifier applied to that
    // window.
    ThemeRuntime runtime;
    runtime.setSelected(AppTheme::espresso);
    QWidget root;
    // The label exists before the modifier is applied and gets no palette of its own, so its
    // colours show that the root's look reaches its children.
    auto *label = new QLabel(u"Inbox"_qs, &root);
    GlimpseholdThemeModifier::apply(&root, runtime);

    // espresso is dark even while the application is light
    QCOMPARE(ThemeLook::schemeOf(label->palette()), ColorScheme::dark);
    QCOMPARE(label->palette().color(QPalette::Highlight), QColor(0xD8, 0xB5, 0x8C));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xE9, 0xDF, 0xD2));
    QCOMPARE(label->palette().color(QPalette::HighlightedText), QColor(0x30, 0x2A, 0x25));
    const ThemeLook look(label, runtime);
    QCOMPARE(look(Theme::Card::thumbnailBackdrop()), DynamicColor::white(0.12));
    QCOMPARE(look(Theme::Card::shadow), DynamicColor::blackAlpha(0.18));

    // native: the window follows the application, and the look-ups give the fallbacks
    runtime.setSelected(AppTheme::native);
    QCOMPARE(label->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
    QCOMPARE(label->palette().color(QPalette::Highlight), QApplication::palette().color(QPalette::Highlight));
    QCOMPARE(ThemeLook(label, runtime)(Theme::Shell::panel), DynamicColor::white(0.985));
    QApplication::setPalette(WindowPalettes::forScheme(ColorScheme::dark));
    QCoreApplication::sendPostedEvents(); // widgets hear of the application palette by event
    // The same look-up gave 0.985 under the light palette and gives 0.135 now. With no theme
    // palette in play, the widget's own lightness picks the value.
    QCOMPARE(ThemeLook(label, runtime)(Theme::Shell::panel), DynamicColor::white(0.135));
}

void tst_Appearance::windowRootFollowsThemeChanges()
{
    QApplication::setPalette(WindowPalettes::forScheme(ColorScheme::light));
    ThemeRuntime runtime;
    QWidget root;
    auto *layout = new QVBoxLayout(&root);
    auto *label = new QLabel(u"Saved"_qs);
    // Adding the label to the layout makes it a child of root, which is how it comes to inherit
    // the root's palette.
    layout->addWidget(label);
    GlimpseholdThemeModifier::apply(&root, runtime);
    GlimpseholdThemeModifier::apply(&root, runtime); // a second call keeps one modifier
    QCOMPARE(root.findChildren<GlimpseholdThemeModifier *>().size(), 1);

    // Native is among the themes and has no palette of its own. It is then expected to show the
    // application's highlight and the light scheme set at the top. The loop changes the runtime on
    // one living window, so colours left over from the theme before would show up as a mismatch.
    for (const AppTheme theme : allCases<AppTheme>()) {
        runtime.setSelected(theme);
        const std::optional<ThemePalette> colours = palette(theme);
        const QColor highlight = colours ? themeHexColor(colours->accent)
                                         : QApplication::palette().color(QPalette::Highlight);
        QCOMPARE(label->palette().color(QPalette::Highlight), highlight);
        const ColorScheme scheme = colours && colours->isDark ? ColorScheme::dark : ColorScheme::light;
        QCOMPARE(ThemeLook::schemeOf(label->palette()), scheme);
    }
}

void tst_Appearance::openWindowsTakeTheLookAtOnce()
{
    // Left to a later turn of the loop, the change came after a launch's
    // first paint and drew every window again.
    Fixture fixture;
    auto controller = fixture.controller();
    controller->setPreference(AppearancePreference::light);
    QWidget window;
    // The label is declared after its parent so that it is destroyed first and leaves the parent's
    // list of children. The other way round, the window would delete an object on the stack.
    QLabel label(u"Inbox"_qs, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // No events are processed between this call and the checks, so both palettes must have changed
    // before the setter returned.
    controller->setPreference(AppearancePreference::dark);
    QCOMPARE(ThemeLook::schemeOf(window.palette()), ColorScheme::dark);
    QCOMPARE(ThemeLook::schemeOf(label.palette()), ColorScheme::dark);
}

// The moc code is included after the class it describes, which is declared in this .cpp and has no
// header of its own.
GLIMPSEHOLD_TEST_MAIN(tst_Appearance)
#include "tst_appearance.moc"
