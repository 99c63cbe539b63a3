#include "../../GlimpseholdCore/services/tray/FakeTrayDesktop.h"
#include "../../GlimpseholdCore/services/tray/TrayFixture.h"

#include "platform/x11/X11Connection.h"
#include "services/tray/TrayDisplaysController.h"
#include "tray/TrayDisplayPanelController.h"
#include "tray/TrayPanelWindow.h"

#include "TestMain.h"

#include <QPropertyAnimation>
#include <QTest>

#include <algorithm>

using namespace glimpsehold;
using test::TrayFixture;

// Fades run only where a compositor runs, and whether one does is read once
// per process: this file stands one in for all of its cases.
class tst_TrayFades : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void onlyTheLatestShowOrHideDecides();

private:
    xcb_window_t m_compositorWindow = XCB_WINDOW_NONE;
};

void tst_TrayFades::initTestCase()
{
    qputenv("GLIMPSEHOLD_REDUCE_MOTION", "0");
    // Owning the compositing manager's selection is what tells clients one runs.
    X11Connection &x = X11Connection::shared();
    QVERIFY(x.isOpen());
    m_compositorWindow = xcb_generate_id(x.get());
    xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, m_compositorWindow, x.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(x.get(), m_compositorWindow, x.atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
    xcb_flush(x.get());
}

void tst_TrayFades::cleanupTestCase()
{
    X11Connection &x = X11Connection::shared();
    xcb_destroy_window(x.get(), m_compositorWindow);
    xcb_flush(x.get());
}

void tst_TrayFades::onlyTheLatestShowOrHideDecides()
{
    TrayFixture fixture;
    TrayServices services = fixture.services();
    services.connectedDisplays = &TrayDisplayInfo::connected;
    services.pointerLocation = [] { return QPointF(100, 900); };
    fixture.tray = std::make_unique<TrayController>(services, TrayController::Options());
    auto tray = fixture.tray->makeDisplayTray(TrayMode::topCenter, false, [](TrayController &displayTray) {
        return std::make_unique<TrayDisplayPanelController>(displayTray, TrayDisplayInfo::connected().first().id,
                                                            std::make_unique<test::FakeTrayDesktop>());
    });
    auto &panel = dynamic_cast<TrayDisplayPanelController &>(tray->panel());
    panel.show();
    auto &window = *static_cast<TrayPanelWindow *>(panel.window());
    QVERIFY(window.isTranslucent());
    QVERIFY(window.isVisible());
    QTRY_COMPARE(window.windowOpacity(), 1.0); // faded in

    // A show while the fade-out runs: the fade-out's end hides nothing.
    panel.hide();
    QVERIFY(window.isVisible()); // fading out
    panel.show();
    QTRY_VERIFY(std::ranges::none_of(window.findChildren<QPropertyAnimation *>(), [](const auto *fade) {
        return fade->state() == QAbstractAnimation::Running;
    }));
    QVERIFY(window.isVisible());
    QTRY_COMPARE(window.windowOpacity(), 1.0);

    // Left alone, a fade-out ends with the window hidden, ready to be shown again.
    panel.hide();
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(window.windowOpacity(), 1.0);
}

GLIMPSEHOLD_TEST_MAIN(tst_TrayFades)
#include "tst_trayfades_x11.moc"
