/*
 * Drives the Settings form through its widgets and checks that the controllers, the stored
 * preferences and the visible texts agree in both directions. Every test builds a Settings
 * fixture, whose sources() supplies the view, then finds controls by accessible name. A change
 * made by clicking is checked in the model and often in the raw defaults; one made on the model is
 * checked in the view. Recognition is held back by a fake so that queue counts can be observed.
 * The last two tests render the form and compare pixels.
 */
#include "../shell/ShellFakes.h"

#include "RawDefaults.h"
#include "ShortcutDoubles.h"
#include "ShortcutPrinting.h"
#include "PictureDifference.h"
#include "TestMain.h"
#include "looks/AppearanceController.h"
#include "models/SettingsRules.h"
#include "services/library/LibraryModel.h"
#include "services/shortcut/ShortcutCenter.h"
#include "services/text/TextRecognitionCoordinator.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindow.h"
#include "settings/ThemeCard.h"
#include "looks/ThemedLabel.h"

#include <QCheckBox>
#include <QPainter>
#include <QStyleOptionButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QCoro/QCoroSignal>

using namespace glimpsehold;
using namespace glimpsehold::test;
using M = KeyCombo::Modifiers;

// Lets the enum travel as a column of a data-driven test. The macro specializes a Qt template, so
// it stays outside the namespaces.
Q_DECLARE_METATYPE(glimpsehold::AppearancePreference)

namespace {

// Differs from the default capture combination, and the form is expected to print it as
// Alt+Shift+Super+K.
const KeyCombo controlOptionShiftK{40, M{M::control, M::option, M::shift}};

/// Holds every image until released, so the queue stays as it is; or cannot run at all.
class HoldingRecognizer final : public QObject, public TextRecognizer {
    Q_OBJECT
public:
    // Read when a recognition starts, so a test sets it before adding a capture.
    bool isUnavailable = false;
    [[nodiscard]] int revision() const override { return 1; }
    QCoro::Task<QString> recognizeText(QString) override
    {
        // Thrown inside a coroutine, the exception is kept in the task and reaches whoever awaits
        // it, not the caller that merely started it.
        if (isUnavailable)
            throw TextRecognizerUnavailable(u"Text recognition is unavailable: no engine."_qs);
        // One emission resumes the calls waiting at that moment. It isn't remembered, so a release
        // sent before a call gets here has no effect and has to be sent again.
        co_await qCoro(this, &HoldingRecognizer::released);
        co_return QString();
    }
signals:
    void released();
};

/// The four objects Settings shows, over a library in a temporary folder.
struct Settings {
    // Declared first so that it is destroyed last: the folder must outlive the library that works
    // in it.
    QTemporaryDir dir;
    // One store behind all four PreferenceStores below, so a test can read in values what any of
    // the objects wrote.
    std::shared_ptr<RawDefaults> defaults = std::make_shared<RawDefaults>();
    LibraryModel library{std::make_shared<NoTrasher>(), LibraryDirectory(dir.filePath(u"Library"_qs)),
                         PreferenceStore(defaults)};
    // Handed to the unique_ptr in the next member, which makes this a non-owning view for tests
    // that set up refusals or read the registered combination. It must be declared before
    // shortcuts, and must not be deleted here.
    FakeGlobalHotKey *hotKey = new FakeGlobalHotKey;
    ShortcutCenter shortcuts{PreferenceStore(defaults), std::unique_ptr<GlobalHotKey>(hotKey),
                             [] { return QList<KeyCombo>(); }};
    std::shared_ptr<HoldingRecognizer> recognizer = std::make_shared<HoldingRecognizer>();
    TextRecognitionCoordinator recognition{TextRecognitionCoordinator::Library::of(library), recognizer,
                                           PreferenceStore(defaults)};
    // The runtime and the desktop come before the controller that is given their addresses, so
    // both are still alive when it is destroyed.
    ThemeRuntime runtime;
    FakeDesktop desktop;
    AppearanceController appearance{PreferenceStore(defaults), &runtime, &desktop};

    // Read through the lambda in sources() at each call, so a test can change the answer while a
    // view exists.
    bool hasPermission = true;
    QStringList revealed;

