/*
 * Checks that exporting a picture never replaces an existing file and leaves nothing half-written
 * behind. ExportWriter::writeExclusively writes a hidden temporary file and then gives it the
 * first free name by exclusive rename, by hard link if rename is refused, or by copying if links
 * are refused too. InjectedFileCalls wraps the real file calls, so a test can force each of these
 * ways or make one step fail, and then inspects the folder. Further tests cover the check of the
 * destination folder, the conversion to PNG and the SHA-256 digests.
 */
#include "services/library/ExportWriter.h"
#include "models/GlimpseholdError.h"
#include "platform/files/ExclusiveRename.h"
#include "platform/files/SystemErrors.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>
#include <QTemporaryDir>
#include "TestFiles.h"
#include "TestMain.h"

#include <QTest>

#include <sys/stat.h>

#include <cerrno>

namespace glimpsehold {
// A failed comparison prints the message.
char *toString(const GlimpseholdError &error)
{
    // Qt Test finds this overload through the argument's namespace and releases the string with
    // delete[], which is why it comes from qstrdup.
    return qstrdup(error.what());
}
} // namespace glimpsehold

using namespace glimpsehold;
using test::readFile;

namespace {

using Method = ExclusiveRename::Method;

// The real calls, with the failures a test asks for: a file system that
// refuses exclusive rename or hard links, a full disk, a failing sync.
class InjectedFileCalls : public FileCalls {
public:
    // The results for rename, link and access are negative errno values, returned as they are. The
    // three write and sync errors below are positive and negated on return.
    int renameResult = 0;        // answered instead of renaming when non-zero
    int linkResult = 0;          // answered instead of linking when non-zero
    int temporaryWriteError = 0; // the hidden file's first write fails
    int finalWriteError = 0;     // a copy under a real name fails halfway
    int finalSyncError = 0;      // a copy under a real name fails to sync
    // Answered instead of asking the system when non-zero.
    int accessResult = 0;
    // In the order of the attempts. Rename and link are noted even when refused, a copy only once
    // its file is open.
    QList<Method> methodsUsed;

    int renameNoReplace(const QByteArray &from, const QByteArray &to) override
    {
        methodsUsed << Method::rename;
        return renameResult ? renameResult : FileCalls::renameNoReplace(from, to);
    }
    int link(const QByteArray &from, const QByteArray &to) override
    {
        methodsUsed << Method::link;
        return linkResult ? linkResult : FileCalls::link(from, to);
    }
    int openExclusive(const QByteArray &path, mode_t mode) override
    {
        // The file is really opened, so a name already taken fails here as it would on disk. The
        // descriptor is then sorted by the file's name, since write and fsync see nothing but the
        // number.
        const int fd = FileCalls::openExclusive(path, mode);
        const bool isTemporary = QFileInfo(QFile::decodeName(path)).fileName().startsWith(u".glimpsehold-"_qs);
        if (fd >= 0 && !isTemporary) {
            methodsUsed << Method::copy;
            m_finalFiles.insert(fd);
        } else if (fd >= 0) {
            // The system reuses descriptor numbers. If a closed final file had number 7 and a
            // temporary file now gets 7, the old entry would send it the errors meant for final
            // files.
            m_finalFiles.remove(fd);
        }
        return fd;
    }
    ssize_t write(int fd, const char *data, size_t size) override
    {
        const bool isFinal = m_finalFiles.contains(fd);
        // Nothing reaches the disk in this case; the hidden file stays empty.
        if (!isFinal && temporaryWriteError)
            return -temporaryWriteError;
        if (isFinal && finalWriteError) {
            // Part of the data lands before the disk is full.
            if (size > 1)
                FileCalls::write(fd, data, size / 2);
            // The error is reported although half the data was written: with 100,000 bytes in one
            // call, 50,000 are on disk. The writer therefore has a real partial file to remove.
            return -finalWriteError;
        }
        return FileCalls::write(fd, data, size);
    }
    int fsync(int fd) override
    {
        // The data has been written completely by now, so this tests that even a whole copy is
        // discarded if it cannot be synced.
        if (m_finalFiles.contains(fd) && finalSyncError)
            return -finalSyncError;
        return FileCalls::fsync(fd);
    }
    int accessWrite(const QByteArray &path) override
    {
        return accessResult ? accessResult : FileCalls::accessWrite(path);
    }

private:
    // Descriptors of files opened under a real name, as opposed to the hidden temporary one.
    QSet<int> m_finalFiles;
};

// A file system that makes the writer reach `method`.
void refuseUpTo(InjectedFileCalls &files, Method method)
{
    // The refusals build on each other: rename needs none, link needs rename to answer EINVAL, and
    // copy needs link to answer EPERM as well.
    if (method != Method::rename)
        files.renameResult = -EINVAL;
    if (method == Method::copy)
        files.linkResult = -EPERM;
}

// Hidden files are included, because a forgotten temporary file starts with a dot and would
// otherwise go unnoticed.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// NewOnly makes this fail if the name is taken, so a test cannot silently replace a file whose
// survival it is about to check.
void createFile(const QString &path, const QByteArray &contents = "existing")
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::NewOnly), qPrintable(file.errorString()));
    file.write(contents);
}

