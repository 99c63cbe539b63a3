/*
 * Runs panels past the work area code on a live X server and checks what is left of the screen.
 * The test makes dock windows over its own X connection, with a window manager running, and waits
 * for X11WorkArea to give the matching rectangle and for ScreenChanges to signal. Each stage
 * starts from the state the last one left, so the order of the steps matters. TrayDisplayInfo is
 * read at two stages to show that it agrees.
 */
#include "platform/x11/ScreenChanges.h"
#include "platform/x11/X11WorkArea.h"
#include "services/tray/TrayDisplayInfo.h"

#include "X11TestDisplay.h"

#include "TestMain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace glimpsehold;
using namespace glimpsehold::test;

class tst_WorkAreaX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void panelsAreFollowedAsTheyComeMoveAndGo();

private:
    X11TestDisplay m_x;
    OpenboxProcess m_openbox;
};

void tst_WorkAreaX11::initTestCase()
{
    // A skip in initTestCase skips the test functions too, so none of them runs without an xcb
    // platform.
    if (!m_x.isOpen() || QGuiApplication::platformName() != u"xcb"_qs)
        QSKIP("needs an X server");
    const QString failed = m_openbox.start(m_x);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // shared() can be null, and the test below dereferences it without a check.
    QVERIFY(X11WorkArea::shared());
}

void tst_WorkAreaX11::panelsAreFollowedAsTheyComeMoveAndGo()
{
    const QScreen &screen = *QGuiApplication::primaryScreen();
    const QRectF whole = screen.geometry();
    QCOMPARE(X11WorkArea::visibleFrame(screen), whole);
    ScreenChanges screenChanges;
    QSignalSpy told(&screenChanges, &ScreenChanges::changed);

    // Read from the dock's strut, not only from the window manager's one
    // work area: a display right of the dock's stretch keeps its top.
    X11WorkArea &workArea = *X11WorkArea::shared();
    const xcb_window_t halfDock = m_x.createWindow({0, 0, 500, 27}, 0xffe4e4e4);
    m_x.setAtoms(halfDock, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    // The order is left, right, top, bottom, then a start and end for each edge: 27 pixels at the
    // top, for x from 0 to 499 inclusive.
    m_x.setCardinals(halfDock, "_NET_WM_STRUT_PARTIAL", {0, 0, 27, 0, 0, 0, 0, 0, 0, 499, 0, 0});
    m_x.map(halfDock);
    QTRY_COMPARE(workArea.nativeVisibleFrame(QRect(0, 0, 500, 1080)), QRect(0, 27, 500, 1053));
    // This display starts at x = 1000, past the strut's end at 499, so it loses nothing.
    QCOMPARE(workArea.nativeVisibleFrame(QRect(1000, 0, 920, 1080)), QRect(1000, 0, 920, 1080));
    m_x.destroy(halfDock);
    QTRY_COMPARE(X11WorkArea::visibleFrame(screen), whole);
    QTRY_VERIFY(!told.isEmpty());
    // Emptied before the next change, so that a signal from an earlier stage can't satisfy the
    // later check.
    told.clear();

    // A top panel as tint2 or xfce4-panel makes one: a dock reserving its 27 pixels.
    const xcb_window_t dock = m_x.createWindow({0, 0, int(whole.width()), 27}, 0xffe4e4e4);
    m_x.setAtoms(dock, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    m_x.setCardinals(dock, "_NET_WM_STRUT_PARTIAL", {0, 0, 27, 0, 0, 0, 0, 0, 0, quint32(whole.width()) - 1, 0, 0});
    m_x.map(dock);
    QTRY_COMPARE(X11WorkArea::visibleFrame(screen), whole.adjusted(0, 27, 0, 0));
    QTRY_VERIFY(!told.isEmpty());

    const TrayDisplayInfo display = TrayDisplayInfo::connected().first();
    QCOMPARE(display.visibleFrame, whole.adjusted(0, 27, 0, 0));
    QCOMPARE(display.topArea(), whole.adjusted(0, 27, 0, 0));

    // Moved to the bottom of the screen.
    told.clear();
    // The same window now reserves 40 pixels at the bottom; its top entry is 0, so the 27 pixels
    // come back.
    m_x.setCardinals(dock, "_NET_WM_STRUT_PARTIAL", {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, quint32(whole.width()) - 1});
    m_x.sync();
    QTRY_COMPARE(X11WorkArea::visibleFrame(screen), whole.adjusted(0, 0, 0, -40));
    QTRY_VERIFY(!told.isEmpty());
    // topArea() gives way to a panel at the top but not to one at the bottom, so it is the whole
    // screen here.
    QCOMPARE(TrayDisplayInfo::connected().first().topArea(), whole);

    // Gone.
    told.clear();
    m_x.destroy(dock);
    QTRY_COMPARE(X11WorkArea::visibleFrame(screen), whole);
    QTRY_VERIFY(!told.isEmpty());
}

GLIMPSEHOLD_TEST_MAIN(tst_WorkAreaX11)
#include "tst_workarea_x11.moc"