    Settings()
    {
        // Loading comes before the connection, so signals sent during the load don't reach the
        // recognition queue. Later additions do, which is how a test fills it.
        library.load();
        QObject::connect(&library, &LibraryModel::recordsAdded, &recognition, &TextRecognitionCoordinator::enqueue);
    }
    // The body runs while every member still exists, so a recognition suspended in the fake can
    // resume and finish against live objects before they are torn down.
    ~Settings() { emit recognizer->released(); }

    [[nodiscard]] SettingsView::Sources sources()
    {
        // The order has to match the fields of Sources. Both lambdas capture this, so the fixture
        // must not be moved, and a view that may call them must not outlive it.
        return {library,
                shortcuts,
                recognition,
                appearance,
                [this] { return hasPermission; },
                [this](const QString &path) { revealed << path; }};
    }
};

// Searches all descendants but not root itself, and takes the first match of type T. It returns
// null when there is none, so a wrong name or type shows up as a null pointer.
template <typename T>
T *named(const QWidget *root, const QString &name)
{
    for (T *child : root->findChildren<T *>()) {
        if (child->accessibleName() == name)
            return child;
    }
    return nullptr;
}

/// The texts of every label on show, so a test asks what a person reads.
QStringList shownTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        // isVisibleTo() asks whether the label would be visible if root were shown. Most tests
        // never show the view, and a plain isVisible() would be false for every label in them.
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

bool shows(const QWidget *root, const QString &text)
{
    // Compares whole labels, not parts: a paragraph with a waiting count appended no longer
    // matches the paragraph alone.
    return shownTexts(root).contains(text);
}

// Returns every checked card rather than the first, so that two checked at once are noticed.
QList<ThemeCard *> checkedCards(const QWidget *root)
{
    QList<ThemeCard *> checked;
    for (ThemeCard *card : root->findChildren<ThemeCard *>()) {
        if (card->isSelectedTheme())
            checked << card;
    }
    return checked;
}

} // namespace

class tst_SettingsView : public QObject {
    Q_OBJECT
private slots:
    void sectionsInOrder();
    void exactlyOneThemeCardIsChecked();
    void clickingACardPersistsTheTheme();
    void nativeAppearanceOnlyUnderTheNativeTheme();
    void shortcutRowFollowsTheCentre();
    void refusedShortcutShowsItsProblemAndKeepsResetOn();
    void recognitionToggleAndWaitingCount();
    void unavailableRecognitionIsShown();
    void permissionRowReadsTheServiceWhenTheAppIsActive();
    void fileManagerSyncAndLocation();
    void readOnlyLibrarySaysSo();
    void oneWindowIsReusedAndGoesWithItsSources();
    void everyControlShowsItsFocus_data();
    void everyControlShowsItsFocus();
    void darkLookKeepsBoxesAndTheChosenSegmentVisible();
};

