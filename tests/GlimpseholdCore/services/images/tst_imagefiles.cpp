/*
 * Checks image handling on real files: type and size read from the contents, import into a
 * library, PNG writing, the test for full transparency, and the clipboard. Pictures come from the
 * shared fixtures, among them tiny PNGs whose headers claim enormous sizes, so limits can be tried
 * without large data. Import and PNG writing accept a replaceable set of file calls, and
 * FailingFileCalls uses that to break one chosen step. After a refusal or failure the tests list
 * the target folder, hidden files included, to show that nothing was left.
 */
#include "models/FilenameRules.h"
#include "models/GlimpseholdError.h"
#include "persistence/LibraryFileError.h"
#include "platform/time/Clock.h"
#include "services/images/ImageClipboard.h"
#include "services/images/ImageContent.h"
#include "services/images/ImageImportService.h"
#include "services/images/ImageInfo.h"
#include "services/images/PNGWriter.h"
#include "platform/files/FileNames.h"
#include "platform/files/SystemErrors.h"

#include "ImageFixtures.h"
#include "TestMain.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace glimpsehold;

using namespace glimpsehold::fixtures;

namespace {

// Returns the full path, so a call can stand directly in a data row. Within this file the plain
// name means this helper, and the system call has to be written ::write.
QString write(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    return writeFile(folder.filePath(name), bytes);
}

// Hidden files are listed because a half-written temporary file would probably be one. Folders are
// not listed, and a missing folder gives an empty list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The real file calls, with one of them failing as a full or broken disk would.
class FailingFileCalls : public FileCalls {
public:
    // Only the chosen step fails, and the others reach the disk. With write chosen, for example,
    // the file has really been created by the time the error comes, so there is something to clean
    // up.
    enum class Step { none, open, write, sync, rename };
    Step failing = Step::none;
    // Held as a positive errno value and returned negated, which is how these calls report
    // failure: ENOSPC comes back as -ENOSPC.
    int error = 0;

    int openExclusive(const QByteArray &path, mode_t mode) override
    {
        return failing == Step::open ? -error : FileCalls::openExclusive(path, mode);
    }
    ssize_t write(int fd, const char *data, size_t size) override
    {
        return failing == Step::write ? -error : FileCalls::write(fd, data, size);
    }
    int fsync(int fd) override { return failing == Step::sync ? -error : FileCalls::fsync(fd); }
    int renameNoReplace(const QByteArray &from, const QByteArray &to) override
    {
        return failing == Step::rename ? -error : FileCalls::renameNoReplace(from, to);
    }
};

} // namespace

class tst_ImageFiles : public QObject {
    Q_OBJECT
private slots:
    void typeAndSizeComeFromTheContents_data();
    void typeAndSizeComeFromTheContents();
    void quarterTurnsSwapWidthAndHeight_data();
    void quarterTurnsSwapWidthAndHeight();
    void preferredExtensions();

    void importCopiesUnderANewName_data();
    void importCopiesUnderANewName();
    void importRefuses_data();
    void importRefuses();
    void importTakesPicturesUpTo200Megapixels();
    void importOpensAnyFileName();
    void importPassesOnALibraryThatCannotBeMade();
    void importCopyFailureLeavesNothing();

    void pngWriterPutsTheFileAtItsName();
    void pngWriterNeverReplacesAFile();
    void pngWriterFailuresLeaveNothing_data();
    void pngWriterFailuresLeaveNothing();

    void transparency_data();
    void transparency();

    void clipboardHoldsThePngFirstThenTiff();
    void clipboardRefusesWhatIsNoImage_data();
    void clipboardRefusesWhatIsNoImage();

private:
    // Shared by all rows and kept as long as the test object, since the data functions write files
    // that the tests open later. Names in it therefore have to differ from row to row.
    QTemporaryDir m_folder;
};

