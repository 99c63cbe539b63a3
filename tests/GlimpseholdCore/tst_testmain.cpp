/*
 * Runs this same executable a second time as a child process and reads its exit code and printed
 * results. The environment variable set for the child makes main run the warning functions there,
 * while the parent runs the test that judges them.
 */
#include "TestMain.h"

#include <QCoreApplication>
#include <QProcess>

#include <thread>

// What the shared test main does with warnings, seen from outside: a child
// run of tst_Warned, whose functions warn in each way.

class tst_Warned : public QObject {
    Q_OBJECT
private slots:
    void unexpected() { qWarning("something went wrong"); }
    void ignoredByTheTest()
    {
        QTest::ignoreMessage(QtWarningMsg, "expected here");
        qWarning("expected here");
    }
    void ofTheEnvironment() { qWarning("This plugin does not support raise()"); }
    void fromAnotherThread()
    {
        // Joined at once, so the warning arrives while this function is still running and is
        // counted against it.
        std::thread([] { qWarning("from a worker"); }).join();
    }
    void quiet() {}
};

class tst_TestMain : public QObject {
    Q_OBJECT
private slots:
    void onlyUnexpectedWarningsFail();
};

void tst_TestMain::onlyUnexpectedWarningsFail()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without this variable the child would run tst_TestMain too and start a child of its own,
    // without end.
    environment.insert(u"GLIMPSEHOLD_TEST_CHILD"_qs, u"1"_qs);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(child.exitCode(), 2); // the number of failed functions
    for (const char *failed : {"unexpected", "fromAnotherThread"})
        QVERIFY2(output.contains(u"FAIL!  : tst_Warned::%1() Received a warning"_qs.arg(QLatin1String(failed))),
                 qPrintable(output));
    for (const char *passed : {"ignoredByTheTest", "ofTheEnvironment", "quiet"})
        QVERIFY2(output.contains(u"PASS   : tst_Warned::%1()"_qs.arg(QLatin1String(passed))), qPrintable(output));
}

int main(int argc, char *argv[])
{
    // Made before either branch, since the parent asks it for the executable's path.
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet("GLIMPSEHOLD_TEST_CHILD")) {
        tst_Warned warned;
        return glimpsehold::test::exec(&warned, argc, argv);
    }
    tst_TestMain test;
    return glimpsehold::test::exec(&test, argc, argv);
}

#include "tst_testmain.moc"