void tst_SettingsView::sectionsInOrder()
{
    Settings settings;
    SettingsView view(settings.sources());
    QStringList titles;
    // Only direct children count as sections, taken in the order of the parent's child list. An
    // extra direct child, even an unnamed one, would lengthen the list and fail the comparison.
    for (const QWidget *child : view.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        titles << child->accessibleName();
    QCOMPARE(titles, (QStringList{u"Appearance"_qs, u"Capture Shortcut"_qs, u"After Capture"_qs,
                                  u"Text Recognition"_qs, u"Permissions"_qs, u"File Manager"_qs, u"Library"_qs}));
    QCOMPARE(view.width(), SettingsView::formWidth);
    // The form has its final size before it is ever shown, with the height that its wrapped texts
    // need at the fixed width.
    QCOMPARE(view.height(), view.heightForWidth(SettingsView::formWidth));
}

void tst_SettingsView::exactlyOneThemeCardIsChecked()
{
    Settings settings;
    SettingsView view(settings.sources());
    QCOMPARE(view.findChildren<ThemeCard *>().size(), 12);
    // With no stored theme, native.
    QList<ThemeCard *> checked = checkedCards(&view);
    // Checked before first(), which must not be called on an empty list.
    QCOMPARE(checked.size(), 1);
    QCOMPARE(checked.first()->theme(), AppTheme::native);
    QCOMPARE(checked.first()->accessibleDescription(), u"Selected"_qs);

    // Changed elsewhere (the main menu), followed here.
    settings.appearance.setTheme(AppTheme::midnight);
    // Collected afresh because the earlier list is a snapshot of which cards were checked then.
    checked = checkedCards(&view);
    QCOMPARE(checked.size(), 1);
    QCOMPARE(checked.first()->theme(), AppTheme::midnight);
    QCOMPARE(named<ThemeCard>(&view, u"Native theme"_qs)->accessibleDescription(), u"Not selected"_qs);
    QVERIFY(shows(&view, u"Selected: Midnight. Changes apply immediately and are remembered."_qs));
}

void tst_SettingsView::clickingACardPersistsTheTheme()
{
    Settings settings;
    SettingsView view(settings.sources());
    view.resize(view.sizeHint());
    ThemeCard *paper = named<ThemeCard>(&view, u"Paper theme"_qs);
    QVERIFY(paper);
    QCOMPARE(paper->toolTip(), u"Apply Paper to all Glimpsehold windows"_qs);
    // The padding is part of the card.
    QTest::mouseClick(paper, Qt::LeftButton, {}, QPoint(2, 2));
    // One click has to pass through three places: the controller's state, the theme applied by the
    // runtime and the stored value that survives a restart.
    QCOMPARE(settings.appearance.theme(), AppTheme::paper);
    QCOMPARE(settings.runtime.selected(), AppTheme::paper);
    QCOMPARE(settings.defaults->values.value(u"colorTheme"_qs), QVariant(u"paper"_qs));
    QCOMPARE(checkedCards(&view), QList<ThemeCard *>{paper});

    // Again on the selected card: the same theme, nothing else.
    QSignalSpy changes(&settings.appearance, &AppearanceController::themeChanged);
    // Without a position the click lands in the middle of the card. The spy was created after the
    // first click, so it counts only this one.
    QTest::mouseClick(paper, Qt::LeftButton);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(settings.appearance.theme(), AppTheme::paper);
}

void tst_SettingsView::nativeAppearanceOnlyUnderTheNativeTheme()
{
    Settings settings;
    SettingsView view(settings.sources());
    // Looked up as a plain QWidget, since the test needs only its enabled state and the buttons
    // inside it.
    QWidget *picker = named<QWidget>(&view, u"Native appearance"_qs);
    QVERIFY(picker);
    QVERIFY(picker->isEnabled());
    QVERIFY(shows(&view, u"System follows your desktop. Light and Dark override it."_qs));

    QToolButton *dark = named<QToolButton>(picker, u"Dark"_qs);
    QVERIFY(dark);
    dark->click();
    QCOMPARE(settings.appearance.preference(), AppearancePreference::dark);
    QCOMPARE(settings.defaults->values.value(u"appearance"_qs), QVariant(u"dark"_qs));

    settings.appearance.setTheme(AppTheme::espresso);
    // The palette decides light or dark itself, so the picker is switched off rather than hidden,
    // and its explanation changes with it.
    QVERIFY(!picker->isEnabled());
    QVERIFY(shows(&view, u"This palette includes its own light or dark appearance. Choose Native to follow your "
                         u"desktop."_qs));
    // Changed elsewhere, followed here, even while off.
    settings.appearance.setPreference(AppearancePreference::light);
    // The picker is still disabled here: it has to track the preference so that it is right once
    // the native theme returns.
    QVERIFY(named<QToolButton>(picker, u"Light"_qs)->isChecked());
    QVERIFY(!dark->isChecked());
}

void tst_SettingsView::shortcutRowFollowsTheCentre()
{
    Settings settings;
    SettingsView view(settings.sources());
    auto *enabled = named<QCheckBox>(&view, u"Use a global shortcut"_qs);
    auto *reset = named<QPushButton>(&view, u"Reset"_qs);
    QVERIFY(enabled && reset);
    QVERIFY(enabled->isChecked());
    QVERIFY(!reset->isEnabled()); // the default, without a problem
    // Evaluated anew at each call, because the label changes or disappears as the test goes on. It
    // yields an empty string when no instruction is visible.
    const auto instruction = [&] {
        for (const QString &text : shownTexts(&view)) {
            if (text.startsWith(u"Press "_qs))
                return text;
        }
        return QString();
    };
    // Only the beginning is compared; the label goes on after these words.
    QVERIFY(instruction().startsWith(u"Press Ctrl+Alt+Super+S anywhere"_qs));

    // Changed on the centre instead of through the row, so what follows shows that the view
    // listens to it.
    QVERIFY(settings.shortcuts.change(controlOptionShiftK));
    QVERIFY(reset->isEnabled());
    QVERIFY(instruction().startsWith(u"Press Alt+Shift+Super+K anywhere"_qs));

    reset->click();
    QCOMPARE(settings.shortcuts.combo(), KeyCombo::defaultCapture());
    // The remembered combination and the one registered with the hot key service are separate
    // states, and Reset has to bring both back.
    QCOMPARE(settings.hotKey->registered(), KeyCombo::defaultCapture());
    QVERIFY(!reset->isEnabled());

    // Off: the row is off and nothing is said under it.
    enabled->click();
    QVERIFY(!settings.shortcuts.isEnabled());
    QCOMPARE(settings.defaults->values.value(u"captureShortcutEnabled"_qs), QVariant(false));
    QVERIFY(!reset->isEnabled());
    // The field's accessible name carries the combination, so finding it by this name also shows
    // that the default is kept while the shortcut is off.
    QVERIFY(!named<QWidget>(&view, u"Capture shortcut Ctrl+Alt+Super+S"_qs)->isEnabled());
    QCOMPARE(instruction(), QString());
    // Turned on from the centre this time, to check the way back from model to checkbox.
    settings.shortcuts.setEnabled(true);
    QVERIFY(enabled->isChecked());
    QVERIFY(!instruction().isEmpty());
}

void tst_SettingsView::refusedShortcutShowsItsProblemAndKeepsResetOn()
{
    Settings settings;
    SettingsView view(settings.sources());
    auto *reset = named<QPushButton>(&view, u"Reset"_qs);
    // Makes the fake refuse this combination, as if another application held it.
    settings.hotKey->heldElsewhere.insert(controlOptionShiftK);
    QVERIFY(!settings.shortcuts.change(controlOptionShiftK));
    const QString message = ShortcutProblem::inUseByAnotherApp().message();
    QVERIFY(shows(&view, message));
    // The form takes the height of what it shows now.
    QTRY_COMPARE(view.height(), view.heightForWidth(SettingsView::formWidth));
    const QWidget *library = named<QWidget>(&view, u"Library"_qs);
    // Library is the last section, so if it fits, nothing is cut off. bottom() is the last row
    // inside the rectangle, top + height − 1, hence the strict comparison.
    QVERIFY(library->geometry().bottom() < view.height());
    // The problem takes the place of the instruction; the two are not shown together.
    QVERIFY(!shownTexts(&view).join(u'\n').contains(u"Press "_qs));
    // The default is in place, yet Reset registers it again.
    QCOMPARE(settings.shortcuts.combo(), KeyCombo::defaultCapture());
    QVERIFY(reset->isEnabled());
    reset->click();
    QVERIFY(!settings.shortcuts.problem());
    QVERIFY(!shows(&view, message));
    QVERIFY(!reset->isEnabled());
}

void tst_SettingsView::recognitionToggleAndWaitingCount()
{
    Settings settings;
    SettingsView view(settings.sources());
    auto *recognize = named<QCheckBox>(&view, u"Recognize text in screenshots"_qs);
    QVERIFY(recognize && recognize->isChecked());
    const QString paragraph = u"Runs on this computer with Tesseract, in the background, so search can find words "
                              u"inside screenshots. Images are never changed or uploaded."_qs;
    QVERIFY(shows(&view, paragraph));

    // The picture's content doesn't matter, because the fake never looks at it.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Captures are taken at 9:00, 9:01 and 9:02. The fake holds the first, so the count of 3
    // expected below is the one in hand plus two in the queue.
    for (int minute = 0; minute < 3; ++minute)
        QCoro::waitFor(settings.library.addCapture(image, CaptureMode::entireScreen, std::nullopt,
                                                   QDateTime(QDate(2026, 2, 3), QTime(9, minute), Qt::UTC)));
    QTRY_VERIFY(shows(&view, paragraph + u"\n3 screenshots waiting."_qs));

    // Off: only the one in hand is left, then nothing.
    recognize->click();
    QVERIFY(!settings.recognition.isEnabled());
    QCOMPARE(settings.defaults->values.value(u"recognizeText"_qs), QVariant(false));
    // Either 0 or 1 is right, depending on how far the first image had come when recognition was
    // turned off. The next check derives its text from the same count and so holds for both.
    QVERIFY(settings.recognition.pendingCount() <= 1);
    QVERIFY(shows(&view, SettingsRules::textRecognitionStatus(settings.recognition.pendingCount())));
    // The one in hand may not have reached the recognizer yet: release until it has.
    QTRY_VERIFY((emit settings.recognizer->released(), shows(&view, paragraph)));

    // Switched on from the coordinator, so the checkbox has to follow a change it didn't make.
    settings.recognition.setEnabled(true);
    QVERIFY(recognize->isChecked());
}

void tst_SettingsView::unavailableRecognitionIsShown()
{
    Settings settings;
    settings.recognizer->isUnavailable = true;
    SettingsView view(settings.sources());
    const QString reason = u"Text recognition is unavailable: no engine."_qs;
    // The form can't know yet: the failure comes to light only when a first image is tried.
    QVERIFY(!shows(&view, reason));
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Must precede the capture. It keeps the expected warning out of the log and also fails the
    // test if that warning is never printed.
    QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(reason));
    QCoro::waitFor(settings.library.addCapture(image, CaptureMode::entireScreen, std::nullopt,
                                               QDateTime(QDate(2026, 2, 3), QTime(9, 0), Qt::UTC)));
    // Polled, because adding the capture may finish before its recognition has failed.
    QTRY_VERIFY(shows(&view, reason));
}

