#include "TestMain.h"

#include "services/app/WorkPools.h"

#include <QRegularExpression>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace glimpsehold::test {

namespace {

// Warnings of the test environment itself, never of the code under test.
const std::array expectedWarnings = {
    // The offscreen platform has no window manager to ask.
    QRegularExpression(
        uR"(^This plugin does not support (propagateSizeHints\(\)|raise\(\)|grabbing the keyboard|setting window masks)$)"_qs),
    // QSystemTrayIcon looks for the xcb platform's tray signal on every platform.
    QRegularExpression(uR"(^QObject::connect: No such signal QPlatformNativeInterface::systemTrayWindowChanged\(QScreen\*\)$)"_qs),
    // Qt's image readers on the broken and oversized images tests hand them.
    QRegularExpression(uR"(^(Corrupt JPEG data: |JPEG datastream contains no image$))"_qs),
    QRegularExpression(uR"(^QImageIOHandler: Rejecting image as it exceeds the current allocation limit)"_qs),
    // A session without a runtime folder (scripts/test gives every run one).
    QRegularExpression(uR"(^QStandardPaths: XDG_RUNTIME_DIR not set)"_qs),
};

QtMessageHandler testLibHandler = nullptr;
std::mutex handling;

bool isExpected(const QString &message)
{
    for (const QRegularExpression &pattern : expectedWarnings) {
        if (pattern.match(message).hasMatch())
            return true;
    }
    return false;
}

// Sits in front of Qt Test's own handler. Qt Test forgets failOnWarning()
// after every test function and data row, so it is said again for each
// warning, before Qt Test sees it: a warning the test ignored stays ignored.
void failOnUnexpectedWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const std::lock_guard lock(handling);
    if (type == QtWarningMsg && !isExpected(message)) {
        static const QRegularExpression any(u".*"_qs, QRegularExpression::DotMatchesEverythingOption);
        QTest::failOnWarning(any);
    }
    testLibHandler(type, context, message);
}

} // namespace

int exec(QObject *testObject, int argc, char **argv)
{
    QTest::qInit(testObject, argc, argv); // installs Qt Test's handler
    testLibHandler = qInstallMessageHandler(failOnUnexpectedWarnings);
    const int failures = QTest::qRun();
    qInstallMessageHandler(testLibHandler);
    QTest::qCleanup();
    // Work a test left running on the process's pools (the text of a capture
    // whose app is gone) must end before main() does: the statics it uses
    // are destroyed at exit, and it would write into freed memory.
    if (!WorkPools::areIdle() && !WorkPools::stopAll(QDeadlineTimer(WorkPools::quitBound))) {
        std::fflush(nullptr);
        std::_Exit(failures);
    }
    return failures;
}

} // namespace glimpsehold::test
