#pragma once

#include <QTest>

namespace glimpsehold::test {

/// Runs the test object as QTest::qExec does, and fails the test function in
/// which a warning arrives that nobody expected: neither the test
/// (QTest::ignoreMessage) nor the list of the environment's own in
/// TestMain.cpp. A warning from our code or from Qt means something went
/// wrong, even when every check passed.
int exec(QObject *testObject, int argc, char **argv);

} // namespace glimpsehold::test

// QTEST_MAIN and its kin, running the tests through test::exec. The
// application is the one QTEST_MAIN would make (widgets, GUI or core).
#define GLIMPSEHOLD_TEST_MAIN_WRAPPER(TestObject, ...)                                                                \
    int main(int argc, char *argv[])                                                                                  \
    {                                                                                                                 \
        QTest::Internal::callInitMain<TestObject>();                                                                  \
        __VA_ARGS__                                                                                                   \
        TestObject test;                                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                    \
        return glimpsehold::test::exec(&test, argc, argv);                                                            \
    }
#define GLIMPSEHOLD_TEST_MAIN(TestObject) GLIMPSEHOLD_TEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP())
#define GLIMPSEHOLD_TEST_GUILESS_MAIN(TestObject)                                                                     \
    GLIMPSEHOLD_TEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define GLIMPSEHOLD_TEST_APPLESS_MAIN(TestObject) GLIMPSEHOLD_TEST_MAIN_WRAPPER(TestObject)