void tst_ImageFiles::typeAndSizeComeFromTheContents_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("type"); // empty: no readable image
    QTest::addColumn<QSize>("size");   // invalid: none

    const QByteArray png = encoded(filled(4, 3, Qt::red), "png");
    const QByteArray jpeg = encoded(filled(5, 7, Qt::green), "jpeg");
    // The contents decide, never the name
    QTest::newRow("PNG") << write(m_folder, u"a.png"_qs, png) << u"image/png"_qs << QSize(4, 3);
    QTest::newRow("PNG named .jpg") << write(m_folder, u"b.jpg"_qs, png) << u"image/png"_qs << QSize(4, 3);
    QTest::newRow("JPEG without extension") << write(m_folder, u"c"_qs, jpeg) << u"image/jpeg"_qs << QSize(5, 7);
    QTest::newRow("BMP named .gif") << write(m_folder, u"d.gif"_qs, encoded(filled(2, 9, Qt::red), "bmp"))
                         << u"image/bmp"_qs << QSize(2, 9);
    // The expected type is empty here because the bytes match no image format, whatever the name
    // promises.
    QTest::newRow("text named .png") << write(m_folder, u"notes.png"_qs, "just some words\n") << QString() << QSize();
    // Headers that say there is nothing to show, or too much to decode
    QTest::newRow("width 0") << write(m_folder, u"zero.png"_qs, pngClaiming(0, 3)) << u"image/png"_qs << QSize();
    QTest::newRow("8K screen") << write(m_folder, u"8k.png"_qs, pngClaiming(7680, 4320)) << u"image/png"_qs
                               << QSize(7680, 4320);
    // 16000 × 12000 is 192,000,000 pixels, within the limit of 200 million. Only the header is
    // large: the file still holds the data of a 4 × 3 picture, so the size must be read without
    // decoding.
    QTest::newRow("a 200-megapixel photo") << write(m_folder, u"photo.png"_qs, pngClaiming(16000, 12000))
                                           << u"image/png"_qs << QSize(16000, 12000);
    // 20001 × 10000 is 200,010,000 pixels, barely over. The type is still reported, since only the
    // size is withheld.
    QTest::newRow("just over 200 megapixels") << write(m_folder, u"over.png"_qs, pngClaiming(20001, 10000))
                                              << u"image/png"_qs << QSize();
    // 60000 × 60000 is 3.6 billion, more than a 32-bit int can hold, so a product computed that
    // narrowly would go wrong here.
    QTest::newRow("decompression bomb") << write(m_folder, u"bomb.png"_qs, pngClaiming(60000, 60000))
                                        << u"image/png"_qs << QSize();
    // Not a regular file: nothing is opened
    QTest::newRow("missing") << m_folder.filePath(u"gone.png"_qs) << QString() << QSize();
    QTest::newRow("folder") << m_folder.path() << QString() << QSize();
    const QString fifo = m_folder.filePath(u"pipe.png"_qs);
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so code
    // that opened it would hang the test.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QTest::newRow("FIFO (would block)") << fifo << QString() << QSize();
}

void tst_ImageFiles::typeAndSizeComeFromTheContents()
{
    QFETCH(QString, path);
    QFETCH(QString, type);
    QFETCH(QSize, size);
    // Where there is no answer, value_or supplies the empty string or invalid size that the rows
    // use for "none".
    QCOMPARE(ImageInfo::detectedType(path).value_or(QString()), type);
    QCOMPARE(ImageInfo::pixelSize(path).value_or(QSize()), size);
}

// Orientations 5 to 8 include a quarter turn, so the stored 40 × 30 is shown as 30 × 40.
// Orientations 1 and 3 leave the sides as they are.
void tst_ImageFiles::quarterTurnsSwapWidthAndHeight_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1 upright") << 1 << QSize(40, 30);
    QTest::newRow("3 upside down") << 3 << QSize(40, 30);
    QTest::newRow("5 mirrored, turned") << 5 << QSize(30, 40);
    QTest::newRow("6 turned right") << 6 << QSize(30, 40);
    QTest::newRow("8 turned left") << 8 << QSize(30, 40);
}

void tst_ImageFiles::quarterTurnsSwapWidthAndHeight()
{
    QFETCH(int, orientation);
    QFETCH(QSize, size);
    const QString path = write(m_folder, u"turned-%1.jpg"_qs.arg(orientation), jpegWithOrientation(quint16(orientation)));
    QCOMPARE(ImageInfo::pixelSize(path), std::optional(size));
}

