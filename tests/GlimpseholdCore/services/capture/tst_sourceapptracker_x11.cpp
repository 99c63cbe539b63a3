#include "TestMain.h"
#include "X11TestDisplay.h"
#include "platform/x11/X11RunningApplications.h"
#include "services/capture/SourceAppTracker.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace glimpsehold;

namespace {

const SourceApp viewerApp{u"Fixture Viewer"_qs, u"fixture-viewer.desktop"_qs};

qint32 ownPID()
{
    return qint32(QCoreApplication::applicationPid());
}

} // namespace

// The test plays the window manager: it names the active window on the root,
// as a real one does when the user clicks a window.
class tst_SourceAppTrackerX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void theActiveWindowNamesItsApplication_data();
    void theActiveWindowNamesItsApplication();
    void ourOwnWindowIsSkippedForTheLastExternalApplication();

private:
    void activate(xcb_window_t window)
    {
        m_x->setWindows(m_x->root(), "_NET_CLIENT_LIST_STACKING", {window});
        m_x->setWindows(m_x->root(), "_NET_ACTIVE_WINDOW", {window});
        m_x->sync();
    }

    std::unique_ptr<test::X11TestDisplay> m_x;
};

void tst_SourceAppTrackerX11::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb"_qs)
        QSKIP("needs an X server");
    m_x = std::make_unique<test::X11TestDisplay>();
    m_x->actAsWindowManager();
}

void tst_SourceAppTrackerX11::theActiveWindowNamesItsApplication_data()
{
    QTest::addColumn<QByteArray>("instance");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<SourceApp>("source");
    QTest::newRow("by its desktop entry") << QByteArray("viewer") << QByteArray("FixtureViewer") << viewerApp;
    QTest::newRow("no entry: WM_CLASS") << QByteArray("unknown") << QByteArray("NoSuchApp")
                                        << SourceApp{u"NoSuchApp"_qs, std::nullopt};
    // the kernel keeps 15 characters of a process name
    const QString processName = QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15);
    QTest::newRow("no WM_CLASS: the process") << QByteArray() << QByteArray()
                                              << SourceApp{processName, std::nullopt};
}

void tst_SourceAppTrackerX11::theActiveWindowNamesItsApplication()
{
    QFETCH(QByteArray, instance);
    QFETCH(QByteArray, className);
    QFETCH(SourceApp, source);
    test::FixtureWindowProcess other(instance, className, {100, 100, 300, 200});
    QVERIFY(other.isRunning());
    SourceAppTracker tracker;
    activate(other.window());
    QCOMPARE(tracker.currentSourceApp(), source);
    QCOMPARE(tracker.sourceApp(qint32(other.pid())), source);
}

void tst_SourceAppTrackerX11::ourOwnWindowIsSkippedForTheLastExternalApplication()
{
    auto applications = std::make_shared<X11RunningApplications>();
    QSignalSpy activations(applications.get(), &RunningApplications::activated);
    SourceAppTracker tracker(applications, ownPID());
    QWindow ours; // Qt names our process in its _NET_WM_PID
    ours.setGeometry(500, 100, 200, 200);
    ours.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ours));

    test::FixtureWindowProcess other("viewer", "FixtureViewer", {100, 100, 300, 200});
    QVERIFY(other.isRunning());
    // Earlier tests' root events may still be on their way: wait for this one.
    const auto lastActivated = [&] {
        return activations.isEmpty() ? 0 : activations.last().first().value<RunningApplication>().pid;
    };
    activate(other.window());
    QTRY_COMPARE(lastActivated(), qint32(other.pid()));
    activate(xcb_window_t(ours.winId())); // the user opened our menu
    QTRY_COMPARE(lastActivated(), ownPID());
    QCOMPARE(tracker.currentSourceApp(), viewerApp);

    const qint32 quitPID = qint32(other.pid());
    other.stop();
    QCOMPARE(tracker.currentSourceApp(), std::nullopt);
    QCOMPARE(tracker.sourceApp(quitPID), std::nullopt);
}

int main(int argc, char **argv)
{
    if (const auto fixture = test::runFixtureWindowIfAsked(argc, argv))
        return *fixture;
    // The fixture's desktop entries, before GIO reads the data folders; GIO
    // skips an entry whose program is not on the PATH.
    qputenv("XDG_DATA_DIRS", GLIMPSEHOLD_TEST_DATA "/desktop-entries");
    qputenv("XDG_DATA_HOME", GLIMPSEHOLD_TEST_DATA "/desktop-entries/no-user-entries");
    qputenv("PATH", GLIMPSEHOLD_TEST_DATA "/desktop-entries/bin:" + qgetenv("PATH"));
    qputenv("LANGUAGE", "en");
    QGuiApplication app(argc, argv);
    tst_SourceAppTrackerX11 test;
    return glimpsehold::test::exec(&test, argc, argv);
}

#include "tst_sourceapptracker_x11.moc"
