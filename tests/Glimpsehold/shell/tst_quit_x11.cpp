// Quits the real app as a person does, under openbox: Ctrl+Q, File ▸ Quit
// and the tray icon's Quit, each after what a person may have had open. The
// app runs in child processes of this test (the same executable started
// with GLIMPSEHOLD_TEST_CHILD set), which say on their standard output what
// they show; the parent gives the input through xdotool.
#include "X11TestDisplay.h"
#include "TestMain.h"
#include "services/library/LibraryModel.h"
#include "services/naming/NamingCoordinator.h"
#include "services/app/AppRouter.h"
#include "shell/ApplicationMain.h"
#include "shell/GlimpseholdApp.h"
#include "shared/TrayPlace.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace glimpsehold;

namespace {

// The parent reads this through a pipe, where stdout is normally buffered in blocks. Without the
// flush a line could sit in the buffer until the parent's wait runs out. The newline matters too,
// as Child::waitFor accepts finished lines only.
void report(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

/// Says where a menu that shows has its "Quit", and when an alert comes and goes.
class ChildProbe final : public QObject {
public:
    using QObject::QObject;
    // Installed on the application object, so it sees the events of the app's menus and alerts
    // without knowing them. It returns false on each path, so the events still reach their
    // targets.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        const bool shown = event->type() == QEvent::Show;
        if (auto *menu = qobject_cast<QMenu *>(watched); menu && shown) {
            for (QAction *action : menu->actions()) {
                if (action->text() == u"Quit"_qs) {
                    // The parent clicks in screen coordinates, hence mapToGlobal. A centre at
                    // 1710, 95 is printed as "quit item at 1710 95", and waitFor hands the "1710
                    // 95" on to clickAt.
                    const QPoint centre = menu->mapToGlobal(menu->actionGeometry(action).center());
                    report("quit item at " + QByteArray::number(centre.x()) + ' ' + QByteArray::number(centre.y()));
                }
            }
        }
        if (qobject_cast<QMessageBox *>(watched))
            report(shown ? "alert shown" : "alert gone");
        return false;
    }
};

// Returns its argument so that the call can stand directly in the list of files to import.
QString writeImage(const QString &path)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(path, "PNG");
    return path;
}

// Opens what the scene asks for, then says "ready".
void childStarted(GlimpseholdApp &app)
{
    // Shows that the app left through its event loop; a crash or a kill would not emit
    // aboutToQuit. The parent looks for this line at the end.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { report("quit path ran"); });
    qApp->installEventFilter(new ChildProbe(&app));
    const QString scene = qEnvironmentVariable("GLIMPSEHOLD_TEST_SCENE");
    // The folder that holds the library, so the files made for a scene lie outside the library
    // itself.
    const QDir outside = QDir(qEnvironmentVariable("GLIMPSEHOLD_DATA_DIR")).filePath(u".."_qs);
    // Runs from the event loop, after childStarted has returned; the scene and folder are captured
    // by copy because those locals are gone by then.
    QTimer::singleShot(0, &app, [&app, scene, outside] {
        if (scene == u"alert"_qs) {
            // Not an image: the import fails and says so in an alert.
            QFile text(outside.filePath(u"notes.png"_qs));
            text.open(QIODevice::WriteOnly);
            text.write("no picture here");
            text.close();
            // "ready" is printed when the import has finished. Whether "alert shown" comes before
            // or after it does not matter, because waitFor searches all the output so far.
            QCoro::connect(app.library().importImages({text.fileName()}), &app,
                           [](const QList<ScreenshotRecord> &) { report("ready"); });
        } else if (scene == u"tray"_qs) {
            app.tray().show();
            report("ready");
        } else if (scene == u"settings"_qs) {
            app.router().openSettings();
            report("ready");
        } else if (scene == u"naming"_qs) {
            QCoro::connect(app.library().importImages({writeImage(outside.filePath(u"shot.png"_qs))}), &app,
                           [&app](const QList<ScreenshotRecord> &added) {
                               // "ready" is printed even if nothing was added; the parent then
                               // fails when it looks for the naming window.
                               if (!added.isEmpty())
                                   app.naming().open(added.first().id);
                               report("ready");
                           });
        } else {
            report("ready");
        }
    });
}

/// A system tray as a desktop panel runs one: it owns the tray selection and
/// embeds the icons that ask to be docked in its strip at the top right.
class SystemTray {
public:
    // Covers x 1700 to 1819 and y 0 to 27, so the screen has to be at least 1820 pixels wide for
    // the strip to fit.
    static constexpr QRect strip{1700, 0, 120, 28};