void tst_ImageFiles::preferredExtensions()
{
    QCOMPARE(ImageInfo::preferredExtension(u"image/png"_qs), u"png"_qs);
    QCOMPARE(ImageInfo::preferredExtension(u"image/jpeg"_qs), u"jpg"_qs);
    // An unknown type gives an empty string, not a guess.
    QCOMPARE(ImageInfo::preferredExtension(u"image/x-nothing-known"_qs), QString());
}

void tst_ImageFiles::importCopiesUnderANewName_data()
{
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("extension in lower case") << u"Photo.JPG"_qs << encoded(filled(5, 7), "jpeg") << u"jpg"_qs
                                             << u"Photo"_qs << QSize(5, 7);
    // With no extension in the name, the ending comes from the type found in the contents.
    QTest::newRow("no extension: the type's") << u"Scan"_qs << encoded(filled(4, 3), "png") << u"png"_qs
                                              << u"Scan"_qs << QSize(4, 3);
    QTest::newRow("only the last extension goes") << u"a.b.png"_qs << encoded(filled(4, 3), "png") << u"png"_qs
                                                  << u"a.b"_qs << QSize(4, 3);
    // The extension stays "jpeg" as the user had it and is not changed to the preferred "jpg". The
    // recorded size is the one shown after the turn, not the stored 40 × 30.
    QTest::newRow("turned photo") << u"Turned.jpeg"_qs << jpegWithOrientation(6) << u"jpeg"_qs << u"Turned"_qs
                                  << QSize(30, 40);
    // A name a saved file could not take: each control character becomes a space.
    QTest::newRow("line break and tab") << u"Two\nlines\tand a tab.png"_qs << encoded(filled(4, 3), "png")
                                        << u"png"_qs << u"Two lines and a tab"_qs << QSize(4, 3);
    // Each control character gets its own space and runs are not merged: the delete character and
    // U+0085 side by side leave two spaces before the "b".
    QTest::newRow("escape and delete") << u"a\x1b[0m\x7f\u0085b.png"_qs << encoded(filled(4, 3), "png") << u"png"_qs
                                       << u"a [0m  b"_qs << QSize(4, 3);
}

