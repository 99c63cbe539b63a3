/*
 * Drives the notice state by hand-advanced virtual time and checks which notice is up at chosen
 * milliseconds, so no test waits for real timers. Each case builds a fixture, shows a notice or
 * reports an event such as a capture or a granted permission, then advances the clock to just
 * before and exactly onto a deadline. Results are read from three places: the current notice, the
 * list of values passed to didChange, and the introduction flag in the in-memory defaults. Times
 * add up within one fixture, so the order of the advances matters.
 */
#include "services/notices/NotchNoticeState.h"

#include "RawDefaults.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace glimpsehold;
using namespace std::chrono_literals;
using Kind = NotchNotice::Kind;

namespace {
// The clock and the defaults come before the state because the state is built from them: members
// are constructed in declaration order and destroyed in reverse, so both outlive it.
struct Fixture {
    VirtualClock clock;
    test::RawDefaults defaults;
    NotchNoticeState state{defaults, clock};
    // One entry per didChange call, with nullopt for a call that reports no notice. Repeats are
    // kept, which lets a test tell a repeated call from a single one.
    QList<std::optional<NotchNotice>> reported;
    Fixture()
    {
        // The callback captures this, so a fixture has to stay where it was built; a copy or move
        // would leave it pointing at the old object.
        state.didChange = [this](const std::optional<NotchNotice> &notice) { reported << notice; };
    }
    std::optional<Kind> kind() const { return state.notice() ? std::optional(state.notice()->kind) : std::nullopt; }
    // A key that was never written yields an invalid QVariant, which toBool turns into false, so
    // "not introduced" needs no setup.
    bool introduced() const { return defaults.values.value(NotchNoticeState::introductionKey).toBool(); }
};
} // namespace

class tst_NotchNoticeState : public QObject {
    Q_OBJECT
private slots:
    void noticesAreWordedForTheirFacts_data();
    void noticesAreWordedForTheirFacts();
    void eachKindStaysForItsOwnTime_data();
    void eachKindStaysForItsOwnTime();
    void greetingHandsOverToTheHeldBackCard();
    void showingDuringTheGreetingDropsTheHeldBackCard_data();
    void showingDuringTheGreetingDropsTheHeldBackCard();
    void capturesCountUpAndRestartTheTimer();
    void equalNoticeNotifiesObserversOnce();
    void dismissingAWelcomeCompletesTheIntroduction();
    void permissionGrantedDuringTheGreetingDropsOnlyPermissionCards();
    void permissionGrantedOnACardShowsTheGreetingThenNothing();
    void finishGreetingLeavesOtherNoticesAlone();
};

// Qt Test runs this before the function of the same name without the suffix, then runs that
// function once per row. Column names and types must match its QFETCH calls.
void tst_NotchNoticeState::noticesAreWordedForTheirFacts_data()
{
    QTest::addColumn<NotchNotice>("notice");
    QTest::addColumn<QString>("detail");
    QTest::newRow("welcome, shortcut, notch")
        << NotchNotice::welcome(u"Ctrl+Alt+Super+S"_qs, 2, TrayMode::notch)
        << u"Capture with your shortcut, then S, W or A. Hover over the black notch to open your tray."_qs;
    // Without a shortcut the text points to the menu bar, and without the notch mode it says
    // "island" instead of "black notch". The floating row below expects the same words as top
    // centre.
    QTest::newRow("welcome, no shortcut, top centre")
        << NotchNotice::welcome(std::nullopt, 0, TrayMode::topCenter)
        << u"Capture from the menu bar. Hover over the island to open your tray."_qs;
    QTest::newRow("welcome, floating") << NotchNotice::welcome(std::nullopt, 0, TrayMode::floating)
                                       << u"Capture from the menu bar. Hover over the island to open your tray."_qs;
    QTest::newRow("one image") << NotchNotice::capture(1) << u"1 image in Inbox"_qs;
    QTest::newRow("two images") << NotchNotice::capture(2) << u"2 images in Inbox"_qs;
    // Only a count of exactly 1 takes the singular; zero is worded like two.
    QTest::newRow("no images") << NotchNotice::capture(0) << u"0 images in Inbox"_qs;
    QTest::newRow("failure keeps the message")
        << NotchNotice::captureFailure(u"The disk is full."_qs) << u"The disk is full."_qs;
}

void tst_NotchNoticeState::noticesAreWordedForTheirFacts()
{
    QFETCH(NotchNotice, notice);
    QFETCH(QString, detail);
    QCOMPARE(notice.detail, detail);
}