    SystemTray()
    {
        xcb_connection_t *c = m_x.get();
        m_window = xcb_generate_id(c);
        // The values have to follow the order of the mask bits: background pixel first, then
        // override-redirect. Override-redirect keeps the window manager from framing or moving the
        // strip, so its position stays the one that clicks are computed from.
        const std::uint32_t values[] = {0xe4e4e4, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_x.root(), std::int16_t(strip.x()),
                          std::int16_t(strip.y()), std::uint16_t(strip.width()), std::uint16_t(strip.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, m_window);
        const xcb_atom_t selection = m_x.atom("_NET_SYSTEM_TRAY_S0");
        // Owning this selection is what makes the window the tray of screen 0. It has to be taken
        // before the message below announces it.
        xcb_set_selection_owner(c, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager = {};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = m_x.root();
        manager.type = m_x.atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = m_window;
        // Tells clients that are already running and listen on the root window that a tray has
        // arrived. A client started later finds the tray through the owner of the selection.
        xcb_send_event(c, 0, m_x.root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&manager));
        xcb_flush(c);
    }
    ~SystemTray()
    {
        // Destroying the owner window also gives up the selection, so a later row without a tray
        // really runs without one.
        xcb_destroy_window(m_x.get(), m_window);
        xcb_flush(m_x.get());
    }

    /// Embeds the icons that asked so far; whether one is in the strip.
    bool embedsAnIcon()
    {
        const xcb_atom_t opcode = m_x.atom("_NET_SYSTEM_TRAY_OPCODE");
        // Polling does not block, so the caller repeats this call until an icon has asked. Each
        // event is allocated by xcb and has to be freed, whatever its type.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_x.get())) {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            // The top bit marks events made with SendEvent, as docking requests are. Masking it
            // turns 161 back into 33, the client message type.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == opcode
                && message->data.data32[1] == 0) { // SYSTEM_TRAY_REQUEST_DOCK
                const xcb_window_t icon = message->data.data32[2];
                // The icon goes to 4, 3 inside the strip, and iconCentre() adds 11 to each: x is
                // 1700 + 4 + 11 = 1715 and y is 0 + 3 + 11 = 14. The two places have to change
                // together.
                xcb_reparent_window(m_x.get(), icon, m_window, 4, 3);
                xcb_map_window(m_x.get(), icon);
                xcb_flush(m_x.get());
                m_embedded = true;
                m_icon = icon;
            }
            std::free(event);
        }
        return m_embedded;
    }

    /// Where a click reaches the first icon.
    [[nodiscard]] static QPoint iconCentre() { return strip.topLeft() + QPoint(4 + 11, 3 + 11); }

    /// Whether the embedded icon shows under iconCentre(): in the strip, mapped, and its size set.
    [[nodiscard]] bool showsTheIcon()
    {
        xcb_connection_t *c = m_x.get();
        // A null reply, for instance because the window is gone, makes the result false.
        const X11Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, m_icon), nullptr));
        const X11Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, m_icon), nullptr));
        // The geometry is relative to the strip, so the strip's corner is added. At 4, 3 an icon
        // of 22 by 22 covers x 1704 to 1725 and contains 1715, while one still at 1 by 1 does not,
        // and the caller goes on waiting. Viewable means that the strip is mapped as well as the
        // icon.
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry
            && QRect(strip.topLeft() + QPoint(geometry->x, geometry->y), QSize(geometry->width, geometry->height))
                   .contains(iconCentre());
    }

private:
    X11Connection m_x;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    bool m_embedded = false;
    xcb_window_t m_icon = XCB_WINDOW_NONE;
};

// One run of the app, with what it printed gathered in output. The destructor ends a child that is
// still running, because a failed check returns early from the test and would otherwise leave the
// app behind for the next row.
class Child {
public:
    explicit Child(const QProcessEnvironment &environment)
    {
        process.setProcessEnvironment(environment);
        // Just standard output is captured. Messages on standard error go straight to the test's
        // own, so they cannot break up the reported lines.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(2000);
        }
    }

    /// Waits until the child printed a line that starts with `start`; the
    /// rest of that line, or none.
    std::optional<QByteArray> waitFor(const QByteArray &start, int milliseconds = 15000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (true) {
            for (const QByteArray &line : output.split('\n')) {
                // The last piece of the split may be half a line, so it counts only once its
                // newline is there: "quit item at 17" is not taken for a position. Output is never
                // consumed, so earlier lines match too, and the first match is the one returned.
                if (line.startsWith(start) && output.contains(line + '\n'))
                    return line.mid(start.size()).trimmed();
            }
            // Checked after the search, so a line that was already read is found even if the child
            // has ended since.
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return std::nullopt;
            process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 100)));
            output += process.readAllStandardOutput();
        }
    }

    QProcess process;
    QByteArray output;
};