void tst_ImageFiles::importCopiesUnderANewName()
{
    QFETCH(QString, sourceName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QTemporaryDir library;
    QTemporaryDir user;
    const QString source = write(user, sourceName, bytes);
    const ImageImportService importer{LibraryDirectory(library.path())};
    const ScreenshotRecord record = importer.importImage(source);

    // The stored name is built from the record's own id, so a record and its file can be matched
    // by name alone.
    QCOMPARE(record.storedFilename, record.id.toString(QUuid::WithoutBraces).toUpper() + u'.' + extension);
    QCOMPARE(record.name, name);
    // The cleaned name must pass the same rules as any other name.
    QCOMPARE(FilenameRules::problemWith(record.name), std::nullopt);
    QCOMPARE(QSize(int(record.pixelWidth), int(record.pixelHeight)), size);
    QCOMPARE(record.origin, ScreenshotOrigin::imported(source));
    // A fresh import starts with nothing filled in: no capture number, note, source app or draft
    // destination, and it waits in the inbox.
    QVERIFY(!record.captureNumber && record.note.isEmpty() && !record.sourceApp && record.isInInbox()
            && !record.draftDestinationPath);
    QFile copy(importer.directory().originals() + u'/' + record.storedFilename);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The copy is byte for byte the source, so an import does not encode the picture anew.
    QCOMPARE(copy.readAll(), bytes);
    // Exactly one file: no temporary file is left beside the copy.
    QCOMPARE(entries(importer.directory().originals()), QStringList{record.storedFilename});
    QCOMPARE(entries(user.path()), QStringList{sourceName}); // the source stays
}

void tst_ImageFiles::importRefuses_data()
{
    QTest::addColumn<QString>("sourceName"); // a file with `bytes`, or "missing", "fifo", "folder"
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<GlimpseholdError::Kind>("kind");
    using Kind = GlimpseholdError::Kind;
    // By the name: an image that cannot be read, or no image at all
    QTest::newRow("text named .png") << u"notes.png"_qs << QByteArray("words") << Kind::unreadableImage;
    // The same unreadable words give a different error depending on the extension: one that
    // belongs to an image format means a damaged image, any other means no image at all.
    QTest::newRow("text named .txt") << u"notes.txt"_qs << QByteArray("words") << Kind::notAnImage;
    QTest::newRow("text named .svg") << u"notes.svg"_qs << QByteArray("words") << Kind::unreadableImage;
    QTest::newRow("text, no extension") << u"notes"_qs << QByteArray("words") << Kind::notAnImage;
    QTest::newRow("width 0, named .png") << u"zero.png"_qs << pngClaiming(0, 3) << Kind::unreadableImage;
    // The bytes are recognised as PNG by their contents, yet the error still follows the
    // extension.
    QTest::newRow("width 0, named .dat") << u"zero.dat"_qs << pngClaiming(0, 3) << Kind::notAnImage;
    // Refused by the header, before anything is decoded
    QTest::newRow("decompression bomb") << u"bomb.png"_qs << pngClaiming(60000, 60000) << Kind::imageTooLarge;
    // Cut short (a crash, a full disk, a failed download): Qt fills a JPEG's end with grey
    const QByteArray png = encoded(gradient(300, 200), "png");
    // The gradient varies everywhere, so its compressed data fills the file and a cut at half the
    // length is sure to lose part of the picture.
    const QByteArray jpeg = encoded(gradient(300, 200), "jpeg");
    QTest::newRow("PNG cut in half") << u"half.png"_qs << png.left(png.size() / 2) << Kind::unreadableImage;
    QTest::newRow("JPEG cut in half") << u"half.jpg"_qs << jpeg.left(jpeg.size() / 2) << Kind::unreadableImage;
    // A JPEG closes with a two-byte end marker. Without it the picture may still decode in full,
    // so the missing end has to be noticed separately.
    QTest::newRow("JPEG without its end") << u"end.jpg"_qs << jpeg.chopped(2) << Kind::unreadableImage;
    QTest::newRow("vanished") << u"missing"_qs << QByteArray() << Kind::sourceMissing;
    // Not a regular file: never opened, so a pipe cannot block the app
    QTest::newRow("FIFO") << u"fifo"_qs << QByteArray() << Kind::unreadableImage;
    QTest::newRow("folder") << u"folder"_qs << QByteArray() << Kind::unreadableImage;
}

void tst_ImageFiles::importRefuses()
{
    QFETCH(QString, sourceName);
    QFETCH(QByteArray, bytes);
    QFETCH(GlimpseholdError::Kind, kind);
    QTemporaryDir library;
    QTemporaryDir user;
    // Three source names are keywords for things that are not plain files with contents. The paths
    // made for them end in .png, so the name alone gives no reason to refuse them.
    QString source = user.filePath(sourceName);
    if (sourceName == u"missing"_qs) {
        source = user.filePath(u"gone.png"_qs);
    } else if (sourceName == u"fifo"_qs) {
        source = user.filePath(u"pipe.png"_qs);
        QVERIFY(::mkfifo(QFile::encodeName(source).constData(), 0600) == 0);
    } else if (sourceName == u"folder"_qs) {
        source = user.filePath(u"album.png"_qs);
        QVERIFY(QDir().mkdir(source));
    } else {
        write(user, sourceName, bytes);
    }
    // The library folder does not exist yet, so the empty listing below holds whether or not the
    // refused import created it.
    const ImageImportService importer{LibraryDirectory(library.filePath(u"Library"_qs))};
    try {
        (void)importer.importImage(source);
        QFAIL("imported what is no readable image");
    } catch (const GlimpseholdError &error) {
        QCOMPARE(error.kind(), kind);
        // The error points at the file the user chose, not at a path inside the library.
        QCOMPARE(error.path(), source);
    }
    QCOMPARE(entries(importer.directory().originals()), QStringList()); // nothing kept, not even hidden
}

// The size in the message, and a picture of the largest size imports whole.
void tst_ImageFiles::importTakesPicturesUpTo200Megapixels()
{
    QTemporaryDir library;
    QTemporaryDir user;
    const ImageImportService importer{LibraryDirectory(library.path())};
    // 20000 × 15000 is 300 million pixels, which the message must state with the file's name and
    // the limit.
    const QString tooLarge = write(user, u"huge.png"_qs, pngClaiming(20000, 15000));
    try {
        (void)importer.importImage(tooLarge);
        QFAIL("imported a picture beyond the bound");
    } catch (const GlimpseholdError &error) {
        QCOMPARE(error.message(),
                 u"“huge.png” is 20000 × 15000 pixels, larger than the 200 megapixels Glimpsehold can import."_qs);
    }

    // One bit a pixel keeps the test light; the bound counts pixels.
    QImage photo(16000, 12000, QImage::Format_Mono);
    // At one bit a pixel the picture takes 16000 / 8 × 12000 = 24,000,000 bytes in memory, against
    // 768,000,000 at 32 bits.
    photo.fill(1);
    const QString largest = write(user, u"photo.png"_qs, encoded(photo, "png"));
    const ScreenshotRecord record = importer.importImage(largest);
    QCOMPARE(QSize(int(record.pixelWidth), int(record.pixelHeight)), QSize(16000, 12000));
    QCOMPARE(entries(importer.directory().originals()), QStringList{record.storedFilename});
}

// A name from another system's encoding: its bytes reach the file whole.
void tst_ImageFiles::importOpensAnyFileName()
{
    QTemporaryDir library;
    QTemporaryDir user;
    // A lone 0xE9 before a space is not valid UTF-8, and 0xFF never is, so neither byte survives
    // an ordinary conversion to QString and back.
    const QByteArray name = QFile::encodeName(user.path()) + "/Caf\xe9 \xff.png";
    const QByteArray bytes = encoded(filled(4, 3), "png");
    {
        // The file is created with the system call, which takes the name as raw bytes.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size());
        ::close(fd);
    }
    // QTemporaryDir cannot remove a name that is no UTF-8.
    const auto removeName = qScopeGuard([&name] { ::unlink(name.constData()); });
    const ImageImportService importer{LibraryDirectory(library.path())};
    // decoded must give a string that still leads back to the original bytes, or the import would
    // look for a file that does not exist.
    const ScreenshotRecord record = importer.importImage(FileNames::decoded(name));
    QCOMPARE(record.name, u"Caf\uFFFD \uFFFD"_qs); // as a person reads it
    QFile copy(importer.directory().originals() + u'/' + record.storedFilename);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), bytes);
}