// Returns the bytes of an image file without touching the disk. The quality matters for JPEG,
// where it keeps the colours close enough to be checked later.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.write(image);
    return data;
}

// A JPEG whose pixels lie on their side, with the EXIF orientation 6 that
// tells viewers to turn it a quarter clockwise.
QByteArray sidewaysJpeg(const QImage &image)
{
    QByteArray jpeg = encoded(image, "jpeg");
    // The length counts itself: 2 bytes of length, 6 of "Exif", 8 of TIFF header, 2 of entry
    // count, 12 of entry and 4 of final offset make 34. A change to the block has to change this
    // number too.
    const QByteArray exif = QByteArray::fromHex(
        "FFE10022" "457869660000"              // APP1, length 34, "Exif\0\0"
        "4D4D002A00000008"                     // big-endian TIFF header, IFD at 8
        "0001" "011200030000000100060000"      // one entry: Orientation = 6
        "00000000");                           // no further IFD
    // The first two bytes are the marker that starts every JPEG; the segment has to come after it.
    jpeg.insert(2, exif);
    return jpeg;
}

// Returns a copy of the error, so a test can compare it as a value. If the action throws nothing,
// the whole test program is aborted; exceptions of other types pass through.
GlimpseholdError caught(const std::function<void()> &action)
{
    try {
        action();
    } catch (const GlimpseholdError &error) {
        return error;
    }
    qFatal("expected a GlimpseholdError");
}

} // namespace

class tst_ExportWriter : public QObject {
    Q_OBJECT
private slots:
    void writesTheFirstFreeName_data();
    void writesTheFirstFreeName();
    void nameTakenAtTheLastMomentIsNotReplaced_data();
    void nameTakenAtTheLastMomentIsNotReplaced();
    void allNamesTakenFailsWithoutLeavingATemporaryFile();
    void failuresLeaveNoPartialFile_data();
    void failuresLeaveNoPartialFile();
    void checkDestinationRefusesUnusableFolders_data();
    void checkDestinationRefusesUnusableFolders();
    void pngDataKeepsPngBytesAndTurnsOtherImagesUpright();
    void pngDataRefusesWhatIsNoImage_data();
    void pngDataRefusesWhatIsNoImage();
    void digests();
};

void tst_ExportWriter::writesTheFirstFreeName_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("written");
    // Three ways of committing with three folders each give nine rows, so the choice of names must
    // not depend on the file system.
    const QList<std::pair<const char *, Method>> methods{
        {"rename", Method::rename}, {"link", Method::link}, {"copy", Method::copy}};
    for (const auto &[label, method] : methods) {
        QTest::addRow("%s: empty folder", label) << method << QStringList() << u"Shot.png"_qs;
        QTest::addRow("%s: after Shot and Shot (2)", label)
            << method << QStringList{u"Shot.png"_qs, u"Shot (2).png"_qs} << u"Shot (3).png"_qs;
        // Names are tried from the plain one upwards, so a free Shot.png is used even if Shot
        // (2).png exists.
        QTest::addRow("%s: gap before Shot (2)", label)
            << method << QStringList{u"Shot (2).png"_qs} << u"Shot.png"_qs;
    }
}

