/*
 * Checks that RegularFile opens and reads ordinary files, also through a symbolic link, and
 * refuses everything else in the table with a negative errno value. Each row names a kind of
 * object, the test creates it under the name "probe", and then tries both open and contents on
 * that path.
 */
#include "platform/files/RegularFile.h"

#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

using namespace glimpsehold;

class tst_RegularFile : public QObject {
    Q_OBJECT
private slots:
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
};

void tst_RegularFile::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expectedError");
    QTest::newRow("regular file") << u"file"_qs << 0;
    QTest::newRow("link to a regular file") << u"link"_qs << 0;
    // No branch in the test creates anything for this kind, so the probe path stays empty.
    QTest::newRow("missing") << u"missing"_qs << -ENOENT;
    QTest::newRow("folder") << u"folder"_qs << -EINVAL;
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here,
    // so a plain open would hang the test.
    QTest::newRow("pipe, never waited on") << u"pipe"_qs << -EINVAL;
}

void tst_RegularFile::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QFETCH(int, expectedError);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"notes.txt"_qs);
    QVERIFY(test::writeFile(target, "hello"));
    const QString path = dir.filePath(u"probe"_qs);
    if (kind == u"file")
        QVERIFY(test::writeFile(path, "hello"));
    else if (kind == u"link")
        QVERIFY(QFile::link(target, path));
    else if (kind == u"folder")
        QVERIFY(QDir(dir.path()).mkdir(u"probe"_qs));
    else if (kind == u"pipe")
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    QFile file;
    QCOMPARE(RegularFile::open(file, path), expectedError);
    // A refused file must be left closed, not open with an error code beside it.
    QCOMPARE(file.isOpen(), expectedError == 0);
    QCOMPARE(RegularFile::contents(path), expectedError == 0 ? std::optional(QByteArray("hello")) : std::nullopt);
}

GLIMPSEHOLD_TEST_APPLESS_MAIN(tst_RegularFile)
#include "tst_regularfile.moc"
