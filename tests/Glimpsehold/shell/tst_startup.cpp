/*
 * Builds the whole app object from a set of factories and checks what it wires together: who hears
 * of a removal, a shortcut, a capture or a reopening, and in what order. Startup supplies the
 * factories and keeps the fakes they hand out, which write to one shared log; a typical test
 * starts the app, clears the log, emits a signal and compares the lines. Files and defaults that a
 * launch should meet must be in place before start(). Work the app queues shows up only once
 * events are processed.
 */
#include "NamingDoubles.h"
#include "ShellFakes.h"
#include "TestMain.h"

#include "RawDefaults.h"
#include "SettingsRestart.h"
#include "ShortcutDoubles.h"
#include "TestFiles.h"
#include "TestSupport.h"
#include "persistence/PreferenceSuite.h"
#include "persistence/PreferenceStore.h"
#include "platform/settings/SettingsUserDefaults.h"
#include "looks/AppearanceController.h"
#include "services/app/AppRouter.h"
#include "services/library/LibraryModel.h"
#include "services/shortcut/ShortcutCenter.h"
#include "services/text/TextRecognitionCoordinator.h"
#include "shared/AppContext.h"
#include "shell/GlimpseholdApp.h"
#include "library/LibraryAppWindow.h"
#include "library/LibraryWindowController.h"
#include "shell/MenuBarContent.h"
#include "services/tray/TrayController.h"
#include "services/tray/TrayDisplaysController.h"
#include "tray/RootTrayPlace.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;
using namespace glimpsehold::test;

namespace {

/// Never asked: the library of these tests holds no image.
class IdleRecognizer final : public TextRecognizer {
public:
    int revision() const override { return 1; }
    // Nothing is awaited, so a reading ends straight away with an empty text.
    QCoro::Task<QString> recognizeText(QString) override { co_return QString(); }
};

/// The app over a library in a temporary folder, with a fake for every place.
/// The fakes subscribe to the library as the real objects do, and log it.
struct Startup {
    // Members go in reverse order of declaration, so the folder outlasts everything that may still
    // write into it, and the log outlasts the fakes that were built with it.
    QTemporaryDir dir;
    CallLog log;
    std::shared_ptr<FakeCapture> capture = std::make_shared<FakeCapture>(log);
    std::shared_ptr<FakeTray> tray = std::make_shared<FakeTray>(log);
    std::shared_ptr<FakeNotices> notices = std::make_shared<FakeNotices>(log);
    FakeNamingPanel namingPanel;
    std::shared_ptr<RawDefaults> standardDefaults = std::make_shared<RawDefaults>();
    FakeDesktop desktop;
    // Empty until the app asks for its notices; from then on a copy of the context the app was
    // built with, for tests that look at its stores.
    std::optional<AppContext> builtContext;
    std::unique_ptr<GlimpseholdApp> app;

    // What the app posted for its own end runs while the fakes still exist.
    ~Startup()
    {
        app.reset();
        QCoreApplication::sendPostedEvents();
    }

    [[nodiscard]] QString libraryRoot() const { return dir.filePath(u"Library"_qs); }
    [[nodiscard]] QString stagingRoot() const { return dir.filePath(u"Glimpsehold Drag"_qs); }

    // Calls `action` for each removal the library tells, as long as the library lives.
    static void onRemoval(const AppContext &context, std::function<void(const QList<QUuid> &)> action)
    {
        // Slots run in the order they were connected. The order in which the app calls the
        // factories below is therefore the order in which a removal reaches naming, tray and text,
        // and the removal test checks just that.
        QObject::connect(context.library.get(), &LibraryModel::recordsRemoved, context.library.get(),
                         std::move(action));
    }