// The durations are written out here rather than read from the state, so a changed duration fails
// its row.
void tst_NotchNoticeState::eachKindStaysForItsOwnTime_data()
{
    QTest::addColumn<NotchNotice>("notice");
    QTest::addColumn<int>("staysMs"); // -1: until dismissed
    QTest::newRow("greeting") << NotchNotice::greeting() << 4500;
    QTest::newRow("capture") << NotchNotice::capture(1) << 1500;
    QTest::newRow("failure") << NotchNotice::captureFailure(u"x"_qs) << 5000;
    QTest::newRow("welcome") << NotchNotice::welcome(std::nullopt, 0, TrayMode::notch) << -1;
    QTest::newRow("permission") << NotchNotice::permission(std::nullopt, 0) << -1;
}

void tst_NotchNoticeState::eachKindStaysForItsOwnTime()
{
    QFETCH(NotchNotice, notice);
    QFETCH(int, staysMs);
    Fixture f;
    f.state.show(notice);
    // A notice without a timer has no deadline to approach, so an hour, far beyond the longest
    // timed row of 5 seconds, stands in for "until dismissed".
    if (staysMs < 0) {
        f.clock.advance(1h);
        QCOMPARE(f.state.notice(), notice);
        return;
    }
    // Both sides of the deadline are checked: a capture is still up at 1499 ms and gone at 1500
    // ms, so a timer off by one millisecond either way fails.
    f.clock.advance(std::chrono::milliseconds(staysMs - 1));
    QCOMPARE(f.state.notice(), notice);
    f.clock.advance(1ms);
    QCOMPARE(f.state.notice(), std::nullopt);
    // The end of a timer is also told to didChange, as nullopt, and not only visible through
    // notice().
    QCOMPARE(f.reported.last(), std::nullopt);
}

// The greeting goes first and the start-up card is held as startupFollowUp until the greeting's
// 4500 ms are over; handing it over empties that slot.
void tst_NotchNoticeState::greetingHandsOverToTheHeldBackCard()
{
    Fixture f;
    const auto welcome = NotchNotice::welcome(std::nullopt, 0, TrayMode::notch);
    f.state.showGreeting(welcome);
    // Only the greeting was ever shown: the card waits without a flash.
    QCOMPARE(f.reported, (QList<std::optional<NotchNotice>>{NotchNotice::greeting()}));
    f.clock.advance(4500ms);
    QCOMPARE(f.state.notice(), welcome);
    QCOMPARE(f.state.startupFollowUp(), std::nullopt);
    f.clock.advance(1h);
    QCOMPARE(f.state.notice(), welcome);

    // A storage card then ends on its own timer.
    Fixture g;
    g.state.showGreeting(NotchNotice::storage(3));
    // One jump crosses the hand-over. The card's 5000 ms must count from the greeting's end at
    // 4500 ms, not from the end of the jump, so at 9499 ms it is still up and at 9500 ms it is
    // gone.
    g.clock.advance(4500ms + 4999ms);
    QCOMPARE(g.kind(), Kind::failure);
    g.clock.advance(1ms);
    QCOMPARE(g.kind(), std::nullopt);
}

// The two rows end on either side of the greeting's 4500 ms. Shown at 1000 ms, a capture is over
// at 2500 ms, while a failure lasts until 6000 ms and would be cut short if the greeting's timer
// were still running.
void tst_NotchNoticeState::showingDuringTheGreetingDropsTheHeldBackCard_data()
{
    QTest::addColumn<NotchNotice>("interrupting");
    QTest::addColumn<int>("staysMs");
    QTest::newRow("capture") << NotchNotice::capture(1) << 1500;
    QTest::newRow("failure") << NotchNotice::captureFailure(u"Disk full."_qs) << 5000;
}

void tst_NotchNoticeState::showingDuringTheGreetingDropsTheHeldBackCard()
{
    QFETCH(NotchNotice, interrupting);
    QFETCH(int, staysMs);
    Fixture f;
    f.state.showGreeting(NotchNotice::permission(std::nullopt, 0));
    f.clock.advance(1000ms);
    f.state.show(interrupting);
    // The held card is dropped as soon as the other notice is shown, not when that notice ends.
    QCOMPARE(f.state.startupFollowUp(), std::nullopt);
    f.clock.advance(std::chrono::milliseconds(staysMs - 1));
    QCOMPARE(f.state.notice(), interrupting);
    f.clock.advance(1ms);
    QCOMPARE(f.state.notice(), std::nullopt);
    // The greeting's timer went with it: the held-back card never appears.
    f.clock.advance(1h);
    QCOMPARE(f.state.notice(), std::nullopt);
}

