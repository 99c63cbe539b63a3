/*
 * Checks which application a capture is credited to, using a scripted list of applications in
 * place of a real desktop. A test fills the running list, creates a SourceAppTracker on it and
 * then activates or quits applications; the tracker has to remember the last one whose process is
 * not its own and give it up once it has ended. The tables at the end cover how an application's
 * record turns into a displayed name, and how a process start time is read from a Linux stat line.
 */
#include "platform/desktop/ProcessInfo.h"
#include "services/capture/SourceAppTracker.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

namespace {

// Handed to the tracker as the process to ignore; the self record below carries the same number.
constexpr qint32 ownPID = 10;

// The front application and the running list are separate on purpose: a test can change either one
// without the other and without a signal. It adds no signals or slots, so the inherited
// activated() is enough and Q_OBJECT isn't needed here.
class FakeApplications final : public RunningApplications {
public:
    std::optional<RunningApplication> front;
    QList<RunningApplication> running;

    std::optional<RunningApplication> frontmost() override { return front; }
    std::optional<RunningApplication> application(qint32 pid) override
    {
        for (const RunningApplication &app : std::as_const(running)) {
            if (app.pid == pid)
                return app;
        }
        return std::nullopt;
    }
    // Looks for an equal record, not just an equal pid, because a pid can be given to a new
    // process after the old one has ended.
    bool isTerminated(const RunningApplication &app) override { return !running.contains(app); }

    // The front application is set before the signal goes out, so a slot that asks frontmost()
    // already sees the new one.
    void activate(const RunningApplication &app)
    {
        front = app;
        emit activated(app);
    }
    // Nothing is emitted and front stays as it was, so only a question to isTerminated() or
    // application() reveals that the process has ended.
    void quit(const RunningApplication &app) { running.removeAll(app); }
};

// Derives the id from the name, so "Editor" gets "editor.desktop". The start time is equal by
// default; a test passes another one to stand for a reused pid.
RunningApplication app(qint32 pid, const QString &name, std::uint64_t start = 1000)
{
    return {pid, start, name, name.toLower() + u".desktop"_qs};
}

const RunningApplication self = app(ownPID, u"Glimpsehold"_qs);
const RunningApplication editor = app(20, u"Editor"_qs);
const RunningApplication browser = app(30, u"Browser"_qs);

} // namespace

class tst_SourceAppTracker : public QObject {
    Q_OBJECT
private slots:
    void theFrontApplicationIsTheSource();
    void ourOwnActivationKeepsTheLastExternalOne();
    void anApplicationThatQuitIsNoSource();
    void rememberedFromCreation();
    void sourceAppForAProcess();
    void naming_data();
    void naming();
    void startTimeFromStat_data();
    void startTimeFromStat();
};

void tst_SourceAppTracker::theFrontApplicationIsTheSource()
{
    auto apps = std::make_shared<FakeApplications>();
    apps->running = {self, editor, browser};
    SourceAppTracker tracker(apps, ownPID);
    // Nothing is in front at creation and nothing has been activated yet, so there is no source
    // even though three applications run.
    QCOMPARE(tracker.currentSourceApp(), std::nullopt);
    apps->activate(editor);
    apps->activate(browser);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(tracker.currentSourceApp(), (SourceApp{u"Browser"_qs, u"browser.desktop"_qs}));
}

void tst_SourceAppTracker::ourOwnActivationKeepsTheLastExternalOne()
{
    auto apps = std::make_shared<FakeApplications>();
    apps->running = {self, editor};
    SourceAppTracker tracker(apps, ownPID);
    apps->activate(editor);
    apps->activate(self); // the user clicked our menu
    QCOMPARE(tracker.currentSourceApp(), editor.sourceApp());
}

void tst_SourceAppTracker::anApplicationThatQuitIsNoSource()
{
    auto apps = std::make_shared<FakeApplications>();
    apps->running = {self, editor};
    SourceAppTracker tracker(apps, ownPID);
    apps->activate(editor);
    apps->activate(self);
    apps->quit(editor);
    QCOMPARE(tracker.currentSourceApp(), std::nullopt);
    // another process that got the same id is not the editor
    apps->running.append(app(editor.pid, u"Daemon"_qs, editor.startTime + 1));
    // Pid 20 is in the list again, but with start time 1001 instead of 1000, so the remembered
    // editor still counts as ended.
    QCOMPARE(tracker.currentSourceApp(), std::nullopt);
}