    // The factories capture this object, so it must stay where it is for as long as the app may
    // call them. A test can replace single factories before it hands the parts to the app.
    ShellParts parts()
    {
        ShellParts parts;
        parts.makeContext = [this] {
            AppContext context;
            context.environment = [this] {
                auto environment = QProcessEnvironment::systemEnvironment();
                // Points the app at the temporary library; the rest of the environment is passed
                // on as it is.
                environment.insert(u"GLIMPSEHOLD_DATA_DIR"_qs, libraryRoot());
                return environment;
            };
            context.standardDefaults = standardDefaults;
            // Calls the function assigned just above, so it has to come after it: the suite is
            // chosen from the environment that already names the temporary data folder.
            context.dataFolderDefaults = PreferenceSuite::forEnvironment(context.environment());
            context.dragStaging = DragStaging(stagingRoot());
            return context;
        };
        parts.trasher = std::make_shared<NoTrasher>();
        parts.makeCapture = [this](const AppContext &) { return capture; };
        parts.makeNaming = [this](const AppContext &context) {
            auto naming = std::make_shared<NamingCoordinator>(*context.library, namingPanel.factory());
            // The slot holds a share of the coordinator, which therefore lives at least as long as
            // this connection, that is, until the library goes.
            onRemoval(context, [this, naming](const QList<QUuid> &ids) {
                log.add(u"naming removed"_qs);
                naming->recordsRemoved(ids);
            });
            return naming;
        };
        parts.makeTray = [this](const AppContext &context) {
            onRemoval(context, [tray = tray](const QList<QUuid> &) { tray->pruneSelection(); });
            return tray;
        };
        parts.makeTextRecognition = [this](const AppContext &context) {
            auto library = TextRecognitionCoordinator::Library::of(*context.library);
            // start() reads the records first.
            library.records = [this, records = library.records, first = true]() mutable {
                // The exchange gives true on the first call and false from then on, so the log
                // gets one line for the start however often the records are read later.
                if (std::exchange(first, false))
                    log.add(u"text start"_qs);
                return records();
            };
            auto coordinator = std::make_shared<TextRecognitionCoordinator>(
                library, std::make_shared<IdleRecognizer>(), context.preferences());
            onRemoval(context, [this](const QList<QUuid> &) { log.add(u"text removed"_qs); });
            return coordinator;
        };
        parts.makeAppearance = [this](const AppContext &) {
            // Reads the same defaults object the tests fill, so a theme put there before start()
            // is the one applied. The desktop is lent as a plain pointer and must outlive the
            // controller.
            return std::make_shared<AppearanceController>(PreferenceStore(standardDefaults), nullptr, &desktop);
        };
        parts.makeFolderFinder = [this](const AppContext &) { return std::make_shared<FakeFolderFinder>(log); };
        parts.makeShortcuts = [](const AppContext &) {
            return std::make_shared<ShortcutCenter>(PreferenceStore(std::make_shared<RawDefaults>()),
                                                    std::make_unique<FakeGlobalHotKey>(),
                                                    [] { return QList<KeyCombo>(); });
        };
        parts.makeNotices = [this](const AppContext &context) {
            // Keeps the context for the test in passing; the fake itself needs nothing from it.
            builtContext = context;
            return notices;
        };
        parts.makeLibraryContent = [](const AppContext &) { return new QWidget; };
        parts.beep = [this] { log.add(u"beep"_qs); };
        return parts;
    }

    // Runs the app's constructor only. The launch itself is a separate call to launched(), which
    // tests make when they need it.
    GlimpseholdApp &start()
    {
        app = std::make_unique<GlimpseholdApp>(parts());
        return *app;
    }
};

/// Logs "appearance apply" when the app's palette changes.
class AppliedPaletteProbe final : public QObject {
public:
    explicit AppliedPaletteProbe(CallLog &log) : m_log(log) { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter on the application object sees the events of every object in its thread, so the
        // receiver is checked too; otherwise events sent to other objects could add lines.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            m_log.add(u"appearance apply"_qs);
        // False lets the event go on to its receiver: the probe only watches.
        return false;
    }

private:
    CallLog &m_log;
};

} // namespace

