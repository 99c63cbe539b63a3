// An undo takes the user's saved file back out of the desktop's Trash (the
// freedesktop.org Trash through GIO, in a home folder of the test's own)
// when it is still there as it went; otherwise it writes the file again.

#include "RemovalFixture.h"
#include "TestSupport.h"

#include "platform/files/SystemTrasher.h"
#include "platform/files/TrashedFiles.h"

#include <QTest>

#include <cstdio>

using namespace glimpsehold;
using test::LibraryFixture;
using test::readFile;
using test::RemovalLibrary;
using Reason = LibraryModel::RemovalReason;
using TrashedFiles::Fingerprint;

namespace {

// GLib reads the data folder once per process: the home is set in main().
QTemporaryDir &home()
{
    static QTemporaryDir dir;
    return dir;
}

QString trashFiles()
{
    return home().path() + u"/.local/share/Trash/files"_qs;
}

QString trashInfo()
{
    return home().path() + u"/.local/share/Trash/info"_qs;
}

} // namespace

class tst_UndoFromTrash : public QObject {
    Q_OBJECT
private slots:
    void init();
    void undoPutsTheTrashedFileBack_data();
    void undoPutsTheTrashedFileBack();
    void failedRemovalPutsTheTrashedFileBack();
};

void tst_UndoFromTrash::init()
{
    for (const QString &name : QDir(home().path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        QVERIFY(QDir(home().path() + u'/' + name).removeRecursively());
}

void tst_UndoFromTrash::undoPutsTheTrashedFileBack_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("putBack"); // else written again from the library copy
    QTest::addColumn<QString>("writtenAs");
    QTest::newRow("nothing") << QString() << true << u"Report.png"_qs;
    QTest::newRow("another file took its path") << u"taken"_qs << false << u"Report (2).png"_qs;
    QTest::newRow("changed in the Trash") << u"changed"_qs << false << u"Report.png"_qs;
    QTest::newRow("emptied from the Trash") << u"emptied"_qs << false << u"Report.png"_qs;
}

void tst_UndoFromTrash::undoPutsTheTrashedFileBack()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, putBack);
    QFETCH(QString, writtenAs);
    RemovalLibrary removal;
    removal.library.trasher = std::make_shared<SystemTrasher>();
    const ScreenshotRecord report = removal.savedRecord(1, u"Report"_qs, home().path() + u"/Shots"_qs);
    const QString path = report.exportInfo->filePath;
    const Fingerprint before = *Fingerprint::of(path);
    LibraryModel &model = removal.open({report});
    model.setSyncsDeletionsWithFinder(true);
    test::run(model.moveToTrash({report.id}, Reason::user));
    QVERIFY(!QFile::exists(path));
    const QString trashed = trashFiles() + u"/Report.png"_qs;
    QCOMPARE(Fingerprint::of(trashed), before);

    if (meanwhile == u"taken"_qs)
        QVERIFY(LibraryFixture::writeFile(path, "the user's own"));
    else if (meanwhile == u"changed"_qs)
        QVERIFY(LibraryFixture::writeFile(trashed, "edited"));
    else if (meanwhile == u"emptied"_qs)
        QVERIFY(QFile::remove(trashed));

    QVERIFY(test::run(model.undoLastRemoval()));
    model.waitForFileWork();
    const QString written = home().path() + u"/Shots/"_qs + writtenAs;
    QCOMPARE(model.record(report.id)->exportInfo->filePath, written);
    QVERIFY(model.missingExports().isEmpty());
    QVERIFY(!model.isRestoring(report.id));
    if (putBack) {
        // The very file, out of the Trash, with nothing of it left there.
        QCOMPARE(Fingerprint::of(path), before);
        QVERIFY(test::filesIn(trashFiles()).isEmpty());
        QVERIFY(test::filesIn(trashInfo()).isEmpty());
        QCOMPARE(removal.library.open().record(report.id)->exportInfo->bookmark, report.exportInfo->bookmark);
        return;
    }
    QCOMPARE(readFile(written), readFile(removal.original(report)));
    if (meanwhile == u"taken"_qs)
        QCOMPARE(readFile(path), QByteArray("the user's own"));
    if (meanwhile != u"emptied"_qs) {
        // What the Trash holds stays the user's to restore or empty.
        QVERIFY(QFile::exists(trashed));
        QVERIFY(QFile::exists(trashInfo() + u"/Report.png.trashinfo"_qs));
    }
}

// A document that cannot be written rolls the removal back: the saved file
// comes out of the Trash as well.
void tst_UndoFromTrash::failedRemovalPutsTheTrashedFileBack()
{
    RemovalLibrary removal;
    removal.library.trasher = std::make_shared<SystemTrasher>();
    const ScreenshotRecord report = removal.savedRecord(1, u"Report"_qs, home().path() + u"/Shots"_qs);
    const Fingerprint before = *Fingerprint::of(report.exportInfo->filePath);
    LibraryModel &model = removal.open({report});
    model.setSyncsDeletionsWithFinder(true);
    removal.library.blockDocument();

    QVERIFY(test::failureOf([&] { test::run(model.moveToTrash({report.id}, Reason::user)); }));
    QTRY_COMPARE(Fingerprint::of(report.exportInfo->filePath), before);
    QTRY_VERIFY(!model.isRestoring(report.id));
    QVERIFY(test::filesIn(trashFiles()).isEmpty());
    QCOMPARE(test::filesIn(home().path() + u"/Shots"_qs), QStringList{u"Report.png"_qs});
    removal.library.unblockDocument();
}

int main(int argc, char **argv)
{
    if (!home().isValid()) {
        std::fputs("no temporary folder\n", stderr);
        return 1;
    }
    qputenv("HOME", QFile::encodeName(home().path()));
    qunsetenv("XDG_DATA_HOME");
    QCoreApplication application(argc, argv);
    tst_UndoFromTrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_undofromtrash.moc"