void tst_ImageFiles::importPassesOnALibraryThatCannotBeMade()
{
    QTemporaryDir folder;
    // A plain file takes the library folder's place, so the folder cannot be created. The
    // library's own error type must come through and not be turned into a GlimpseholdError about
    // the picture.
    const QString blocker = write(folder, u"Library"_qs, "a file where the library folder must go");
    const QString source = write(folder, u"a.png"_qs, encoded(filled(4, 3), "png"));
    QVERIFY_THROWS_EXCEPTION(LibraryFileError, (void)ImageImportService(LibraryDirectory(blocker)).importImage(source));
}

void tst_ImageFiles::importCopyFailureLeavesNothing()
{
    QTemporaryDir library;
    QTemporaryDir user;
    const QString source = write(user, u"a.png"_qs, encoded(filled(4, 3), "png"));
    FailingFileCalls files;
    // Opening succeeds and writing fails, so the originals folder holds an unfinished file at the
    // moment of the error.
    files.failing = FailingFileCalls::Step::write;
    files.error = ENOSPC;
    // The failing calls are declared before the importer and so outlive it.
    const ImageImportService importer(LibraryDirectory(library.path()), files);
    try {
        (void)importer.importImage(source);
        QFAIL("reported a failed copy as imported");
    } catch (const GlimpseholdError &error) {
        // The whole error is compared: its kind, the source path and the system's sentence for a
        // full disk.
        QCOMPARE(error, GlimpseholdError::copyFailed(source, SystemErrors::sentence(ENOSPC)));
    }
    QCOMPARE(entries(importer.directory().originals()), QStringList());
}

void tst_ImageFiles::pngWriterPutsTheFileAtItsName()
{
    QTemporaryDir folder;
    // An alpha of 128 shows that partial transparency survives the file, which a picture of solid
    // colour could not.
    const QImage image = filled(30, 20, QColor(200, 10, 60, 128), QImage::Format_ARGB32);
    const QString destination = folder.filePath(u"B6E3B5A1-8C52-4A34-9E0F-0A1B2C3D4E5F.png"_qs);
    PNGWriter::write(image, destination);
    QCOMPARE(entries(folder.path()), QStringList{QFileInfo(destination).fileName()});
    // The decoder may choose another pixel format, and QImage's comparison is false when formats
    // differ, so the picture is converted back first.
    QCOMPARE(QImage(destination).convertToFormat(image.format()), image);
}

