// The running instance listens for later launches on a socket any program of
// the user can reach: whatever a client sends, the app holds at most a short
// line of it, for a short while, and keeps answering real launches.
#include "platform/time/Clock.h"
#include "shell/SingleInstance.h"

#include "TestMain.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;

namespace {

/// A client connected to the running instance.
std::unique_ptr<QLocalSocket> connectedClient(const QTemporaryDir &folder)
{
    auto client = std::make_unique<QLocalSocket>();
    client->connectToServer(folder.filePath(u"glimpsehold.socket"_qs));
    if (!client->waitForConnected(2000))
        return nullptr;
    return client;
}

// Lets the instance read what came, and the client see what it did.
bool isDropped(QLocalSocket &client)
{
    return QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }, 2000);
}

} // namespace

class tst_SingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void laterLaunchIsTold();
    void clientSendingTooMuchIsDropped();
    void silentClientIsDroppedAfterTheTimeout();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<VirtualClock> m_clock;
    std::unique_ptr<SingleInstance> m_running;
};

void tst_SingleInstance::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_clock = std::make_unique<VirtualClock>();
    m_running = std::make_unique<SingleInstance>(m_folder->path(), *m_clock);
    QCOMPARE(m_running->claimOrReopen(), SingleInstance::Claim::claimed);
}

void tst_SingleInstance::cleanup()
{
    m_running.reset();
    m_clock.reset();
    m_folder.reset();
}

void tst_SingleInstance::laterLaunchIsTold()
{
    QSignalSpy reopened(m_running.get(), &SingleInstance::reopenRequested);
    SingleInstance later(m_folder->path(), *m_clock);
    QCOMPARE(later.claimOrReopen(), SingleInstance::Claim::reopened);
    QVERIFY(reopened.wait(2000));

    // Any other line is no request.
    const auto client = connectedClient(*m_folder);
    QVERIFY(client);
    client->write("quit\n");
    QVERIFY(isDropped(*client));
    QCOMPARE(reopened.size(), 1);
}

// More than a request's worth of bytes without a line's end: let go at once,
// while a launch that comes meanwhile is answered.
void tst_SingleInstance::clientSendingTooMuchIsDropped()
{
    QSignalSpy reopened(m_running.get(), &SingleInstance::reopenRequested);
    const auto flood = connectedClient(*m_folder);
    QVERIFY(flood);
    flood->write(QByteArray(1 << 20, 'x'));
    QVERIFY2(isDropped(*flood), "a client sending a megabyte without a newline was still heard");

    const auto launch = connectedClient(*m_folder);
    QVERIFY(launch);
    launch->write("reopen\n");
    QVERIFY(reopened.wait(2000));

    // A request that fits is heard however it arrives.
    const auto slow = connectedClient(*m_folder);
    QVERIFY(slow);
    slow->write("reo");
    QTest::qWait(50);
    QCOMPARE(slow->state(), QLocalSocket::ConnectedState);
    slow->write("pen\n");
    QVERIFY(reopened.wait(2000));
}

void tst_SingleInstance::silentClientIsDroppedAfterTheTimeout()
{
    QSignalSpy reopened(m_running.get(), &SingleInstance::reopenRequested);
    const auto silent = connectedClient(*m_folder);
    QVERIFY(silent);
    silent->write("reo");
    QVERIFY(silent->waitForBytesWritten(2000));
    QTest::qWait(50); // the instance accepts it and reads what came
    m_clock->advance(SingleInstance::clientTimeout - std::chrono::milliseconds(1));
    QCOMPARE(silent->state(), QLocalSocket::ConnectedState);

    // Heard meanwhile: a real launch.
    SingleInstance later(m_folder->path(), *m_clock);
    QCOMPARE(later.claimOrReopen(), SingleInstance::Claim::reopened);
    QVERIFY(reopened.wait(2000));

    m_clock->advance(std::chrono::milliseconds(1));
    QVERIFY2(isDropped(*silent), "a client that never finished its line was kept past the timeout");
    QCOMPARE(reopened.size(), 1);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
