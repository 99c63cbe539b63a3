/*
 * Runs a NotchNoticeController against a fake tray, a virtual clock and test defaults, and checks
 * which notice it picks, when its panel shows and fades, and what the buttons do. A test builds a
 * Fixture, sets its plain fields, calls the controller or its state, then reads back the notice,
 * panel or presentation. The state changes at once, but a new notice reaches the panel only when
 * the clock runs, so tests call runDue or advance before they look at the panel. No test waits for
 * real time.
 */
#include "notices/NotchNoticeController.h"
#include "notices/NotchNoticePanel.h"
#include "notices/NotchNoticeTray.h"
#include "notices/NotchNoticeView.h"

#include "RawDefaults.h"
#include "TestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace glimpsehold;
using namespace std::chrono_literals;
using Kind = NotchNotice::Kind;

namespace {

// Stands in for the tray the controller consults. Tests set trayMode and visible directly, so a
// mode can be tried both shown and hidden.
class FakeTray final : public NotchNoticeTray {
public:
    TrayMode mode() const override { return trayMode; }
    bool isEnabled() const override { return true; }
    bool isVisible() const override { return visible; }
    void show() override { visible = true; }
    // Ignores its argument. A hidden tray gives no rectangle even when anchor is set, and a
    // visible one gives none while anchor is empty.
    std::optional<QRectF> noticeAnchor(std::optional<std::uint32_t>) const override
    {
        return visible ? anchor : std::nullopt;
    }
    TrayMode trayMode = TrayMode::topCenter;
    bool visible = false;
    std::optional<QRectF> anchor;
};

// The sources capture this and read the fields when called, so a test can change permitted or
// inbox after construction and the next query sees it. For the same reason a Fixture must stay
// where it was built.
struct Fixture {
    VirtualClock clock;
    test::RawDefaults defaults;
    FakeTray tray;
    bool permitted = true;
    bool healthy = true;
    bool grantOnRequest = false;
    bool reduceMotion = false;
    int inbox = 0;
    int libraryOpened = 0;
    // Declared last so that it is destroyed first, while the clock, defaults and tray it was given
    // still exist.
    std::unique_ptr<NotchNoticeController> controller;

    Fixture()
    {
        NotchNoticeController::Sources sources;
        sources.shortcutText = [] { return std::optional<QString>(); };
        sources.inboxCount = [this] { return inbox; };
        sources.libraryIsHealthy = [this] { return healthy; };
        sources.hasPermission = [this] { return permitted; };
        // Models the user's answer. With permitted and grantOnRequest both false it returns false
        // and changes nothing; with grantOnRequest true it returns true, and hasPermission agrees
        // from then on. A permission already held is never lost.
        sources.requestPermission = [this] {
            permitted = permitted || grantOnRequest;
            return permitted;
        };
        sources.reduceMotion = [this] { return reduceMotion; };
        controller = std::make_unique<NotchNoticeController>(
            sources, tray, [this] { ++libraryOpened; }, defaults, clock);
    }
    NotchNoticeState &state() { return controller->state(); }
    std::optional<Kind> kind() { return state().notice() ? std::optional(state().notice()->kind) : std::nullopt; }
    // Reads the stored value, not the controller, so it proves that the introduction was written.
    // A missing key counts as false.
    bool introduced() const { return defaults.values.value(NotchNoticeState::introductionKey).toBool(); }
    NotchNoticePanel *panel() { return controller->panel(); }
    // The panel must exist, so let the clock place a notice first. isVisibleTo leaves the panel's
    // own visibility out: a button counts if it would show whenever the panel does.
    QStringList visibleButtons()
    {
        QStringList names;
        for (auto *button : panel()->findChildren<QAbstractButton *>())
            if (button->isVisibleTo(panel()))
                names << button->accessibleName();
        return names;
    }
    void click(const QString &name)
    {
        for (auto *button : panel()->findChildren<QAbstractButton *>())
            if (button->accessibleName() == name && button->isVisibleTo(panel()))
                return button->click();
        // QFAIL returns from this helper only. The calling test is marked as failed but carries on
        // with its next line.
        QFAIL("no such button");
    }
};

} // namespace