void tst_ImageFiles::pngWriterNeverReplacesAFile()
{
    QTemporaryDir folder;
    const QString destination = write(folder, u"taken.png"_qs, "the user's file");
    try {
        PNGWriter::write(filled(3, 3), destination);
        QFAIL("replaced an existing file");
    } catch (const GlimpseholdError &error) {
        // The reason must be the system's for an existing file: the writer reports the clash and
        // does not choose another name.
        QCOMPARE(error, GlimpseholdError::writeFailed(destination, SystemErrors::sentence(EEXIST)));
    }
    QFile kept(destination);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), "the user's file");
    // The listing also shows that the refused attempt left no temporary file beside the user's.
    QCOMPARE(entries(folder.path()), QStringList{u"taken.png"_qs});
}

void tst_ImageFiles::pngWriterFailuresLeaveNothing_data()
{
    using Step = FailingFileCalls::Step;
    QTest::addColumn<QImage>("image");
    QTest::addColumn<Step>("failing");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    const QImage image = filled(8, 8);
    // A null image fails at encoding, so no file call has to be broken: the step is none and the
    // error number 0.
    QTest::newRow("null image") << QImage() << Step::none << 0 << u"The image could not be encoded."_qs;
    QTest::newRow("folder refuses files") << image << Step::open << EACCES << u"The folder is not writable."_qs;
    // Refused permission and a read-only volume share one plain sentence. The remaining rows pass
    // on the system's own words.
    QTest::newRow("read-only volume") << image << Step::open << EROFS << u"The folder is not writable."_qs;
    QTest::newRow("disk full") << image << Step::write << ENOSPC << SystemErrors::sentence(ENOSPC);
    // Every byte has been accepted by write at this point, yet the file must not count as saved
    // until the sync succeeds.
    QTest::newRow("sync fails") << image << Step::sync << EIO << SystemErrors::sentence(EIO);
    // The last step fails when the data is already complete under another name, so this row
    // catches a writer that forgets to remove that file.
    QTest::newRow("rename fails") << image << Step::rename << EIO << SystemErrors::sentence(EIO);
}

void tst_ImageFiles::pngWriterFailuresLeaveNothing()
{
    QFETCH(QImage, image);
    QFETCH(FailingFileCalls::Step, failing);
    QFETCH(int, error);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    FailingFileCalls files;
    files.failing = failing;
    files.error = error;
    const QString destination = folder.filePath(u"capture.png"_qs);
    try {
        PNGWriter::write(image, destination, files);
        QFAIL("reported success");
    } catch (const GlimpseholdError &thrown) {
        QCOMPARE(thrown, GlimpseholdError::writeFailed(destination, reason));
    }
    QCOMPARE(entries(folder.path()), QStringList());
}