void tst_ExportWriter::writesTheFirstFreeName()
{
    QFETCH(Method, method);
    QFETCH(QStringList, existing);
    QFETCH(QString, written);
    QTemporaryDir folder;
    for (const QString &name : existing)
        createFile(folder.filePath(name));
    InjectedFileCalls files;
    refuseUpTo(files, method);

    // The name is given without its ending, which the writer adds. The empty argument means that
    // no hook runs before the commit.
    const QString path = ExportWriter::writeExclusively("PNG bytes", folder.path(), u"Shot"_qs, {}, files);

    QCOMPARE(path, folder.filePath(written));
    QCOMPARE(readFile(path), QByteArray("PNG bytes"));
    for (const QString &name : existing)
        QCOMPARE(readFile(folder.filePath(name)), QByteArray("existing"));
    // This appends to existing itself, so it has to come after the loop above, which expects the
    // old content in each of those files.
    QStringList expected = existing << written;
    expected.sort();
    QCOMPARE(entries(folder.path()), expected);
    // Only the last entry counts, because refused attempts are listed before it: a copy leaves
    // rename, link, copy.
    QCOMPARE(files.methodsUsed.last(), method);
}

void tst_ExportWriter::nameTakenAtTheLastMomentIsNotReplaced_data()
{
    QTest::addColumn<Method>("method");
    QTest::newRow("rename") << Method::rename;
    QTest::newRow("link") << Method::link;
    QTest::newRow("copy") << Method::copy;
}

void tst_ExportWriter::nameTakenAtTheLastMomentIsNotReplaced()
{
    QFETCH(Method, method);
    QTemporaryDir folder;
    InjectedFileCalls files;
    refuseUpTo(files, method);
    QStringList candidates;
    // Another program saves Shot.png between our check and our commit.
    const auto otherWriter = [&](const QString &candidate) {
        candidates << QFileInfo(candidate).fileName();
        if (candidates.size() == 1)
            createFile(candidate, "theirs");
    };

    const QString path = ExportWriter::writeExclusively("ours", folder.path(), u"Shot"_qs, otherWriter, files);

    // Exactly two candidates: the lost race costs one name, and the writer goes on with the next
    // instead of giving up or trying the same name again.
    QCOMPARE(candidates, (QStringList{u"Shot.png"_qs, u"Shot (2).png"_qs}));
    QCOMPARE(path, folder.filePath(u"Shot (2).png"_qs));
    QCOMPARE(readFile(folder.filePath(u"Shot.png"_qs)), QByteArray("theirs"));
    QCOMPARE(readFile(path), QByteArray("ours"));
    // One file of theirs and one of ours. A leftover temporary file would make it three.
    QCOMPARE(entries(folder.path()).size(), 2);
}

void tst_ExportWriter::allNamesTakenFailsWithoutLeavingATemporaryFile()
{
    QTemporaryDir folder;
    createFile(folder.filePath(u"Shot.png"_qs));
    // Numbering starts at 2 because the plain name is the first attempt. Together with Shot.png
    // this makes exactly maxAttempts files, so no candidate is free.
    for (int attempt = 2; attempt <= ExportWriter::maxAttempts; ++attempt)
        createFile(folder.filePath(u"Shot (%1).png"_qs.arg(attempt)));

    // Runs on the real file calls, as no injected ones are passed.
    const auto error = caught([&] { ExportWriter::writeExclusively("PNG", folder.path(), u"Shot"_qs); });

    QCOMPARE(error, GlimpseholdError::writeFailed(folder.path(), u"Too many files named “Shot”."_qs));
    // The hidden file is written before a name is found, so giving up has to remove it; the count
    // shows that nothing was added.
    QCOMPARE(entries(folder.path()).size(), ExportWriter::maxAttempts);
    QVERIFY(!entries(folder.path()).join(u'\n').contains(u".glimpsehold-"_qs));
}