void tst_SettingsView::permissionRowReadsTheServiceWhenTheAppIsActive()
{
    Settings settings;
    // Set before the view is built, which reads the permission for its first display.
    settings.hasPermission = false;
    SettingsView view(settings.sources());
    const QString refused = u"This desktop session doesn’t let Glimpsehold read the screen. Screenshots need a "
                            u"session that allows screen capture, such as an X11 session."_qs;
    QVERIFY(shows(&view, u"Not allowed"_qs));
    QVERIFY(shows(&view, refused));
    // The desktop has no page that grants it: no button leads to one.
    for (const QPushButton *each : view.findChildren<QPushButton *>()) {
        QVERIFY2(!each->text().contains(u"Settings"_qs) && !each->text().contains(u"Privacy"_qs),
                 qPrintable(each->text()));
    }

    // Granted meanwhile: nothing changes until the app is active again.
    settings.hasPermission = true;
    // Emitting the signal by hand imitates switching applications without depending on a window
    // manager. Leaving the app must not trigger a new reading; only the return to active below
    // does.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(shows(&view, u"Not allowed"_qs));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(shows(&view, u"Allowed"_qs));
    QVERIFY(!shows(&view, refused));
}

void tst_SettingsView::fileManagerSyncAndLocation()
{
    Settings settings;
    SettingsView view(settings.sources());
    auto *sync = named<QCheckBox>(&view, u"Keep Glimpsehold and the file manager in sync"_qs);
    QVERIFY(sync);
    // Compared with the library instead of a literal, so the test doesn't depend on the default.
    QCOMPARE(sync->isChecked(), settings.library.syncsDeletionsWithFinder());
    sync->click();
    QCOMPARE(settings.library.syncsDeletionsWithFinder(), sync->isChecked());
    QCOMPARE(settings.defaults->values.value(u"syncDeletionsWithFinder"_qs), QVariant(sync->isChecked()));
    // The opposite direction: the library is given the value the box doesn't have, and the box
    // must follow.
    settings.library.setSyncsDeletionsWithFinder(!sync->isChecked());
    QCOMPARE(sync->isChecked(), settings.library.syncsDeletionsWithFinder());

    const QString root = settings.library.directory().root();
    QCOMPARE(named<QLineEdit>(&view, u"Library location"_qs)->text(), root);
    named<QPushButton>(&view, u"Show in File Manager"_qs)->click();
    // The fixture records every path passed to reveal, so this also checks that one click makes
    // exactly one call.
    QCOMPARE(settings.revealed, QStringList{root});
    QVERIFY(!shownTexts(&view).join(u'\n').contains(u"read-only"_qs));
}

