#include "RawDefaults.h"
#include "X11TestDisplay.h"
#include "capture/DesktopCapture.h"
#include "capture/OverlayPanel.h"
#include "persistence/PreferenceStore.h"
#include "persistence/LibraryDirectory.h"
#include "platform/FileTrasher.h"
#include "platform/X11GlobalHotKey.h"
#include "platform/X11ScreenGrabber.h"
#include "platform/X11WindowList.h"
#include "services/capture/LibraryCaptureIntake.h"
#include "services/library/LibraryModel.h"
#include "services/shortcut/ShortcutCenter.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace glimpsehold;

// The whole road under a real X server and openbox: the shortcut and a key
// (and a click or a drag) as a person would give them, through xdotool, to
// a PNG and its record in the library.

namespace {

class UnusedTrasher final : public FileTrasher {
public:
    std::optional<QString> trash(const QString &) override { throw std::logic_error("nothing is removed here"); }
};

void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(u"xdotool"_qs, arguments), 0);
}

} // namespace

class tst_Capture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void theShortcutThenSTakesTheScreen();
    void theShortcutThenWTakesTheWindowClicked();
    void theShortcutThenATakesTheAreaDragged();
    void escapeCancelsAtEveryStep();
    void theOverlayTakesTheKeyboardOnceAnotherClientLetsGo();

private:
    /// Presses the shortcut and waits for the chooser, then presses `key`.
    void choose(const QString &key);
    /// Waits until the overlay shows on the screen.
    void waitForOverlay();
    /// The image of the record added last, as saved.
    [[nodiscard]] QImage lastImage() const;

    QTemporaryDir m_folder;
    std::unique_ptr<test::X11TestDisplay> m_x;
    test::OpenboxProcess m_openbox;
    std::shared_ptr<test::RawDefaults> m_defaults = std::make_shared<test::RawDefaults>();
    std::unique_ptr<LibraryModel> m_library;
    std::unique_ptr<LibraryCaptureIntake> m_intake;
    std::unique_ptr<CaptureCoordinator> m_capture;
    std::unique_ptr<ShortcutCenter> m_shortcuts;
};

void tst_Capture::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb"_qs)
        QSKIP("needs an X server");
    m_x = std::make_unique<test::X11TestDisplay>();
    const QString problem = m_openbox.start(*m_x);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    const QProcessEnvironment environment;
    m_library = std::make_unique<LibraryModel>(std::make_shared<UnusedTrasher>(), LibraryDirectory(m_folder.path()),
                                               PreferenceStore(m_defaults));
    m_library->load();
    m_intake = std::make_unique<LibraryCaptureIntake>(*m_library);
    m_capture = DesktopCapture::makeCoordinator(*m_intake, *m_defaults);
    m_shortcuts = std::make_unique<ShortcutCenter>(PreferenceStore(m_defaults),
                                                   std::make_unique<X11GlobalHotKey>(), [] { return QList<KeyCombo>(); });
    QVERIFY(m_shortcuts->isActive());
    DesktopCapture::openChooserOnShortcut(*m_shortcuts, *m_capture);
}

void tst_Capture::cleanupTestCase()
{
    m_shortcuts.reset();
    m_capture.reset();
    m_openbox.stop();
    m_x.reset();
}

void tst_Capture::choose(const QString &key)
{
    xdotool({u"key"_qs, u"ctrl+alt+super+s"_qs});
    QTRY_VERIFY(m_capture->chooser().isOpen());
    xdotool({u"key"_qs, key});
}

void tst_Capture::waitForOverlay()
{
    const auto shownPanel = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<OverlayPanel *>(widget) && widget->isVisible())
                return widget;
        }
        return static_cast<QWidget *>(nullptr);
    };
    QTRY_VERIFY(shownPanel());
    QVERIFY(QTest::qWaitForWindowExposed(shownPanel()));
}

QImage tst_Capture::lastImage() const
{
    const QList<ScreenshotRecord> &records = m_library->records();
    return records.isEmpty() ? QImage() : QImage(LibraryDirectory(m_folder.path()).originalURL(records.last()));
}

void tst_Capture::theShortcutThenSTakesTheScreen()
{
    choose(u"s"_qs);
    QTRY_COMPARE(m_library->records().size(), 1);
    QTRY_VERIFY(!m_capture->isCapturing());
    const ScreenshotRecord record = m_library->records().first();
    QCOMPARE(record.origin, ScreenshotOrigin::captured(CaptureMode::entireScreen));
    QCOMPARE(lastImage().size(), X11ScreenGrabber().rootGeometry().size());
    QVERIFY(QFile::exists(LibraryDirectory(m_folder.path()).libraryFile()));
}