class tst_NotchNoticeController : public QObject {
    Q_OBJECT
private slots:
    void startupChoosesTheCardHeldBackByTheGreeting_data();
    void startupChoosesTheCardHeldBackByTheGreeting();
    void permissionRequiredShowsACardAtOnce();
    void permissionGrantedWhileTheCardShowsGreetsAgain();
    void enableCaptureAsksThenStartsOver();
    void captureWhileTheFloatingTrayShowsOnlyDismisses();
    void onlyTheCaptureNoticeLetsInputThrough();
    void eachCardShowsItsOwnAction_data();
    void eachCardShowsItsOwnAction();
    void openLibraryDismissesThenOpens();
    void onlyTheLastNoticeOfATurnIsPlaced();
    void aNoticeDuringTheFadeKeepsThePanel();
    void reduceMotionShowsTheEndStateAtOnce();
    void greetingHiddenBeforeItsRevealNeverReveals();
};

// The card column is what follows the greeting, empty for nothing.
void tst_NotchNoticeController::startupChoosesTheCardHeldBackByTheGreeting_data()
{
    QTest::addColumn<bool>("healthy");
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<bool>("introduced");
    QTest::addColumn<std::optional<Kind>>("card");
    QTest::addColumn<bool>("introducedAfter");
    QTest::newRow("first launch, allowed") << true << true << false << std::optional<Kind>() << true;
    QTest::newRow("later launch, allowed") << true << true << true << std::optional<Kind>() << true;
    QTest::newRow("first launch, not allowed") << true << false << false << std::optional(Kind::welcome) << false;
    QTest::newRow("later launch, not allowed") << true << false << true << std::optional(Kind::permission) << true;
    // An unhealthy library outranks a missing permission, so both together give the failure card.
    // The introduction stays open here and in the next row, although permission is granted there.
    QTest::newRow("read-only library, not allowed")
        << false << false << false << std::optional(Kind::failure) << false;
    QTest::newRow("read-only library, allowed") << false << true << false << std::optional(Kind::failure) << false;
}

void tst_NotchNoticeController::startupChoosesTheCardHeldBackByTheGreeting()
{
    QFETCH(bool, healthy);
    QFETCH(bool, permitted);
    QFETCH(bool, introduced);
    QFETCH(std::optional<Kind>, card);
    QFETCH(bool, introducedAfter);
    Fixture f;
    f.healthy = healthy;
    f.permitted = permitted;
    if (introduced)
        f.defaults.set(NotchNoticeState::introductionKey, true);
    f.controller->showStartup();
    QCOMPARE(f.kind(), Kind::ready);
    // Checked before the clock moves: when no card is held back, the introduction is stored as the
    // greeting starts, not when it ends.
    QCOMPARE(f.introduced(), introducedAfter);
    f.clock.advance(4500ms);
    QCOMPARE(f.kind(), card);
    if (card == Kind::welcome)
        QCOMPARE(f.state().notice()->detail,
                 u"Capture from the menu bar. Hover over the island to open your tray."_qs);
}

// permitted stays true here, so the card comes from the call itself, whatever hasPermission would
// answer. Only the introduction decides between the permission and welcome cards.
void tst_NotchNoticeController::permissionRequiredShowsACardAtOnce()
{
    Fixture f;
    f.controller->captured(std::nullopt); // a capture completes the introduction
    f.controller->permissionRequired();
    QCOMPARE(f.kind(), Kind::permission);
    Fixture g;
    g.controller->permissionRequired();
    QCOMPARE(g.kind(), Kind::welcome);
}

void tst_NotchNoticeController::permissionGrantedWhileTheCardShowsGreetsAgain()
{
    Fixture f;
    f.permitted = false;
    f.controller->permissionRequired();
    f.controller->applicationBecameActive(); // still not allowed: nothing changes
    QCOMPARE(f.kind(), Kind::welcome);
    // Changing the field notifies nobody. The controller is told to look again by the next
    // applicationBecameActive.
    f.permitted = true;
    f.controller->applicationBecameActive();
    QCOMPARE(f.kind(), Kind::ready);
    QVERIFY(f.introduced());
    f.clock.advance(4500ms);
    QCOMPARE(f.kind(), std::nullopt);
}