// The editor is in front before the tracker exists, and no activation is ever signalled. The
// tracker can only know it by asking frontmost() while being constructed; asking later would find
// ourselves.
void tst_SourceAppTracker::rememberedFromCreation()
{
    auto apps = std::make_shared<FakeApplications>();
    apps->running = {self, editor};
    apps->front = editor;
    SourceAppTracker tracker(apps, ownPID);
    apps->front = self; // without an activation in between
    QCOMPARE(tracker.currentSourceApp(), editor.sourceApp());
}

// A lookup by pid depends on the running list alone: the editor is found without ever having been
// activated.
void tst_SourceAppTracker::sourceAppForAProcess()
{
    auto apps = std::make_shared<FakeApplications>();
    apps->running = {self, editor};
    SourceAppTracker tracker(apps, ownPID);
    QCOMPARE(tracker.sourceApp(editor.pid), editor.sourceApp());
    QCOMPARE(tracker.sourceApp(4242), std::nullopt);
}

// The name wins, then the id stands in for it, then a fixed text. A name that is present but empty
// counts as missing.
void tst_SourceAppTracker::naming_data()
{
    QTest::addColumn<RunningApplication>("application");
    QTest::addColumn<SourceApp>("source");
    QTest::newRow("name and id") << RunningApplication{1, 1, u"Text Editor"_qs, u"org.gnome.TextEditor.desktop"_qs}
                                 << SourceApp{u"Text Editor"_qs, u"org.gnome.TextEditor.desktop"_qs};
    QTest::newRow("only an id") << RunningApplication{1, 1, std::nullopt, u"tool.desktop"_qs}
                                << SourceApp{u"tool.desktop"_qs, u"tool.desktop"_qs};
    QTest::newRow("empty name") << RunningApplication{1, 1, QString(), u"tool.desktop"_qs}
                                << SourceApp{u"tool.desktop"_qs, u"tool.desktop"_qs};
    QTest::newRow("neither") << RunningApplication{1, 1, std::nullopt, std::nullopt}
                             << SourceApp{u"Unknown App"_qs, std::nullopt};
}

void tst_SourceAppTracker::naming()
{
    QFETCH(RunningApplication, application);
    QFETCH(SourceApp, source);
    QCOMPARE(application.sourceApp(), source);
}

void tst_SourceAppTracker::startTimeFromStat_data()
{
    QTest::addColumn<QByteArray>("stat");
    QTest::addColumn<qint64>("start"); // -1: none
    // The start time is field 22 of the line, the nineteenth value after the state letter; here it
    // is 987654.
    const QByteArray tail = " 1 1 1 0 -1 4194304 100 0 0 0 5 2 0 0 20 0 1 0 987654 12345 67";
    QTest::newRow("plain") << QByteArray("4242 (editor) S") + tail << qint64(987654);
    // The name may itself hold blanks and parentheses, so it ends at the last closing one.
    // Splitting the whole line at blanks would shift the later fields.
    QTest::newRow("spaces and parentheses in the name") << QByteArray("4242 (my (odd) app) R") + tail << qint64(987654);
    // The start time is there to be read, but a process in state Z has already ended and must give
    // none.
    QTest::newRow("zombie") << QByteArray("4242 (editor) Z") + tail << qint64(-1);
    QTest::newRow("cut short") << QByteArray("4242 (editor) S 1 1") << qint64(-1);
    QTest::newRow("not a stat line") << QByteArray("hello") << qint64(-1);
}

void tst_SourceAppTracker::startTimeFromStat()
{
    QFETCH(QByteArray, stat);
    QFETCH(qint64, start);
    const auto parsed = ProcessInfo::startTimeFromStat(stat);
    QCOMPARE(parsed ? qint64(*parsed) : -1, start);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_SourceAppTracker)
#include "tst_sourceapptracker.moc"