void tst_SettingsView::readOnlyLibrarySaysSo()
{
    // A folder of its own, apart from the fixture's library, and declared before the model that
    // uses it so that it is removed afterwards.
    QTemporaryDir dir;
    const QString root = dir.filePath(u"Library"_qs);
    QVERIFY(QDir().mkpath(root));
    // A document from a newer version opens read-only.
    QFile document(root + u"/library.json"_qs);
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write(R"({"schemaVersion":999,"records":[]})");
    // Closing flushes the buffered text to disk; load() would otherwise find an incomplete
    // document.
    document.close();
    Settings settings;
    LibraryModel newer(std::make_shared<NoTrasher>(), LibraryDirectory(root), PreferenceStore(settings.defaults));
    newer.load();
    QVERIFY(newer.isReadOnly());
    // Needed only for its two callbacks. The view below gets the read-only library in place of the
    // fixture's, and the fixture's other objects.
    SettingsView::Sources sources = settings.sources();
    SettingsView view({newer, settings.shortcuts, settings.recognition, settings.appearance, sources.hasScreenRecording,
                       sources.reveal});
    QVERIFY(shows(&view, u"This library was created by a newer version of Glimpsehold and is open read-only."_qs));
}

void tst_SettingsView::oneWindowIsReusedAndGoesWithItsSources()
{
    // Held by pointer so that the test can destroy the sources while the window object lives on.
    auto settings = std::make_unique<Settings>();
    SettingsWindow settingsWindow(settings->sources());
    // Nothing is built until the first open().
    QVERIFY(!settingsWindow.window());
    settingsWindow.open();
    // A QPointer becomes null when the widget is deleted, which the end of this test relies on.
    QPointer<QWidget> window = settingsWindow.window();
    QVERIFY(window && window->isVisible());
    window->close();
    QVERIFY(!window->isVisible());
    settingsWindow.open();
    // Closing only hides the window; opening again shows the same widget.
    QCOMPARE(settingsWindow.window(), window.data());
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), u"Glimpsehold Settings"_qs);

    settings.reset();
    // No events are processed after the reset, so the window has to be deleted at once. A deferred
    // deletion would leave a view whose sources are gone, and this check would fail.
    QVERIFY(!window);
    settingsWindow.open(); // nothing left to show
    QVERIFY(!settingsWindow.window());
}