void tst_NotchNoticeController::enableCaptureAsksThenStartsOver()
{
    // Refused again: the card goes, and nothing is opened in its place.
    Fixture f;
    f.permitted = false;
    f.controller->permissionRequired();
    f.controller->enableCapture();
    QCOMPARE(f.kind(), std::nullopt);
    QVERIFY(f.introduced()); // the welcome card was dismissed

    Fixture g;
    g.permitted = false;
    g.grantOnRequest = true;
    g.controller->permissionRequired();
    g.controller->enableCapture();
    QCOMPARE(g.kind(), Kind::ready);
    // The greeting holds no card back, since permission was granted before it began.
    QCOMPARE(g.state().startupFollowUp(), std::nullopt);
}

void tst_NotchNoticeController::captureWhileTheFloatingTrayShowsOnlyDismisses()
{
    Fixture f;
    f.tray.trayMode = TrayMode::floating;
    f.tray.visible = true;
    // Gives the capture something to dismiss, so an empty notice afterwards shows that the call
    // did it.
    f.state().show(NotchNotice::storage(0));
    f.controller->captured(7);
    QCOMPARE(f.kind(), std::nullopt);
    // The mode stays floating; hiding the tray is enough to get the notice. Its count of 2 comes
    // from inboxCount, not from the 7 passed in.
    f.tray.visible = false;
    f.inbox = 2;
    f.controller->captured(7);
    QCOMPARE(f.state().notice(), NotchNotice::capture(2));
}

void tst_NotchNoticeController::onlyTheCaptureNoticeLetsInputThrough()
{
    Fixture f;
    f.inbox = 1;
    f.controller->captured(std::nullopt);
    f.clock.runDue();
    QVERIFY(f.panel());
    QVERIFY(f.panel()->isVisible());
    QVERIFY(f.panel()->passesInput());
    // The same panel is reused, so input must be blocked again for each new notice and not left as
    // the capture notice set it.
    f.state().show(NotchNotice::storage(1));
    f.clock.runDue();
    QVERIFY(!f.panel()->passesInput());
    f.state().show(NotchNotice::greeting());
    f.clock.runDue();
    QVERIFY(!f.panel()->passesInput());
}

void tst_NotchNoticeController::eachCardShowsItsOwnAction_data()
{
    QTest::addColumn<NotchNotice>("notice");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("storage card") << NotchNotice::storage(0) << QStringList{u"Open library"_qs};
    QTest::newRow("capture failure") << NotchNotice::captureFailure(u"Disk full."_qs)
                                     << QStringList{u"Open library"_qs};
    QTest::newRow("welcome") << NotchNotice::welcome(std::nullopt, 0, TrayMode::notch)
                             << QStringList{u"Enable capture"_qs};
    QTest::newRow("permission") << NotchNotice::permission(u"Ctrl+Alt+Super+S"_qs, 0)
                                << QStringList{u"Enable capture"_qs};
    QTest::newRow("greeting") << NotchNotice::greeting() << QStringList();
    QTest::newRow("capture") << NotchNotice::capture(1) << QStringList();
}

void tst_NotchNoticeController::eachCardShowsItsOwnAction()
{
    QFETCH(NotchNotice, notice);
    QFETCH(QStringList, buttons);
    Fixture f;
    f.state().show(notice);
    // visibleButtons dereferences the panel, which needs this turn of the clock.
    f.clock.runDue();
    QCOMPARE(f.visibleButtons(), buttons);
}

void tst_NotchNoticeController::openLibraryDismissesThenOpens()
{
    Fixture f;
    f.state().show(NotchNotice::storage(0));
    f.clock.runDue();
    f.click(u"Open library"_qs);
    QCOMPARE(f.kind(), std::nullopt);
    // A count rather than a flag, so opening the library twice for one click would fail too.
    QCOMPARE(f.libraryOpened, 1);
}