void tst_NotchNoticeState::capturesCountUpAndRestartTheTimer()
{
    Fixture f;
    // A capture also completes the introduction, with no welcome card ever having been shown or
    // dismissed.
    f.state.captured(1);
    QVERIFY(f.introduced());
    f.clock.advance(1000ms);
    f.state.captured(2);
    QCOMPARE(f.state.notice()->detail, u"2 images in Inbox"_qs);
    // Now at 2000 ms, past the first capture's end at 1500 ms. The second capture came at 1000 ms,
    // so its own time runs to 2500 ms.
    f.clock.advance(1000ms); // the first timer would have ended here
    QCOMPARE(f.kind(), Kind::capture);
    f.clock.advance(500ms);
    QCOMPARE(f.state.notice(), std::nullopt);
}

void tst_NotchNoticeState::equalNoticeNotifiesObserversOnce()
{
    Fixture f;
    QSignalSpy changed(&f.state, &NotchNoticeState::noticeChanged);
    f.state.show(NotchNotice::capture(1));
    f.clock.advance(1000ms);
    f.state.show(NotchNotice::capture(1));
    QCOMPARE(changed.count(), 1);
    // didChange hears of the repeated show although noticeChanged does not: two reports, one
    // signal. The repeat still restarts the timer.
    QCOMPARE(f.reported.size(), 2);
    f.clock.advance(1000ms); // restarted: still showing
    QCOMPARE(f.kind(), Kind::capture);

    // Dismissing with nothing shown tells didChange again, observers not.
    f.clock.advance(1h);
    // Taken after the hour because the timer's end has emitted a signal of its own, which the
    // dismissal must not be blamed for.
    const auto before = changed.count();
    f.state.dismiss();
    QCOMPARE(changed.count(), before);
    QCOMPARE(f.reported.last(), std::nullopt);
    // The four reports are the two shows, the timer's end and the dismissal with nothing on
    // screen.
    QCOMPARE(f.reported.size(), 4);
}

void tst_NotchNoticeState::dismissingAWelcomeCompletesTheIntroduction()
{
    Fixture f;
    // The permission card comes first to prove that dismissing alone does not set the flag; it
    // takes a welcome card.
    f.state.show(NotchNotice::permission(std::nullopt, 0));
    f.state.dismiss();
    QVERIFY(!f.introduced());
    f.state.show(NotchNotice::welcome(std::nullopt, 0, TrayMode::notch));
    f.state.dismiss();
    QVERIFY(f.introduced());
}

void tst_NotchNoticeState::permissionGrantedDuringTheGreetingDropsOnlyPermissionCards()
{
    Fixture f;
    f.state.showGreeting(NotchNotice::permission(std::nullopt, 0));
    f.state.permissionGranted();
    QVERIFY(f.introduced());
    // The greeting stays up when permission arrives; only the card waiting behind it is affected,
    // which shows at 4500 ms, when nothing follows.
    QCOMPARE(f.kind(), Kind::ready);
    f.clock.advance(4500ms);
    QCOMPARE(f.state.notice(), std::nullopt);

    // A storage card has nothing to do with the permission, so it keeps its place behind the
    // greeting.
    Fixture g;
    g.state.showGreeting(NotchNotice::storage(0));
    g.state.permissionGranted();
    g.clock.advance(4500ms);
    QCOMPARE(g.state.notice(), NotchNotice::storage(0));
}

void tst_NotchNoticeState::permissionGrantedOnACardShowsTheGreetingThenNothing()
{
    Fixture f;
    // A welcome card counts as asking for the permission too, so the grant replaces it with a
    // greeting that has no card behind it.
    f.state.show(NotchNotice::welcome(std::nullopt, 0, TrayMode::notch));
    f.state.permissionGranted();
    QVERIFY(f.introduced());
    QCOMPARE(f.kind(), Kind::ready);
    f.clock.advance(4500ms);
    QCOMPARE(f.state.notice(), std::nullopt);

    // A notice that does not ask for the permission stays as it is.
    Fixture g;
    g.state.show(NotchNotice::storage(0));
    g.state.permissionGranted();
    QCOMPARE(g.kind(), Kind::failure);
    QVERIFY(!g.introduced());
}

void tst_NotchNoticeState::finishGreetingLeavesOtherNoticesAlone()
{
    Fixture f;
    f.state.show(NotchNotice::capture(1));
    f.state.finishGreeting();
    QCOMPARE(f.kind(), Kind::capture);
    // With nothing on screen, finishing the greeting must not bring anything up either.
    f.state.dismiss();
    f.state.finishGreeting();
    QCOMPARE(f.state.notice(), std::nullopt);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_NotchNoticeState)
#include "tst_notchnoticestate.moc"