void tst_SettingsView::everyControlShowsItsFocus_data()
{
    QTest::addColumn<AppearancePreference>("look");
    QTest::newRow("light") << AppearancePreference::light;
    QTest::newRow("dark") << AppearancePreference::dark;
}

void tst_SettingsView::everyControlShowsItsFocus()
{
    QFETCH(AppearancePreference, look);
    Settings settings;
    settings.appearance.setPreference(look); // the app's style and palette
    SettingsView view(settings.sources());
    view.show();
    view.activateWindow();
    // Keyboard focus exists only in an active window; without the wait focusWidget() could be null
    // and the walk would end at once.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QWidget *first = view.findChildren<ThemeCard *>().first();
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab); // the window's focus now moves by the keyboard
    // Steps back after the Tab, so that the walk starts from the first card again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QSet<QWidget *> seen;
    // Ends when Tab comes round to a control already seen or when nothing has focus. The limit of
    // 60 stops a chain that never closes.
    while (QApplication::focusWidget() && !seen.contains(QApplication::focusWidget()) && seen.size() < 60) {
        QWidget *stop = QApplication::focusWidget();
        seen << stop;
        // Both pictures show the same form in the same state, so a difference between them comes
        // from the focus alone.
        const QImage focused = view.grab().toImage();
        stop->clearFocus();
        const QImage unfocused = view.grab().toImage();
        // Tab moves on from the focused widget, so focus must return to this stop before the walk
        // continues.
        stop->setFocus(Qt::TabFocusReason);
        QVERIFY2(plainlyApart(focused, unfocused),
                 qPrintable(u"no visible focus on "_qs + stop->metaObject()->className() + u" “"_qs +
                            stop->accessibleName() + u"”"_qs));
        QTest::keyClick(stop, Qt::Key_Tab);
    }
    // Guards the loop itself: a focus chain that ended after a few controls would otherwise pass
    // without having tested the rest.
    QVERIFY(seen.size() >= 15); // twelve theme cards, the appearance segments, the checkboxes, the buttons
}