void tst_NotchNoticeController::onlyTheLastNoticeOfATurnIsPlaced()
{
    Fixture f;
    QSignalSpy placed(&f.controller->presentation(), &NotchNoticePresentation::noticeChanged);
    f.state().show(NotchNotice::storage(0));
    // Replaces the storage notice before the clock has run, so one change is signalled instead of
    // two and the storage notice is never placed.
    f.state().show(NotchNotice::capture(1));
    f.clock.runDue();
    QCOMPARE(placed.count(), 1);
    QCOMPARE(f.controller->presentation().notice(), NotchNotice::capture(1));
}

void tst_NotchNoticeController::aNoticeDuringTheFadeKeepsThePanel()
{
    Fixture f;
    f.state().show(NotchNotice::storage(0));
    f.clock.runDue();
    QVERIFY(f.controller->presentation().isPresented());
    f.state().dismiss();
    // The presentation ends with the dismissal itself, while the panel stays visible until the
    // fade is over.
    QVERIFY(!f.controller->presentation().isPresented());
    f.clock.advance(100ms);
    QVERIFY(f.panel()->isVisible()); // still fading
    f.state().show(NotchNotice::capture(1));
    // The new notice came 100 ms into a 180 ms fade. This passes the moment, 80 ms on, when the
    // old fade would have hidden the panel, so a hide left pending would show up here.
    f.clock.advance(1000ms);
    QVERIFY(f.panel()->isVisible());
    QVERIFY(f.controller->presentation().isPresented());
    QCOMPARE(f.controller->presentation().notice(), NotchNotice::capture(1));
    // With the 1000 ms above, 500 more bring the capture notice to 1500 ms, and 180 cover its
    // fade.
    f.clock.advance(500ms + 180ms); // the capture notice ends and fades
    QVERIFY(!f.panel()->isVisible());
    QCOMPARE(f.controller->presentation().notice(), NotchNotice::capture(1)); // kept for the fade
}

void tst_NotchNoticeController::reduceMotionShowsTheEndStateAtOnce()
{
    Fixture f;
    f.reduceMotion = true;
    f.controller->applicationBecameActive();
    f.controller->showStartup();
    f.clock.runDue();
    const NotchNoticeView *view = f.panel()->view();
    QVERIFY(f.controller->presentation().isPresented());
    // No time has been advanced, so these values were set directly and not animated. Without
    // reduceMotion the same steps leave brandReveal at 0.0, as the next test shows.
    QCOMPARE(view->shownProgress(), 1.0);
    QCOMPARE(view->brandReveal(), 1.0);
    f.state().dismiss();
    // Hidden at once: no fade, no shrink, no rise.
    QVERIFY(!f.panel()->isVisible());
    QCOMPARE(view->shownProgress(), 0.0);
    QCOMPARE(view->contentScale(), 1.0);
    QCOMPARE(view->contentOffset(), 0.0);
}

void tst_NotchNoticeController::greetingHiddenBeforeItsRevealNeverReveals()
{
    Fixture f;
    f.controller->showStartup();
    f.clock.runDue();
    const NotchNoticeView *view = f.panel()->view();
    QCOMPARE(view->brandReveal(), 0.0);
    f.clock.advance(100ms);
    f.state().dismiss();
    // Long enough to run whatever the greeting still had queued for this span; brandReveal staying
    // at 0.0 means that the dismissal cancelled it.
    f.clock.advance(1000ms);
    QCOMPARE(view->brandReveal(), 0.0);
    // With motion on, the content keeps the slightly shrunk scale it was dismissed with, where
    // reduceMotion leaves it at 1.0.
    QCOMPARE(view->contentScale(), 0.98);
}

// The moc include has to follow because the Q_OBJECT class is defined in this source file and not
// in a header.
GLIMPSEHOLD_TEST_MAIN(tst_NotchNoticeController)
#include "tst_notchnoticecontroller.moc"