void tst_Capture::theShortcutThenWTakesTheWindowClicked()
{
    test::FixtureWindowProcess other("viewer", "FixtureViewer", {500, 300, 320, 240});
    QVERIFY(other.isRunning());
    X11WindowList list;
    QTRY_VERIFY_WITH_TIMEOUT(list.facts(other.window()) && list.facts(other.window())->isViewable, 10000);
    const QRect frame = list.facts(other.window())->nativeFrame;
    QVERIFY2(frame.height() > 240, "openbox frames the window");
    const QImage expected = X11ScreenGrabber().grab(frame).copy();

    const qsizetype before = m_library->records().size();
    xdotool({u"mousemove"_qs, QString::number(frame.center().x()), QString::number(frame.center().y())});
    choose(u"w"_qs);
    waitForOverlay();
    xdotool({u"click"_qs, u"1"_qs});
    QTRY_COMPARE(m_library->records().size(), before + 1);
    const ScreenshotRecord record = m_library->records().last();
    QCOMPARE(record.origin, ScreenshotOrigin::captured(CaptureMode::window));
    QCOMPARE(record.sourceApp->name, u"FixtureViewer"_qs); // the window's owner
    // The whole frame is taken; the window manager repaints its title bar and
    // border when focus moves, so only the window's own pixels must match.
    const QImage taken = lastImage();
    QCOMPARE(taken.size(), expected.size());
    const QRect inside = QRect(QPoint(0, 0), frame.size()).adjusted(8, 40, -8, -8);
    QCOMPARE(taken.copy(inside).convertToFormat(QImage::Format_RGB32),
             expected.copy(inside).convertToFormat(QImage::Format_RGB32));
}

void tst_Capture::theShortcutThenATakesTheAreaDragged()
{
    // something to see across the area's edge
    const xcb_window_t window = m_x->createWindow({150, 130, 100, 100}, 0xff3366cc);
    m_x->map(window);
    QTRY_VERIFY_WITH_TIMEOUT(m_x->isViewable(window), 10000);
    const QRect area(100, 120, 201, 151);
    const QImage expected = X11ScreenGrabber().grab(area).copy();

    const qsizetype before = m_library->records().size();
    xdotool({u"mousemove"_qs, u"100"_qs, u"120"_qs});
    choose(u"a"_qs);
    waitForOverlay();
    xdotool({u"mousedown"_qs, u"1"_qs});
    xdotool({u"mousemove"_qs, u"200"_qs, u"200"_qs});
    xdotool({u"mousemove"_qs, u"301"_qs, u"271"_qs});
    xdotool({u"mouseup"_qs, u"1"_qs});
    QTRY_COMPARE(m_library->records().size(), before + 1);
    QCOMPARE(m_library->records().last().origin, ScreenshotOrigin::captured(CaptureMode::area));
    QCOMPARE(lastImage().convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    m_x->destroy(window);
}

void tst_Capture::escapeCancelsAtEveryStep()
{
    const qsizetype before = m_library->records().size();
    choose(u"Escape"_qs);
    QTRY_VERIFY(!m_capture->chooser().isOpen());
    for (const QString &mode : {u"w"_qs, u"a"_qs}) {
        choose(mode);
        waitForOverlay();
        xdotool({u"key"_qs, u"Escape"_qs});
        QTRY_VERIFY(!m_capture->isCapturing());
    }
    QCOMPARE(m_library->records().size(), before);
}

void tst_Capture::theOverlayTakesTheKeyboardOnceAnotherClientLetsGo()
{
    X11Connection other;
    QVERIFY(other.isOpen());
    X11Reply<xcb_grab_keyboard_reply_t> grabbed(xcb_grab_keyboard_reply(
        other.get(),
        xcb_grab_keyboard(other.get(), 0, other.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    QVERIFY(grabbed && grabbed->status == XCB_GRAB_STATUS_SUCCESS);

    m_capture->capture(CaptureMode::area); // as from a menu
    waitForOverlay();
    xdotool({u"key"_qs, u"Escape"_qs}); // reaches the other client
    QTest::qWait(100);
    QVERIFY(m_capture->isCapturing());

    xcb_ungrab_keyboard(other.get(), XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(other.get(), xcb_get_input_focus(other.get()), nullptr));
    QTest::qWait(100); // the overlay asks again every 20 ms
    xdotool({u"key"_qs, u"Escape"_qs});
    QTRY_VERIFY(!m_capture->isCapturing());
}

int main(int argc, char **argv)
{
    if (const auto fixture = test::runFixtureWindowIfAsked(argc, argv))
        return *fixture;
    QApplication app(argc, argv);
    tst_Capture test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_capture_x11.moc"