void tst_SettingsView::darkLookKeepsBoxesAndTheChosenSegmentVisible()
{
    Settings settings;
    settings.appearance.setPreference(AppearancePreference::dark);
    SettingsView view(settings.sources());
    view.show();
    // Exposure is enough here, since this test paints but doesn't need keyboard focus.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QColor window = view.palette().color(QPalette::Window);
    // Adds up the distances of the three channels, from 0 to 765. A grey of 30 against one of 90
    // gives 3 × 60 = 180, just above the 150 used as the threshold below.
    const auto difference = [](const QColor &one, const QColor &other) {
        return std::abs(one.red() - other.red()) + std::abs(one.green() - other.green()) +
               std::abs(one.blue() - other.blue());
    };

    // An unchecked box keeps an edge that stands off the dark window.
    QCheckBox *box = view.findChildren<QCheckBox *>().first();
    // A checked box might pass through its fill or tick alone; unchecked, the edge has to be
    // visible by itself.
    box->setChecked(false);
    QStyleOptionButton option;
    // Copies the box's palette, rectangle and general state, but not whether it is checked, so
    // that flag is added separately.
    option.initFrom(box);
    option.state |= QStyle::State_Off;
    // Asks the style for the indicator's part of the checkbox, which leaves the label text out of
    // the measurement.
    option.rect = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    // Two pixels of window colour remain on every side, which keeps an edge drawn slightly outside
    // the rectangle in the picture.
    QImage indicator(option.rect.size() + QSize(4, 4), QImage::Format_ARGB32);
    indicator.fill(window);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&indicator);
        option.rect.moveTo(2, 2);
        box->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, box);
    }
    // Counts pixels: each comparison adds 1 or 0. A one-pixel outline of a 16 × 16 box would have
    // 60, so asking for 20 leaves room for rounded or softened corners.
    int edge = 0;
    for (int y = 0; y < indicator.height(); ++y) {
        for (int x = 0; x < indicator.width(); ++x)
            edge += difference(indicator.pixelColor(x, y), window) > 150;
    }
    QVERIFY2(edge >= 20, qPrintable(u"only %1 pixels of the box stand off the window"_qs.arg(edge)));

    // The chosen "Native appearance" segment is plainly apart from the others.
    QToolButton *dark = named<QToolButton>(&view, u"Dark"_qs);
    QToolButton *light = named<QToolButton>(&view, u"Light"_qs);
    QVERIFY(dark && light);
    QVERIFY(dark->isChecked());
    // Both segments are sampled at the same spot near the left edge, halfway down, so that their
    // backgrounds are compared.
    const QPoint inside(4, dark->height() / 2);
    const QColor chosen = dark->grab().toImage().pixelColor(inside);
    const QColor other = light->grab().toImage().pixelColor(inside);
    QVERIFY2(difference(chosen, other) > 150, "the chosen segment looks like the others");
}

// Both Q_OBJECT classes above live in this source, so the code generated for them has to be
// included here, after their definitions.
GLIMPSEHOLD_TEST_MAIN(tst_SettingsView)
#include "tst_settingsview.moc"
