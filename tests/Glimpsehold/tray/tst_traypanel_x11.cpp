#include "../../GlimpseholdCore/services/tray/TrayFixture.h"

#include "services/tray/TrayDisplaysController.h"
#include "tray/RootTrayPlace.h"
#include "tray/TrayDisplayPanelController.h"
#include "tray/TrayIslandHandle.h"
#include "tray/TrayPanelWindow.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace glimpsehold;
using test::TrayFixture;

class tst_TrayPanel : public QObject {
    Q_OBJECT
private slots:
    void trayStandsAtTheTopCentreAndOpensUnderThePointer();
    void pressOutsideClosesTheTray();
    void islandIsDraggedAndRemembered();
};

namespace {

void sendMouse(QWidget *window, QEvent::Type type, const QPointF &global, Qt::MouseButtons buttons)
{
    const QPointF local = global - QPointF(window->mapToGlobal(QPoint(0, 0)));
    QMouseEvent event(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

} // namespace

void tst_TrayPanel::trayStandsAtTheTopCentreAndOpensUnderThePointer()
{
    TrayFixture fixture;
    TrayServices services = fixture.services();
    services.connectedDisplays = &TrayDisplayInfo::connected;
    services.pointerLocation = [] { return QPointF(QCursor::pos()); };
    services.makeRootPanel = [](TrayController &tray) { return RootTrayPlace::makeRootPanel(tray, false); };
    QCursor::setPos(100, 700);
    fixture.tray = std::make_unique<TrayController>(services, TrayController::Options());
    fixture.tray->activateAtLaunch();
    QVERIFY(fixture.tray->isVisible());
    const auto &root = dynamic_cast<TrayPanelController &>(fixture.tray->panel());
    QCOMPARE(root.displayTrays().size(), 1u);
    TrayController &tray = *root.displayTrays().begin()->second;
    auto &panel = dynamic_cast<TrayDisplayPanelController &>(tray.panel());
    QWidget *window = panel.window();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), u"Glimpsehold Tray"_qs);

    // Closed: the drawn notch, 140 wide at the top centre of the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(window->geometry(), QRect(screen.center().x() + 1 - 70, screen.top(), 140, 22));

    // The pointer at the notch opens it; the open tray hangs from the same centre.
    QCursor::setPos(screen.center().x(), screen.top() + 5);
    QTRY_VERIFY(!tray.isCollapsed());
    QTRY_VERIFY(window->height() > 200);
    QCOMPARE(window->geometry().center().x(), screen.center().x());
    // Its bottom corners are round: a click there goes through.
    QVERIFY(!window->mask().contains(QPoint(0, window->height() - 1)));
    QVERIFY(window->mask().contains(QPoint(window->width() / 2, window->height() / 2)));

    // Leaving closes it at once.
    QCursor::setPos(100, 700);
    QTRY_VERIFY(tray.isCollapsed());
    QTRY_COMPARE(window->height(), 22);
}

void tst_TrayPanel::pressOutsideClosesTheTray()
{
    TrayFixture fixture;
    QPointF pointer(960, 5);
    Qt::MouseButtons buttons;
    TrayServices services = fixture.services();
    services.connectedDisplays = &TrayDisplayInfo::connected;
    services.pointerLocation = [&] { return pointer; };
    fixture.tray = std::make_unique<TrayController>(services, TrayController::Options());
    auto tray = fixture.tray->makeDisplayTray(TrayMode::topCenter, false, [&](TrayController &displayTray) {
        return std::make_unique<TrayDisplayPanelController>(displayTray, TrayDisplayInfo::connected().first().id,
                                                            [&] { return buttons; });
    });
    tray->show();
    auto &panel = dynamic_cast<TrayDisplayPanelController &>(tray->panel());
    panel.samplePointer();
    QVERIFY(!tray->isCollapsed());
    tray->togglePinned(); // held open by the pin: a press outside changes nothing
    pointer = {100, 900};
    buttons = Qt::LeftButton;
    panel.samplePointer();
    QVERIFY(!tray->isCollapsed());
    buttons = Qt::NoButton;
    panel.samplePointer();
    tray->togglePinned(); // unpinned with the pointer away: closed
    QVERIFY(tray->isCollapsed());

    // A pending trash holds it open with the pointer away. A press inside
    // its window is no press outside; one in another program closes it.
    pointer = {960, 5};
    panel.samplePointer();
    tray->moveToTrash(QList{TrayFixture::id(1)});
    pointer = {960, 100};
    buttons = Qt::LeftButton;
    panel.samplePointer();
    QVERIFY(!tray->isCollapsed());
    buttons = Qt::NoButton;
    pointer = {100, 900};
    panel.samplePointer();
    QVERIFY(!tray->isCollapsed());
    buttons = Qt::RightButton;
    panel.samplePointer();
    QVERIFY(tray->isCollapsed());
    QVERIFY(tray->pendingTrashIDs().isEmpty());
}

void tst_TrayPanel::islandIsDraggedAndRemembered()
{
    TrayFixture fixture;
    QPointF pointer(100, 900);
    TrayServices services = fixture.services();
    services.connectedDisplays = &TrayDisplayInfo::connected;
    services.pointerLocation = [&] { return pointer; };
    fixture.tray = std::make_unique<TrayController>(services, TrayController::Options());
    auto tray = fixture.tray->makeDisplayTray(TrayMode::floating, false, [&](TrayController &displayTray) {
        return std::make_unique<TrayDisplayPanelController>(displayTray, std::nullopt,
                                                            [] { return Qt::MouseButtons(); });
    });
    tray->show();
    QWidget *window = dynamic_cast<TrayDisplayPanelController &>(tray->panel()).window();
    const QRect island = window->geometry();
    QCOMPARE(island.size(), QSize(44, 44));
    QWidget *handle = static_cast<TrayPanelWindow *>(window)->islandHandle();
    QCOMPARE(handle->geometry(), window->rect()); // the whole island is its handle

    // Dragged 300 right and 200 down: it follows, and the open tray will hang from there.
    const QPointF start = QRectF(island).center();
    sendMouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseMove, start + QPointF(3, 0), Qt::LeftButton);
    QCOMPARE(window->geometry(), island); // 3 points or less: no move yet
    sendMouse(handle, QEvent::MouseMove, start + QPointF(300, 200), Qt::LeftButton);
    QCOMPARE(tray->interactionCount(), 1);
    sendMouse(handle, QEvent::MouseButtonRelease, start + QPointF(300, 200), Qt::NoButton);
    QCOMPARE(tray->interactionCount(), 0);
    QCOMPARE(window->geometry(), island.translated(300, 200));
    const std::optional<QRectF> stored = fixture.store().trayPreferences().frame;
    QVERIFY(stored);
    QCOMPARE(topCenter(*stored), topCenter(QRectF(island.translated(300, 200))));
    QVERIFY(tray->isCollapsed());

    // A click on the island opens it, hanging from where it was left.
    const QPointF onIsland = QRectF(window->geometry()).center();
    sendMouse(handle, QEvent::MouseButtonPress, onIsland, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseButtonRelease, onIsland, Qt::NoButton);
    QVERIFY(!tray->isCollapsed());
    QTRY_VERIFY(window->width() > 300);
    const qreal drift = topCenter(QRectF(window->geometry())).x() - topCenter(QRectF(island.translated(300, 200))).x();
    QVERIFY2(qAbs(drift) <= 1, qPrintable(QString::number(drift))); // whole pixels
    QCOMPARE(window->geometry().top(), island.top() + 200);
}

QTEST_MAIN(tst_TrayPanel)
#include "tst_traypanel_x11.moc"