class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void removalClearsSelectionThenTellsNamingTrayAndTextInOrder_data();
    void removalClearsSelectionThenTellsNamingTrayAndTextInOrder();
    void shortcut_data();
    void shortcut();
    void captureShowsAHiddenEnabledTray_data();
    void captureShowsAHiddenEnabledTray();
    void captureProblemsBecomeNotices();
    void theCaptureKnowsWhileTextIsRead();
    void trayChangesDismissTheNotice();
    void standardTrayAnswersTheLaunchTheMenuAndCaptures();
    void deferredWorkRunsInOrderAroundTheLaunchBlock();
    void queuedWorkGoesWithTheApp();
    void reopenDismissesTheNoticeAndOpensTheLibrary();
    void folderFinderToggles();
    void dataFolderMovesOnlyItsOwnStores();
    void dragCopiesOfAnEarlierRunAreGone();
    void launchNoticesAreShown_data();
    void launchNoticesAreShown();
    void damagedSettingsAreSetAsideAndToldOnce_data();
    void damagedSettingsAreSetAsideAndToldOnce();
};

void tst_Startup::initTestCase()
{
    // Settings files and any stray library stay inside the test's own folder.
    static QTemporaryDir home;
    // Set in the process itself, before any app is built, because Startup copies the system
    // environment and the settings classes look up their folder on their own.
    qputenv("XDG_CONFIG_HOME", home.filePath(u"config"_qs).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(u"data"_qs).toUtf8());
}

void tst_Startup::removalClearsSelectionThenTellsNamingTrayAndTextInOrder_data()
{
    QTest::addColumn<bool>("selectedIsRemoved");
    QTest::newRow("selected record removed") << true;
    QTest::newRow("other record removed") << false;
}

void tst_Startup::removalClearsSelectionThenTellsNamingTrayAndTextInOrder()
{
    QFETCH(bool, selectedIsRemoved);
    Startup startup;
    auto &app = startup.start();
    const QUuid kept = QUuid::createUuid();
    const QUuid removed = QUuid::createUuid();
    // Selected before the spy is connected, so a "selection cleared" line can only come from the
    // removal.
    app.router().setSelectedRecordID(selectedIsRemoved ? removed : kept);
    QObject::connect(&app.router(), &AppRouter::selectedRecordIDChanged, &app,
                     [&] { startup.log.add(u"selection cleared"_qs); });
    startup.log.calls.clear();

    // Two ids go in one signal, yet each listener is expected to log a single line: a removal is
    // told once as a batch, not once per record.
    emit app.library().recordsRemoved({removed, QUuid::createUuid()}); // as the library tells a removal

    QStringList expected{u"naming removed"_qs, u"tray prune"_qs, u"text removed"_qs};
    if (selectedIsRemoved)
        expected.prepend(u"selection cleared"_qs);
    // The whole list is compared, so the selection must be cleared before naming, tray and text
    // hear of the removal, and no further line may appear.
    QCOMPARE(startup.log.calls, expected);
    QCOMPARE(app.router().selectedRecordID(), selectedIsRemoved ? std::nullopt : std::optional(kept));
}

void tst_Startup::shortcut_data()
{
    QTest::addColumn<bool>("capturing");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("during a capture") << true << QStringList{u"beep"_qs};
    QTest::newRow("idle") << false << QStringList{u"chooser Ctrl+Alt+Super+S"_qs};
}

void tst_Startup::shortcut()
{
    QFETCH(bool, capturing);
    QFETCH(QStringList, calls);
    Startup startup;
    auto &app = startup.start();
    startup.capture->capturing = capturing;
    startup.log.calls.clear();

    emit app.shortcuts().triggered();

    QCOMPARE(startup.log.calls, calls);
}

void tst_Startup::captureShowsAHiddenEnabledTray_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QStringList>("calls");
    // The 7 is the second argument of the captured signal and must come back in the notice's line.
    // Only a tray that is both enabled and hidden is shown, and that happens before the notice.
    QTest::newRow("enabled, hidden") << true << false << QStringList{u"tray show"_qs, u"notice captured 7"_qs};
    QTest::newRow("already visible") << true << true << QStringList{u"notice captured 7"_qs};
    QTest::newRow("switched off") << false << false << QStringList{u"notice captured 7"_qs};
}