void tst_ExportWriter::failuresLeaveNoPartialFile_data()
{
    QTest::addColumn<std::function<void(InjectedFileCalls &)>>("inject");
    QTest::addColumn<QString>("failedName"); // empty: the failure names the folder
    QTest::addColumn<int>("error");
    QTest::newRow("disk full writing the hidden file")
        << std::function([](InjectedFileCalls &f) { f.temporaryWriteError = ENOSPC; }) << QString() << ENOSPC;
    // EIO does not mean that the file system lacks exclusive rename, so the writer must stop
    // rather than fall back to a link. The injected answer comes before the real call could find
    // Shot.png taken, so the error names Shot.png.
    QTest::newRow("rename fails otherwise")
        << std::function([](InjectedFileCalls &f) { f.renameResult = -EIO; }) << u"Shot.png"_qs << EIO;
    // ENOSYS on rename leads on to the link, as EINVAL does elsewhere; it is the EIO from the link
    // that ends the attempt.
    QTest::newRow("link fails otherwise")
        << std::function([](InjectedFileCalls &f) { f.renameResult = -ENOSYS; f.linkResult = -EIO; })
        << u"Shot.png"_qs << EIO;
    // Files are really opened when copying, so Shot.png is found taken and the copy that fails is
    // Shot (2).png.
    QTest::newRow("disk full while copying")
        << std::function([](InjectedFileCalls &f) {
               refuseUpTo(f, Method::copy);
               f.finalWriteError = ENOSPC;
           })
        << u"Shot (2).png"_qs << ENOSPC;
    QTest::newRow("sync fails after copying")
        << std::function([](InjectedFileCalls &f) {
               refuseUpTo(f, Method::copy);
               f.finalSyncError = EIO;
           })
        << u"Shot (2).png"_qs << EIO;
}

void tst_ExportWriter::failuresLeaveNoPartialFile()
{
    QFETCH(std::function<void(InjectedFileCalls &)>, inject);
    QFETCH(QString, failedName);
    QFETCH(int, error);
    QTemporaryDir folder;
    // Every row starts with the plain name taken, so the test also shows that a failure does no
    // harm to the file that was there.
    createFile(folder.filePath(u"Shot.png"_qs));
    InjectedFileCalls files;
    inject(files);

    const auto thrown = caught([&] {
        // Large enough that half of it, written before the injected error, makes a real partial
        // file.
        ExportWriter::writeExclusively(QByteArray(100'000, 'x'), folder.path(), u"Shot"_qs, {}, files);
    });

    const QString path = failedName.isEmpty() ? folder.path() : folder.filePath(failedName);
    // The error must carry both the path and the system's reason, so the comparison also catches a
    // cleanup step that replaces the first errno with its own.
    QCOMPARE(thrown, GlimpseholdError::writeFailed(path, SystemErrors::sentence(error)));
    // Neither the hidden file nor a partial copy may remain.
    QCOMPARE(entries(folder.path()), QStringList{u"Shot.png"_qs});
    QCOMPARE(readFile(folder.filePath(u"Shot.png"_qs)), QByteArray("existing"));
}

void tst_ExportWriter::checkDestinationRefusesUnusableFolders_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<int>("accessResult");
    QTest::addColumn<int>("kind"); // -1: accepted
    QTest::newRow("folder") << u"Shots"_qs << 0 << -1;
    // A link is judged by what it points to, so a linked folder is as good a destination as a real
    // one.
    QTest::newRow("link to a folder") << u"Link"_qs << 0 << -1;
    QTest::newRow("deleted folder") << u"Gone"_qs << 0 << int(GlimpseholdError::Kind::destinationMissing);
    QTest::newRow("regular file") << u"file.txt"_qs << 0 << int(GlimpseholdError::Kind::destinationNotFolder);
    // The refusal is injected instead of set through permissions, because root passes permission
    // checks and the row would then depend on who runs the tests.
    QTest::newRow("read-only folder") << u"Shots"_qs << -EACCES << int(GlimpseholdError::Kind::destinationNotWritable);
    QTest::newRow("read-only volume") << u"Shots"_qs << -EROFS << int(GlimpseholdError::Kind::destinationNotWritable);
}

void tst_ExportWriter::checkDestinationRefusesUnusableFolders()
{
    QFETCH(QString, relativePath);
    QFETCH(int, accessResult);
    QFETCH(int, kind);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(u"Shots"_qs));
    QVERIFY(QFile::link(root.filePath(u"Shots"_qs), root.filePath(u"Link"_qs)));
    createFile(root.filePath(u"file.txt"_qs));
    InjectedFileCalls files;
    files.accessResult = accessResult;
    const QString folder = root.filePath(relativePath);

    try {
        ExportWriter::checkDestination(folder, files);
        // Reached when nothing was thrown. In a row that expects an error, kind is not -1 and this
        // comparison fails.
        QCOMPARE(kind, -1);
    } catch (const GlimpseholdError &error) {
        QCOMPARE(int(error.kind()), kind);
        // The error names the path as it was passed in.
        QCOMPARE(error.path(), folder);
    }
}