// Waits without running this process's events, unlike test::xdotool: the
// rows that click a menu item failed when the test's own events ran meanwhile.
bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(u"xdotool"_qs, arguments);
    // Some xdotool commands wait without limit for a window; the limit turns a window that never
    // comes into a plain false.
    if (process.waitForFinished(10000))
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    process.kill();
    process.waitForFinished(1000);
    return false;
}

// The title is a regular expression. The first --sync waits until a matching window is visible and
// the second until it is active, so keys sent afterwards reach it.
bool activate(const QString &titlePattern)
{
    return xdotool({u"search"_qs, u"--sync"_qs, u"--onlyvisible"_qs, u"--name"_qs, titlePattern,
                    u"windowactivate"_qs, u"--sync"_qs});
}

// Takes "x y" as the probe prints it; anything that does not split into two parts is refused.
bool clickAt(const QByteArray &where)
{
    const QList<QByteArray> xy = where.split(' ');
    return xy.size() == 2
        && xdotool({u"mousemove"_qs, QString::fromLatin1(xy[0]), QString::fromLatin1(xy[1]), u"click"_qs, u"1"_qs});
}

// The dash before the name and the end anchor keep this from matching the alert, titled just
// "Glimpsehold", or "Glimpsehold Settings".
const QString libraryWindowTitle = u" — Glimpsehold$"_qs;

} // namespace

// The display and openbox are shared by all rows, while init() gives each row a fresh folder and
// environment.
class tst_Quit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void oneRequestEndsTheApp_data();
    void oneRequestEndsTheApp();

private:
    std::unique_ptr<test::X11TestDisplay> m_x;
    test::OpenboxProcess m_openbox;
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcessEnvironment m_environment;
};

void tst_Quit::initTestCase()
{
    m_x = std::make_unique<test::X11TestDisplay>();
    // A skip here skips all the tests of the class.
    if (!m_x->isOpen())
        QSKIP("needs an X server");
    const QString problem = m_openbox.start(*m_x);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_Quit::cleanupTestCase()
{
    // The window manager is a client of the display, so it stops before the display is let go.
    m_openbox.stop();
    m_x.reset();
}

void tst_Quit::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString runtime = m_dir->filePath(u"run"_qs);
    QVERIFY(QDir().mkpath(runtime));
    // The XDG rules want the runtime folder to be open to its owner alone.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(u"GLIMPSEHOLD_TEST_CHILD"_qs, u"1"_qs);
    // Home, settings, data, cache and library all move into the row's own folder, so a child
    // neither touches those of the person running the test nor meets the lock of an earlier row.
    m_environment.insert(u"HOME"_qs, m_dir->path());
    m_environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime);
    m_environment.insert(u"XDG_CONFIG_HOME"_qs, m_dir->filePath(u"config"_qs));
    m_environment.insert(u"XDG_DATA_HOME"_qs, m_dir->filePath(u"data"_qs));
    m_environment.insert(u"XDG_CACHE_HOME"_qs, m_dir->filePath(u"cache"_qs));
    m_environment.insert(u"GLIMPSEHOLD_DATA_DIR"_qs, m_dir->filePath(u"Library"_qs));
}

void tst_Quit::oneRequestEndsTheApp_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("path");
    // Without a tray the library window opens at launch; the top tray shows.
    QTest::newRow("Ctrl+Q in the library window") << QString() << u"Ctrl+Q"_qs;
    QTest::newRow("File ▸ Quit") << QString() << u"File menu"_qs;
    QTest::newRow("the tray icon's Quit") << QString() << u"tray icon"_qs;
    QTest::newRow("Ctrl+Q after an alert") << u"alert"_qs << u"Ctrl+Q"_qs;
    QTest::newRow("File ▸ Quit after an alert") << u"alert"_qs << u"File menu"_qs;
    QTest::newRow("Ctrl+Q with Settings open") << u"settings"_qs << u"Ctrl+Q"_qs;
    // "Ctrl+Q here" sends the keys to the window the scene has just activated, whereas "Ctrl+Q"
    // activates the library window first.
    QTest::newRow("Ctrl+Q in Settings") << u"settings"_qs << u"Ctrl+Q here"_qs;
    QTest::newRow("Ctrl+Q in the naming window") << u"naming"_qs << u"Ctrl+Q here"_qs;
    QTest::newRow("the tray icon's Quit with the tray open") << u"tray"_qs << u"tray icon"_qs;
    QTest::newRow("the tray icon's Quit with the naming window open") << u"naming"_qs << u"tray icon"_qs;
}