void tst_Startup::captureShowsAHiddenEnabledTray()
{
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QFETCH(QStringList, calls);
    Startup startup;
    startup.start();
    startup.tray->enabled = enabled;
    startup.tray->visible = visible;
    startup.log.calls.clear();

    emit startup.capture->captured(ScreenshotRecord{}, 7u);

    QCOMPARE(startup.log.calls, calls);
}

void tst_Startup::theCaptureKnowsWhileTextIsRead()
{
    Startup startup;
    auto &app = startup.start();
    // Reading must be on from the start; otherwise the capture added below would never be read and
    // the wait would run out.
    QVERIFY(app.textRecognition().isEnabled());
    startup.log.calls.clear();
    QImage screen(40, 30, QImage::Format_RGB32);
    screen.fill(Qt::darkCyan);
    test::run(app.library().addCapture(screen, CaptureMode::entireScreen, std::nullopt,
                                       QDateTime::currentDateTimeUtc()));
    // The reading goes on after addCapture has finished, so the test turns the event loop until
    // its end is logged.
    QTRY_COMPARE(startup.log.count(u"text read"_qs), 1);
    // Leaves the two lines about reading and drops the rest, such as the line for the start of
    // text recognition, whose timing does not matter here.
    const QStringList reading = startup.log.calls.filter(QRegularExpression(u"^(reading text|text read)$"_qs));
    QCOMPARE(reading, (QStringList{u"reading text"_qs, u"text read"_qs}));
}

void tst_Startup::captureProblemsBecomeNotices()
{
    Startup startup;
    startup.start();
    startup.log.calls.clear();
    emit startup.capture->failed(u"The disk is full."_qs);
    emit startup.capture->permissionNeeded();
    // The reason from the signal is put after a fixed beginning, while a missing permission gets a
    // notice of its own kind.
    QCOMPARE(startup.log.calls, (QStringList{u"notice failure Screenshot wasn’t saved: The disk is full."_qs,
                                             u"notice permission"_qs}));
}

void tst_Startup::trayChangesDismissTheNotice()
{
    Startup startup;
    startup.start();
    startup.log.calls.clear();
    emit startup.tray->expanded();
    emit startup.tray->modeChanged();
    QCOMPARE(startup.log.count(u"notice dismiss"_qs), 2);
}

void tst_Startup::standardTrayAnswersTheLaunchTheMenuAndCaptures()
{
    Startup startup;
    ShellParts parts = startup.parts();
    // Only the tray is the real one. The fake tray still exists in Startup but the app never
    // receives it, so the checks below ask the real controller instead of the log.
    parts.makeTray = ShellParts::standard().makeTray;
    startup.app = std::make_unique<GlimpseholdApp>(std::move(parts));
    GlimpseholdApp &app = *startup.app;
    const auto *place = dynamic_cast<RootTrayPlace *>(&app.tray());
    QVERIFY(place);
    TrayController &tray = place->controller();

    app.launched();
    // The launch block is queued by launched(), so the tray is not expected before the events have
    // run.
    QCoreApplication::processEvents();
    QVERIFY(tray.isVisible()); // the offscreen screen is there at once
    QCOMPARE(tray.displays().size(), 1);

    QAction *toggle = nullptr;
    for (QAction *action : app.menuBarContent().menu()->actions()) {
        if (action->text() == u"Tray")
            toggle = action;
    }
    QVERIFY(toggle);
    // Preferences taken from the context the app was built with, so they show what was stored and
    // not just what the controller holds in memory.
    const PreferenceStore stored = startup.builtContext->preferences();
    toggle->trigger(); // off: hidden, and stored
    QVERIFY(!tray.isEnabled());
    QVERIFY(!tray.isVisible());
    QVERIFY(!stored.trayPreferences().isEnabled);
    emit startup.capture->captured(ScreenshotRecord{}, 7u); // switched off: stays hidden
    QVERIFY(!tray.isVisible());
    toggle->trigger();
    QVERIFY(tray.isVisible());
    QVERIFY(stored.trayPreferences().isEnabled);

    // The display's tray is the one the pointer opens; opening it dismisses the notice.
    const auto &displayTrays = dynamic_cast<TrayPanelController &>(tray.panel()).displayTrays();
    // One screen gives one tray, so the first entry of the map is the tray of that screen.
    QCOMPARE(displayTrays.size(), 1u);
    TrayController &onScreen = *displayTrays.begin()->second;
    QVERIFY(onScreen.isVisible());
    startup.log.calls.clear();
    // Stands in for the pointer entering the tray. The log was cleared just before, so exactly one
    // dismissal must follow.
    onScreen.hoverChanged(true);
    QCOMPARE(startup.log.calls, QStringList{u"notice dismiss"_qs});

    // So does the tray moving: another style, or another display chosen in the menu.
    app.tray().setMode(TrayMode::floating);
    QCOMPARE(startup.log.count(u"notice dismiss"_qs), 2);
    const std::uint32_t display = tray.displays().first().id;
    // The count goes from 2 to 3 although there is only this one display, since choosing it is a
    // change of preference; the same id again leaves it at 3.
    app.tray().setPreferredDisplay(display);
    QCOMPARE(startup.log.count(u"notice dismiss"_qs), 3);
    app.tray().setPreferredDisplay(display); // the same: nothing moves
    QCOMPARE(startup.log.count(u"notice dismiss"_qs), 3);
}