void tst_ExportWriter::pngDataKeepsPngBytesAndTurnsOtherImagesUpright()
{
    QTemporaryDir folder;
    // Width and height differ and the two halves have different colours, so both a missing turn
    // and a turn the wrong way show up below.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0)); // left half red

    // A capture keeps its exact bytes, whatever its name says.
    const QByteArray png = encoded(image, "png");
    const QString capture = folder.filePath(u"capture.dat"_qs);
    createFile(capture, png);
    // Equal bytes, not just equal pixels: a PNG must be passed through, since encoding it again
    // could change its bytes. The type is judged by content, as the name ends in .dat.
    QCOMPARE(ExportWriter::pngData(capture), png);

    // A photo on its side comes out upright: turned clockwise, the left half is on top.
    const QString photo = folder.filePath(u"photo.png"_qs); // a JPEG, despite its name
    createFile(photo, sidewaysJpeg(image));
    const QByteArray converted = ExportWriter::pngData(photo);
    QBuffer buffer;
    buffer.setData(converted);
    QImageReader reader(&buffer);
    // The reader was given no format, so this comes from the bytes themselves.
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage upright = reader.read();
    // A quarter turn swaps the sides: 40 by 30 becomes 30 by 40.
    QCOMPARE(upright.size(), QSize(30, 40));
    // Turned clockwise, a source pixel (x, y) lands at (29 - y, x). So (15, 5) comes from (5, 14)
    // in the red half and (15, 35) from (35, 14) in the blue one. The limits leave room because
    // JPEG does not keep colours exactly.
    QVERIFY(qRed(upright.pixel(15, 5)) > 200 && qBlue(upright.pixel(15, 5)) < 60);
    QVERIFY(qBlue(upright.pixel(15, 35)) > 200 && qRed(upright.pixel(15, 35)) < 60);
}

void tst_ExportWriter::pngDataRefusesWhatIsNoImage_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: no file at all
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("text") << QByteArray("not an image\n");
    // Ten bytes that begin like a JPEG and stop within its header: recognising the type is not
    // enough, the picture has to decode as well.
    QTest::newRow("truncated JPEG") << QByteArray::fromHex("FFD8FFE000104A464946");
}

void tst_ExportWriter::pngDataRefusesWhatIsNoImage()
{
    QFETCH(QByteArray, contents);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"image.jpg"_qs);
    if (!contents.isEmpty())
        createFile(path, contents);
    // All three rows expect the same error with the path, so a caller cannot tell a missing file
    // from a damaged one by it.
    QCOMPARE(caught([&] { (void)ExportWriter::pngData(path); }), GlimpseholdError::unreadableImage(path));
}

void tst_ExportWriter::digests()
{
    // The well-known SHA-256 of empty input, written out so that the result is checked against a
    // fixed value and not against the code itself.
    const QString ofNothing = u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_qs;
    QCOMPARE(ExportWriter::sha256({}), ofNothing);
    QCOMPARE(ExportWriter::sha256("abc"), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_qs);

    QTemporaryDir folder;
    // The empty braces replace the default content "existing", so this file has no bytes.
    createFile(folder.filePath(u"empty"_qs), {});
    createFile(folder.filePath(u"abc"_qs), "abc");
    // An empty file has a digest like any other; a missing result is kept for what cannot be read
    // as a regular file.
    QCOMPARE(ExportWriter::sha256OfFile(folder.filePath(u"empty"_qs)), ofNothing);
    QCOMPARE(ExportWriter::sha256OfFile(folder.filePath(u"abc"_qs)), ExportWriter::sha256("abc"));
    QCOMPARE(ExportWriter::sha256OfFile(folder.filePath(u"missing"_qs)), std::nullopt);
    // A folder exists and can be opened on Linux, but it has no content to digest.
    QCOMPARE(ExportWriter::sha256OfFile(folder.path()), std::nullopt);
    const QString pipe = folder.filePath(u"pipe"_qs);
    // Opening a pipe for reading normally blocks until someone opens it for writing, and here
    // nobody does. A plain open would hang the test rather than fail it.
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QCOMPARE(ExportWriter::sha256OfFile(pipe), std::nullopt); // returns: no writer is waited for
}

// The class with Q_OBJECT is defined in this .cpp, so its generated code has to be included below.
GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_ExportWriter)
#include "tst_exportwriter.moc"
