/*
 * Checks that a QuitOnSignals takes its socket notifier away while the notifier's socket is still
 * open. The object lives and dies inside a short thread whose event dispatcher records the state
 * of the descriptor at each unregistering, and the test thread reads that record after the thread
 * has ended.
 */
#include "shell/QuitOnSignals.h"

#include "TestMain.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QTest>
#include <QThread>

#include <fcntl.h>

using namespace glimpsehold;

namespace {

/// An event dispatcher that only notes, for each socket notifier leaving it,
/// whether the notifier's socket was still open then.
class SocketCheckingDispatcher final : public QAbstractEventDispatcher {
public:
    QList<bool> socketOpenAtUnregister;

    bool processEvents(QEventLoop::ProcessEventsFlags) override { return false; }
    void registerSocketNotifier(QSocketNotifier *) override {}
    void unregisterSocketNotifier(QSocketNotifier *notifier) override
    {
        // F_GETFD changes nothing and gives -1 for a closed descriptor, so true means the socket
        // was still open.
        socketOpenAtUnregister.append(::fcntl(int(notifier->socket()), F_GETFD) != -1);
    }
    void registerTimer(int, qint64, Qt::TimerType, QObject *) override {}
    bool unregisterTimer(int) override { return true; }
    bool unregisterTimers(QObject *) override { return true; }
    QList<TimerInfo> registeredTimers(QObject *) const override { return {}; }
    int remainingTime(int) override { return -1; }
    void wakeUp() override {}
    void interrupt() override {}
};

} // namespace

class tst_QuitOnSignals : public QObject {
    Q_OBJECT
private slots:
    void theNotifierGoesBeforeItsSocket();
};

void tst_QuitOnSignals::theNotifierGoesBeforeItsSocket()
{
    // A thread of its own, so its event dispatcher can be this one.
    auto *dispatcher = new SocketCheckingDispatcher;
    std::unique_ptr<QThread> thread(QThread::create([] { QuitOnSignals quitOnSignals; }));
    thread->setEventDispatcher(dispatcher);
    QList<bool> seen;
    // The thread deletes its dispatcher once finished() has been emitted, so the list is copied
    // directly in that thread; wait() must succeed before `seen` is read here.
    connect(thread.get(), &QThread::finished, this, [&] { seen = dispatcher->socketOpenAtUnregister; },
            Qt::DirectConnection);
    thread->start();
    QVERIFY(thread->wait(5000));
    QCOMPARE(seen, QList<bool>{true});
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_QuitOnSignals)
#include "tst_quitonsignals.moc"