void tst_Startup::deferredWorkRunsInOrderAroundTheLaunchBlock()
{
    Startup startup;
    startup.standardDefaults->values.insert(u"colorTheme"_qs, u"midnight"_qs); // applying it changes the palette
    // Declared after Startup and so destroyed before it, which keeps the probe's reference to the
    // log valid.
    AppliedPaletteProbe probe(startup.log);
    startup.start();
    QCOMPARE(startup.log.calls, QStringList()); // nothing deferred has run inside the constructor
    startup.app->launched();
    QCOMPARE(startup.log.calls, QStringList()); // the launch block is queued too

    QCoreApplication::processEvents();
    // A second turn, for work that was itself queued during the first.
    QCoreApplication::processEvents();

    QCOMPARE(startup.log.calls, (QStringList{u"appearance apply"_qs, u"tray activate"_qs, u"notice startup"_qs}));
    // Text recognition waits for the first paint (or its deadline, when nothing paints).
    QTRY_COMPARE(startup.log.calls.mid(3), QStringList{u"text start"_qs});
}

void tst_Startup::queuedWorkGoesWithTheApp()
{
    Startup startup;
    startup.standardDefaults->values.insert(u"colorTheme"_qs, u"midnight"_qs);
    AppliedPaletteProbe probe(startup.log);
    startup.start();
    startup.app->launched();

    startup.app.reset(); // before the event loop turns, as a failed launch would
    // Measured after the app is gone, since its destruction may itself write lines; only what
    // comes later counts.
    const qsizetype atEnd = startup.log.calls.size();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    // Neither the theme nor the launch block reaches what the app no longer holds.
    QCOMPARE(startup.log.calls.mid(atEnd), QStringList());
}

void tst_Startup::reopenDismissesTheNoticeAndOpensTheLibrary()
{
    Startup startup;
    auto &app = startup.start();
    // A section chosen beforehand, to show that reopening brings the window back without resetting
    // where the user was.
    app.router().setLibrarySection(LibrarySection::saved);
    startup.log.calls.clear();

    app.reopened();

    QCOMPARE(startup.log.calls, QStringList{u"notice dismiss"_qs});
    QVERIFY(app.libraryWindow().window());
    QVERIFY(app.libraryWindow().window()->isVisible());
    QCOMPARE(app.router().librarySection(), LibrarySection::saved);

    app.libraryWindow().window()->close(); // closing never quits: the app object lives on
    app.reopened();
    QVERIFY(app.libraryWindow().window()->isVisible());
}

void tst_Startup::folderFinderToggles()
{
    Startup startup;
    auto &app = startup.start();
    startup.log.calls.clear();
    app.router().toggleFolderFinder();
    app.router().toggleFolderFinder();
    QCOMPARE(startup.log.calls, (QStringList{u"finder show"_qs, u"finder dismiss"_qs}));
}