void tst_ImageFiles::transparency_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("transparent");

    // Without an alpha channel nothing is transparent, black included
    QTest::newRow("opaque black") << filled(50, 40, Qt::black) << false;
    // Black has all colour bytes at zero, so a check that looked at raw bytes and not at alpha
    // would call these pictures empty.
    QTest::newRow("RGB888 black") << filled(50, 40, Qt::black, QImage::Format_RGB888) << false;
    QTest::newRow("null image") << QImage() << false;
    // Alpha zero everywhere
    QTest::newRow("clear") << filled(50, 40, Qt::transparent, QImage::Format_ARGB32) << true;
    QTest::newRow("clear, premultiplied") << filled(3000, 2000, Qt::transparent, QImage::Format_ARGB32_Premultiplied)
                                          << true;
    QTest::newRow("alpha only") << filled(10, 10, Qt::transparent, QImage::Format_Alpha8) << true;
    // Shrunk in proportion to a length of 256, this picture would be about 0.05 pixels wide. The
    // row catches a width that is rounded down to nothing.
    QTest::newRow("1 x 5000 clear") << filled(1, 5000, Qt::transparent, QImage::Format_ARGB32) << true;

    // One visible area, small or large, is enough
    QImage area = filled(2000, 1200, Qt::transparent, QImage::Format_ARGB32_Premultiplied);
    // The painter is a temporary and finishes at the end of the statement, before the picture is
    // copied into the row. Reduced to 256 pixels, the area is still about 5 wide (40 × 256 /
    // 2000), so it cannot fall between samples.
    QPainter(&area).fillRect(QRect(1500, 900, 40, 40), QColor(255, 255, 255, 200));
    QTest::newRow("one area") << area << false;
    QImage pixel = filled(10, 10, Qt::transparent, QImage::Format_ARGB32);
    // The last corner and the lowest alpha above zero: a picture this small must be judged to its
    // final pixel, and an alpha of 1 already counts as visible.
    pixel.setPixelColor(9, 9, QColor(0, 0, 0, 1));
    QTest::newRow("one faint pixel, small image") << pixel << false;
    QImage column = filled(1, 5000, Qt::transparent, QImage::Format_ARGB32);
    // Only the bottom fifth is painted, so a check that stopped early along the column would miss
    // it.
    QPainter(&column).fillRect(QRect(0, 4000, 1, 1000), Qt::red);
    QTest::newRow("1 x 5000, bottom visible") << column << false;
    // The test copy is 256 pixels long: a speck between its samples vanishes
    QImage speck = filled(4000, 4000, Qt::transparent, QImage::Format_ARGB32);
    // One test pixel covers about 16 × 16 of these (4000 / 256), so a single visible one is lost.
    // This row records that limit: the answer is true although the picture is not quite empty.
    speck.setPixelColor(1, 1, Qt::red);
    QTest::newRow("speck far below one test pixel") << speck << true;
}

void tst_ImageFiles::transparency()
{
    QFETCH(QImage, image);
    QFETCH(bool, transparent);
    QCOMPARE(ImageContent::isFullyTransparent(image), transparent);
}

void tst_ImageFiles::clipboardHoldsThePngFirstThenTiff()
{
    QClipboard &clipboard = *QGuiApplication::clipboard();
    const QImage image = filled(6, 4, QColor(10, 120, 230));
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once: one zero and 19 letters and spaces make 20. Decoders stop at the PNG's end, so only
    // a copy of the bytes themselves keeps this tail.
    const QByteArray png = encoded(image, "png") + QByteArray("\0trailing bytes kept", 20);
    ImageClipboard::copy(png, clipboard);

    const QMimeData *item = clipboard.mimeData();
    QVERIFY(item);
    // The order matters to programs that take the first format they understand, so PNG has to come
    // before TIFF.
    QCOMPARE(item->formats().value(0), u"image/png"_qs);
    QCOMPARE(item->formats().value(1), u"image/tiff"_qs);
    QCOMPARE(item->data(u"image/png"_qs), png); // the caller's bytes, unchanged
    // The TIFF is encoded anew from the picture, so it is compared by pixels, while the PNG above
    // is compared by bytes.
    QCOMPARE(QImage::fromData(item->data(u"image/tiff"_qs), "tiff").convertToFormat(image.format()), image);
}

void tst_ImageFiles::clipboardRefusesWhatIsNoImage_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("text") << QByteArray("hello");
    QTest::newRow("empty") << QByteArray();
    // The type is a genuine PNG here, so the refusal has to come from the size its header claims.
    QTest::newRow("decompression bomb") << pngClaiming(60000, 60000);
}

void tst_ImageFiles::clipboardRefusesWhatIsNoImage()
{
    QFETCH(QByteArray, data);
    QClipboard &clipboard = *QGuiApplication::clipboard();
    // Text placed beforehand shows whether a refused copy touches the clipboard. The data must be
    // checked before the old contents are replaced, or the user would lose them for nothing.
    clipboard.setText(u"kept"_qs);
    try {
        ImageClipboard::copy(data, clipboard);
        QFAIL("copied bytes that are no image");
    } catch (const GlimpseholdError &error) {
        QCOMPARE(error, GlimpseholdError::clipboardFailed());
    }
    QCOMPARE(clipboard.text(), u"kept"_qs);
}

GLIMPSEHOLD_TEST_MAIN(tst_ImageFiles)
#include "tst_imagefiles.moc"
