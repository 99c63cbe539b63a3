/*
 * Checks that file names which are not valid UTF-8 keep their exact bytes when carried in a
 * QString. The first tests send bytes through decoded and encoded, compare the form shown to the
 * user, and do the same for percent-encoded file URLs. The last one creates such names on disk
 * with system calls and asks matchingOnDisk to recover them from paths where the bytes were
 * already lost.
 */
#include "platform/files/FileNames.h"

#include "TestMain.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace glimpsehold;

class tst_FileNameBytes : public QObject {
    Q_OBJECT
private slots:
    void bytesSurviveTheWayThroughAPath_data();
    void bytesSurviveTheWayThroughAPath();
    void urlsKeepTheirBytes();
    void lossyPathsFindTheirFile();
};

void tst_FileNameBytes::bytesSurviveTheWayThroughAPath_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // valid UTF-8 reads as QFile::decodeName reads it
    QTest::newRow("plain") << QByteArray("/home/ann/Shot.png") << u"/home/ann/Shot.png"_qs;
    QTest::newRow("accents and astral") << QByteArray("/tmp/Caf\xc3\xa9 \xf0\x9f\x98\x80.png")
                                        << u"/tmp/Café 😀.png"_qs;
    // what is not UTF-8 is kept, and shown as U+FFFD
    QTest::newRow("Latin-1 byte") << QByteArray("/tmp/Caf\xe9.png") << u"/tmp/Caf\uFFFD.png"_qs;
    QTest::newRow("stray continuation") << QByteArray("\x80x") << u"\uFFFDx"_qs;
    // Each byte of the broken sequence gets its own U+FFFD: E2 82 gives two, not one for the whole
    // sequence.
    QTest::newRow("cut sequence") << QByteArray("a\xe2\x82") << u"a\uFFFD\uFFFD"_qs;
    // C0 AF is a two-byte spelling of "/". Decoding it to a real slash would turn part of a name
    // into a folder separator.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << u"\uFFFD\uFFFD"_qs;
    // These three bytes spell the lone surrogate U+DC80, which UTF-8 does not allow, so they are
    // handled as three separate invalid bytes.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xb2\x80") << u"\uFFFD\uFFFD\uFFFD"_qs;
}

void tst_FileNameBytes::bytesSurviveTheWayThroughAPath()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString path = FileNames::decoded(bytes);
    QCOMPARE(FileNames::encoded(path), bytes);
    QCOMPARE(FileNames::displayed(path), shown);
    // Bytes that survive a trip through QString are valid UTF-8, and for those the path must equal
    // Qt's own. For others QFile::decodeName loses information, so there is nothing to compare.
    if (QString::fromUtf8(bytes).toUtf8() == bytes)
        QCOMPARE(path, QFile::decodeName(bytes));
}

void tst_FileNameBytes::urlsKeepTheirBytes()
{
    // E9 and FF are not UTF-8 here, while %20 is a plain space; all three must come out as single
    // bytes.
    const QUrl url(u"file:///tmp/Caf%E9%20%FF.png"_qs);
    QCOMPARE(FileNames::encoded(FileNames::fromUrl(url)), QByteArray("/tmp/Caf\xe9 \xff.png"));
    QCOMPARE(FileNames::fromUrl(QUrl::fromLocalFile(u"/tmp/Café.png"_qs)), u"/tmp/Café.png"_qs);
}

// What a file chooser gives for a name that is not UTF-8 (each such byte
// read as U+FFFD) leads back to the file, as long as only one name reads so.
void tst_FileNameBytes::lossyPathsFindTheirFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray root = QFile::encodeName(folder.path());
    const auto make = [](const QByteArray &path) {
        // A system call takes the raw bytes, which QFile could not get from a QString holding
        // U+FFFD. O_EXCL makes an already existing name an error.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        return fd >= 0 && ::close(fd) == 0;
    };
    // QTemporaryDir cannot remove names that are no UTF-8.
    const auto removeNames = qScopeGuard([&root] {
        // The file inside the subfolder goes first, as rmdir removes empty folders only. The guard
        // was made after the temporary directory and so runs before its clean-up.
        for (const char *name : {"/Sub\xe9/Caf\xe9 \xff.png", "/x\xe9.png", "/x\xe8.png"})
            ::unlink(root + name);
        ::rmdir(root + "/Sub\xe9");
    });
    QVERIFY(::mkdir(root + "/Sub\xe9", 0700) == 0);
    // Both the folder and the file name hold bad bytes, so matching has to repair more than the
    // last part of the path.
    const QByteArray file = root + "/Sub\xe9/Caf\xe9 \xff.png";
    QVERIFY(make(file));
    // E9 and E8 both read as U+FFFD, which gives two files with the same lossy name.
    QVERIFY(make(root + "/x\xe9.png") && make(root + "/x\xe8.png"));
    QVERIFY(make(root + "/Real \xef\xbf\xbd.png")); // a U+FFFD of its own

    QCOMPARE(FileNames::encoded(FileNames::matchingOnDisk(QFile::decodeName(file))), file);
    QCOMPARE(FileNames::encoded(FileNames::matchingOnDisk(FileNames::decoded(file))), file); // whole already
    // With two candidates the path comes back unchanged instead of naming one of them by chance.
    const QString twoAlike = QFile::decodeName(root + "/x\xe9.png");
    QCOMPARE(FileNames::matchingOnDisk(twoAlike), twoAlike);
    // EF BF BD is the valid UTF-8 form of U+FFFD, so this path already names its file and must
    // stay as it is.
    const QString real = QFile::decodeName(root + "/Real \xef\xbf\xbd.png");
    QCOMPARE(FileNames::matchingOnDisk(real), real);
    // The folder could be matched but the file in it does not exist; the path is returned whole,
    // not half repaired.
    const QString missing = QFile::decodeName(root + "/Sub\xe9/gone\xe9.png");
    QCOMPARE(FileNames::matchingOnDisk(missing), missing);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_FileNameBytes)
#include "tst_filenamebytes.moc"