void tst_Startup::dataFolderMovesOnlyItsOwnStores()
{
    Startup startup;
    auto &app = startup.start();

    QCOMPARE(app.library().directory().root(), startup.libraryRoot());
    // Flips whatever the current value is, so the call is a real change and has to be written.
    app.library().setSyncsDeletionsWithFinder(!app.library().syncsDeletionsWithFinder());
    const auto isolated = SettingsUserDefaults::suite(u"local.glimpsehold.native.isolated"_qs);
    QCOMPARE(isolated->boolean(u"syncDeletionsWithFinder"_qs), app.library().syncsDeletionsWithFinder());
    // An empty optional means the key was never stored there, which is a stronger check than a
    // value of false.
    QCOMPARE(SettingsUserDefaults::standard()->boolean(u"syncDeletionsWithFinder"_qs), std::nullopt);
    QVERIFY(startup.builtContext);
    const auto *dataFolder = dynamic_cast<const SettingsUserDefaults *>(startup.builtContext->dataFolderDefaults.get());
    QVERIFY(dataFolder);
    QCOMPARE(dataFolder->filePath(), isolated->filePath());
    app.textRecognition().setEnabled(false);
    QCOMPARE(isolated->boolean(u"recognizeText"_qs), false);
    QCOMPARE(SettingsUserDefaults::standard()->boolean(u"recognizeText"_qs), std::nullopt);

    // the library window's frame stays in the standard settings
    app.router().showLibrary(LibrarySection::inbox);
    // A size given by the test, so there is a frame to store when the window closes.
    app.libraryWindow().window()->resize(900, 600);
    app.libraryWindow().window()->close(); // written at once then
    QVERIFY(startup.standardDefaults->values.contains(LibraryWindowController::frameKey));
}

void tst_Startup::dragCopiesOfAnEarlierRunAreGone()
{
    Startup startup;
    QVERIFY(QDir().mkpath(startup.stagingRoot() + u"/old"_qs));
    startup.start();
    // Checked without turning the event loop: the folder itself, not just what was in it, must be
    // gone when the constructor returns.
    QVERIFY(!QFileInfo::exists(startup.stagingRoot()));
}

void tst_Startup::launchNoticesAreShown_data()
{
    QTest::addColumn<QString>("leftover"); // what an earlier run left: "damaged", "unreadable", "orphan"
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message"); // the start of it
    QTest::newRow("damaged document") << u"damaged"_qs << u"Library Notice"_qs
                                      << u"The library file was damaged and has been set aside as “library.damaged-"_qs;
    QTest::newRow("document that cannot be read") << u"unreadable"_qs << u"Could Not Open Library"_qs
                                                  << u"The file “library.json” couldn’t be read."_qs;
    QTest::newRow("image without a record") << u"orphan"_qs << u"Library Notice"_qs
                                            << u"Recovered 1 screenshot into the Inbox."_qs;
}

void tst_Startup::launchNoticesAreShown()
{
    QFETCH(QString, leftover);
    QFETCH(QString, title);
    QFETCH(QString, message);
    Startup startup;
    const QString root = startup.libraryRoot();
    QVERIFY(QDir().mkpath(root + u"/Originals"_qs));
    // Three ways to leave a library behind. Text that is not JSON can be read but not parsed; a
    // folder in the place of library.json cannot be read as a file at all; a lone picture in
    // Originals has no record naming it.
    if (leftover == u"damaged"_qs)
        QVERIFY(writeFile(root + u"/library.json"_qs, "{ not json"));
    else if (leftover == u"unreadable"_qs)
        QVERIFY(QDir().mkpath(root + u"/library.json/inside"_qs));
    else
        QVERIFY(QImage(4, 3, QImage::Format_RGB32).save(root + u"/Originals/Shot.png"_qs));

    startup.start();
    const auto shownAlert = [] () -> QMessageBox * {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // Closed boxes may still be listed until they are deleted, so only a visible one
            // counts.
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    };
    QTRY_VERIFY(shownAlert());
    QMessageBox *alert = shownAlert();
    QCOMPARE(alert->text(), title);
    // Only the beginning is compared, since the message for a damaged file goes on with the rest
    // of a generated file name.
    QVERIFY2(alert->informativeText().startsWith(message), qPrintable(alert->informativeText()));

    // Starting text recognition prunes its index to the records: not over a library never opened.
    // (after the first paint: the alert's)
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    // Expected for the damaged document and the lone image, where a library is open, and not for
    // the unreadable one.
    QTRY_COMPARE(startup.log.calls.contains(u"text start"_qs), leftover != u"unreadable"_qs);

    // Read and closed: the library has nothing more to tell.
    alert->accept();
    QTRY_VERIFY(!shownAlert());
    QVERIFY(!startup.app->library().presentedError());
}

