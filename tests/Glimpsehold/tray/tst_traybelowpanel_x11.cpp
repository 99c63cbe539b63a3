#include "../../GlimpseholdCore/services/tray/FakeTrayDesktop.h"
#include "../../GlimpseholdCore/services/tray/TrayFixture.h"

#include "services/tray/TrayDisplaysController.h"
#include "tray/RootTrayPlace.h"
#include "tray/TrayDisplayPanelController.h"

#include "X11TestDisplay.h"

#include "TestMain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace glimpsehold;
using test::TrayFixture;

class tst_TrayBelowPanel : public QObject {
    Q_OBJECT
private slots:
    void closedTrayHangsBelowATopPanelAndFollowsIt();
    void underAFullScreenWindowTheScreensTopEdgeStillOpensIt();
};

namespace {

// A dock as tint2 or xfce4-panel makes one, reserving the top 27 pixels.
xcb_window_t topPanel(test::X11TestDisplay &x, int width)
{
    const xcb_window_t dock = x.createWindow({0, 0, width, 27}, 0xffe4e4e4);
    x.setAtoms(dock, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    x.setCardinals(dock, "_NET_WM_STRUT_PARTIAL", {0, 0, 27, 0, 0, 0, 0, 0, 0, quint32(width) - 1, 0, 0});
    x.map(dock);
    return dock;
}

} // namespace

void tst_TrayBelowPanel::closedTrayHangsBelowATopPanelAndFollowsIt()
{
    test::X11TestDisplay x;
    if (!x.isOpen() || QGuiApplication::platformName() != u"xcb"_qs)
        QSKIP("needs an X server");
    test::OpenboxProcess openbox;
    const QString failed = openbox.start(x);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // The whole app's way: the root tray follows the screens and their panels.
    TrayFixture fixture;
    TrayServices services = fixture.services();
    services.connectedDisplays = &TrayDisplayInfo::connected;
    services.pointerLocation = [] { return QPointF(100, 700); };
    services.makeRootPanel = [](TrayController &tray) { return RootTrayPlace::makeRootPanel(tray, true); };
    fixture.tray = std::make_unique<TrayController>(services, TrayController::Options());
    fixture.tray->activateAtLaunch();
    const auto &root = dynamic_cast<TrayPanelController &>(fixture.tray->panel());
    QCOMPARE(root.displayTrays().size(), 1u);
    auto &panel = dynamic_cast<TrayDisplayPanelController &>(root.displayTrays().begin()->second->panel());
    QWidget *window = panel.window();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());

    // No panel: the drawn notch at the very top centre.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect atTheTop(screen.center().x() + 1 - 70, screen.top(), 140, 22);
    QTRY_COMPARE(window->geometry(), atTheTop);

    // A top panel reserving 27 pixels comes: the tray hangs below it, not over its middle.
    const xcb_window_t dock = topPanel(x, screen.width());
    QTRY_COMPARE(window->geometry(), atTheTop.translated(0, 27));

    // It moves to the bottom, then goes: the tray returns to the top.
    x.setCardinals(dock, "_NET_WM_STRUT_PARTIAL", {0, 0, 0, 27, 0, 0, 0, 0, 0, 0, 0, quint32(screen.width()) - 1});
    x.sync();
    QTRY_COMPARE(window->geometry(), atTheTop);
    x.setCardinals(dock, "_NET_WM_STRUT_PARTIAL", {0, 0, 27, 0, 0, 0, 0, 0, 0, quint32(screen.width()) - 1, 0, 0});
    x.sync();
    QTRY_COMPARE(window->geometry(), atTheTop.translated(0, 27));
    x.destroy(dock);
    QTRY_COMPARE(window->geometry(), atTheTop);
}

void tst_TrayBelowPanel::underAFullScreenWindowTheScreensTopEdgeStillOpensIt()
{
    test::X11TestDisplay x;
    if (!x.isOpen() || QGuiApplication::platformName() != u"xcb"_qs)
        QSKIP("needs an X server");
    test::OpenboxProcess openbox;
    const QString failed = openbox.start(x);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    topPanel(x, screen.width());
    // This tray is made for the display as it is then: once the window manager took the panel in.
    QTRY_COMPARE(TrayDisplayInfo::connected().first().visibleFrame.top(), 27.0);

    TrayFixture fixture;
    QPointF pointer(100, 900);
    TrayServices services = fixture.services();
    services.connectedDisplays = &TrayDisplayInfo::connected;
    services.pointerLocation = [&] { return pointer; };
    fixture.tray = std::make_unique<TrayController>(services, TrayController::Options());
    // The window goes full screen once the tray hangs below the panel.
    test::FakeTrayDesktop *desktop = nullptr;
    auto tray = fixture.tray->makeDisplayTray(TrayMode::topCenter, false, [&desktop](TrayController &displayTray) {
        auto made = std::make_unique<test::FakeTrayDesktop>();
        desktop = made.get();
        return std::make_unique<TrayDisplayPanelController>(displayTray, TrayDisplayInfo::connected().first().id,
                                                            std::move(made));
    });
    tray->show();
    auto &panel = dynamic_cast<TrayDisplayPanelController &>(tray->panel());
    QTRY_COMPARE(panel.window()->geometry().top(), 27);
    desktop->fullScreen = true;
    emit desktop->windowsChanged();
    fixture.library.clock.advance(TrayPanelPolicy::fullScreenCheckPause); // the pause after the first look
    QVERIFY(panel.policy().isHiddenByFullScreen());

    // The full-screen window hides the panel too: the screen's edge is where the pointer goes.
    pointer = QPointF(screen.center().x(), 28);
    panel.policy().samplePointer();
    QVERIFY(tray->isCollapsed());
    pointer = QPointF(screen.center().x(), 1);
    panel.policy().samplePointer();
    QVERIFY(!tray->isCollapsed());
}

GLIMPSEHOLD_TEST_MAIN(tst_TrayBelowPanel)
#include "tst_traybelowpanel_x11.moc"
