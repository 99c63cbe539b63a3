/*
 * Moves files to a real Trash inside a temporary home and checks both success and failure. main
 * points HOME at that folder before the application object exists, and init clears the .local
 * folder before each test so that no Trash is left from the one before. The tests then look at the
 * folders on disk and at the exceptions thrown by trash.
 */
#include "platform/files/SystemTrasher.h"

#include "TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace glimpsehold;

namespace {

// GLib reads the data folder once per process: the home is set in main().
QTemporaryDir &home()
{
    // Created at the first call, which comes from main, and shared by the tests, since the process
    // keeps one home throughout.
    static QTemporaryDir dir;
    return dir;
}

bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("png") == 3;
}

} // namespace

class tst_SystemTrasher : public QObject {
    Q_OBJECT
private slots:
    // One test leaves a plain file where the Trash folder belongs; without this the other would
    // fail if it ran afterwards.
    void init() { QDir(home().path() + u"/.local"_qs).removeRecursively(); }
    void createsTheHomeTrashAndMovesTheFileThere();
    void failureThrowsTheReasonAndLeavesTheFile();
};

void tst_SystemTrasher::createsTheHomeTrashAndMovesTheFileThere()
{
    // Another folder as the current one: nothing may land there.
    QTemporaryDir current;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(current.path());
    const QString file = home().path() + u"/Shot.png"_qs;
    QVERIFY(touch(file));

    const std::optional<QString> where = SystemTrasher().trash(file);
    // Restored before the checks, because a failed QVERIFY returns at once and would leave the
    // process in a folder about to be deleted.
    QDir::setCurrent(previous);
    // An empty result does not mean failure: the file was moved, but its new place is not
    // reported.
    QVERIFY(!where);
    QVERIFY(!QFile::exists(file));
    const QString trash = home().path() + u"/.local/share/Trash"_qs;
    QVERIFY(QFile::exists(trash + u"/files/Shot.png"_qs));
    // The information file must accompany the moved file, as desktop Trash folders keep the
    // original path there for restoring.
    QVERIFY(QFile::exists(trash + u"/info/Shot.png.trashinfo"_qs));
    QVERIFY(QDir(current.path()).isEmpty());
}

void tst_SystemTrasher::failureThrowsTheReasonAndLeavesTheFile()
{
    // A file standing where the Trash folder must go.
    QVERIFY(touch(home().path() + u"/.local/share/Trash"_qs));
    const QString file = home().path() + u"/Kept.png"_qs;
    QVERIFY(touch(file));
    try {
        SystemTrasher().trash(file);
        // QFAIL returns from the test, so the check that the file still exists is reached after an
        // exception.
        QFAIL("reported success without a Trash");
    } catch (const std::runtime_error &error) {
        // The message has to name the obstacle; a general text about failure would not pass.
        QVERIFY2(QByteArray(error.what()).contains("Trash"), error.what());
    }
    QVERIFY(QFile::exists(file));

    try {
        SystemTrasher().trash(home().path() + u"/Missing.png"_qs);
        QFAIL("trashed a file that is not there");
    } catch (const std::runtime_error &error) {
        QVERIFY(qstrlen(error.what()) > 0);
    }
}

int main(int argc, char **argv)
{
    qputenv("HOME", QFile::encodeName(home().path()));
    // If set, this variable takes precedence over .local/share in HOME, and the test would use the
    // Trash of whoever runs it.
    qunsetenv("XDG_DATA_HOME");
    QCoreApplication application(argc, argv);
    tst_SystemTrasher test;
    return glimpsehold::test::exec(&test, argc, argv);
}

#include "tst_systemtrasher.moc"