void tst_Startup::damagedSettingsAreSetAsideAndToldOnce_data()
{
    QTest::addColumn<bool>("libraryNotice");
    QTest::newRow("alone") << false;
    QTest::newRow("with the library's notice") << true;
}

// Read before anything writes them: one bad value loses only its own
// setting, the damaged file is kept beside, and the launch says so once.
void tst_Startup::damagedSettingsAreSetAsideAndToldOnce()
{
    QFETCH(bool, libraryNotice);
    const QString isolated = SettingsUserDefaults::folder() + u"/local.glimpsehold.native.isolated.json"_qs;
    QVERIFY(QDir().mkpath(SettingsUserDefaults::folder()));
    // NaN is not valid JSON, so the file fails as a whole although its first value is sound. The
    // checks below want recognizeText still false and syncDeletionsWithFinder back at its default,
    // true.
    QVERIFY(writeFile(isolated, R"({"recognizeText": false, "syncDeletionsWithFinder": NaN})"));
    // Declared before Startup, so it runs after the app is gone and can write nothing more.
    // Without it the first row's set-aside file would still be there in the second, and the count
    // of one below would fail.
    const auto cleanUp = qScopeGuard([] {
        QDir folder(SettingsUserDefaults::folder());
        for (const QString &name : folder.entryList(QDir::Files))
            folder.remove(name);
    });
    Startup startup;
    if (libraryNotice) {
        QVERIFY(QDir().mkpath(startup.libraryRoot() + u"/Originals"_qs));
        QVERIFY(QImage(4, 3, QImage::Format_RGB32).save(startup.libraryRoot() + u"/Originals/Shot.png"_qs));
    }

    // The log says where the file went, as well as the notice.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Damaged settings set aside as "_qs));
    GlimpseholdApp &app = startup.start();
    QVERIFY(!app.textRecognition().isEnabled()); // kept
    QVERIFY(app.library().syncsDeletionsWithFinder()); // the default, for the one bad value
    const std::optional<PresentableError> notice = app.library().presentedError();
    QVERIFY(notice);
    // With both notices the library's title wins and its message comes first, then a blank line
    // and the settings message; alone, the settings notice has its own title.
    QCOMPARE(notice->title, libraryNotice ? u"Library Notice"_qs : u"Settings Notice"_qs);
    // Only the library's own report makes the start-up card "Inbox needs attention".
    QCOMPARE(libraryNeedsAttention(app.library().isReadOnly(), notice), libraryNotice);
    const QString settingsNotice = u"The settings file could not be read in full and has been set aside as “"_qs
        + SettingsUserDefaults::folder() + u"/local.glimpsehold.native.isolated.damaged-"_qs;
    QVERIFY2(notice->message.startsWith(libraryNotice ? u"Recovered 1 screenshot into the Inbox.\n\n"_qs + settingsNotice
                                                      : settingsNotice),
             qPrintable(notice->message));
    // One file set aside, not one for each store or reader that opened the settings.
    QCOMPARE(QDir(SettingsUserDefaults::folder())
                 .entryList({u"local.glimpsehold.native.isolated.damaged-*.json"_qs}, QDir::Files)
                 .size(),
             1);
    // Asks a separate settings object, not the one the app holds, so the kept value must have
    // reached the file.
    QCOMPARE(SettingsUserDefaults(test::restartedCopy(isolated)).boolean(u"recognizeText"_qs), false);
}

GLIMPSEHOLD_TEST_MAIN(tst_Startup)
#include "tst_startup.moc"