void tst_Quit::oneRequestEndsTheApp()
{
    QFETCH(QString, scene);
    QFETCH(QString, path);
    m_environment.insert(u"GLIMPSEHOLD_TEST_SCENE"_qs, scene);
    std::unique_ptr<SystemTray> tray;
    // Created before the child so that the app finds a tray at launch. The other rows depend on
    // there being none.
    if (path == u"tray icon"_qs)
        tray = std::make_unique<SystemTray>();

    Child app(m_environment);
    QVERIFY2(app.waitFor("ready"), app.output.constData());
    if (scene == u"alert"_qs) {
        QVERIFY2(app.waitFor("alert shown"), app.output.constData());
        QVERIFY(activate(u"^Glimpsehold$"_qs));
        QVERIFY(xdotool({u"key"_qs, u"Return"_qs}));
        QVERIFY2(app.waitFor("alert gone"), app.output.constData());
    }
    // Activating also proves that the scene's window is open. For a "Ctrl+Q here" row it decides
    // which window gets the keys.
    if (scene == u"settings"_qs)
        QVERIFY(activate(u"^Glimpsehold Settings$"_qs));
    if (scene == u"naming"_qs)
        QVERIFY(activate(u"^Name Screenshot$"_qs));

    if (path == u"Ctrl+Q"_qs) {
        QVERIFY(activate(libraryWindowTitle));
        QVERIFY(xdotool({u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+q"_qs}));
    } else if (path == u"Ctrl+Q here"_qs) {
        QVERIFY(xdotool({u"key"_qs, u"--clearmodifiers"_qs, u"ctrl+q"_qs}));
    } else if (path == u"File menu"_qs) {
        QVERIFY(activate(libraryWindowTitle));
        QVERIFY(xdotool({u"key"_qs, u"--clearmodifiers"_qs, u"alt+f"_qs}));
        // Alt+F opens the File menu, and its Show event makes the probe in the child print where
        // "Quit" is.
        const auto item = app.waitFor("quit item at");
        QVERIFY2(item, app.output.constData());
        QVERIFY(clickAt(*item));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(tray->embedsAnIcon(), 10000);
        const QPoint icon = SystemTray::iconCentre();
        // Being embedded is not enough: a click sent before the icon is mapped and has its size
        // would land on the bare strip.
        QTRY_VERIFY_WITH_TIMEOUT(tray->showsTheIcon(), 10000);
        QVERIFY(clickAt(QByteArray::number(icon.x()) + ' ' + QByteArray::number(icon.y())));
        const auto item = app.waitFor("quit item at");
        QVERIFY2(item, app.output.constData());
        QVERIFY(clickAt(*item));
    }

    // A single request has been sent, and it has to be enough within 2 seconds; nothing is
    // repeated here.
    const bool ended = app.process.waitForFinished(2000);
    // Collects what came after the last waitFor, which is where "quit path ran" is expected.
    app.output += app.process.readAllStandardOutput();
    QVERIFY2(ended, qPrintable(u"still running 2 s after one %1; it said:\n"_qs.arg(path)
                               + QString::fromUtf8(app.output)));
    QCOMPARE(app.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process.exitCode(), 0);
    QVERIFY(app.output.contains("quit path ran\n"));
    // The instance let go: the next launch is the one instance again.
    QVERIFY(!QFile::exists(m_dir->filePath(u"run/glimpsehold.lock"_qs)));
    QVERIFY(!QFile::exists(m_dir->filePath(u"run/glimpsehold.socket"_qs)));
}

int main(int argc, char *argv[])
{
    // Decided before any application object exists, because a Qt process may have just one and the
    // child's belongs to runGlimpsehold. The parent shows no windows itself, so QCoreApplication
    // is enough for it.
    if (qEnvironmentVariableIsSet("GLIMPSEHOLD_TEST_CHILD"))
        return runGlimpsehold(argc, argv, childStarted);
    QCoreApplication app(argc, argv);
    tst_Quit test;
    return glimpsehold::test::exec(&test, argc, argv);
}

#include "tst_quit_x11.moc"
