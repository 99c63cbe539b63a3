// Every file the app rewrites of its own goes through one writer, and a full
// disk or a failing device must leave each of them whole, with a failure
// that says what happened. Tested on a real full file system where the test
// may mount one, and through the file-call seam everywhere.

#include "models/GlimpseholdError.h"
#include "persistence/ExportJournal.h"
#include "persistence/LibraryStore.h"
#include "persistence/TextIndexStore.h"
#include "platform/settings/SettingsUserDefaults.h"

#include "SmallFileSystem.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace glimpsehold;
using test::readFile;

namespace {

const QUuid recordID = QUuid::fromString(u"6A2B1C3D-0000-4000-8000-000000000001"_qs);
const QDateTime noon = QDateTime(QDate(2026, 3, 7), QTime(12, 0), Qt::UTC);

enum class Store { document, settings, journal, textIndex };

// The real calls, with writes or syncs failing as on a full disk.
class FullDiskCalls final : public FileCalls {
public:
    enum class Failing { nothing, write, sync };
    Failing failing = Failing::nothing;

    ssize_t write(int fd, const char *data, size_t size) override
    {
        return failing == Failing::write ? -ENOSPC : FileCalls::write(fd, data, size);
    }
    // Delayed allocation: every write lands in memory, and only the sync finds no room.
    int fdatasync(int fd) override { return failing == Failing::sync ? -ENOSPC : FileCalls::fdatasync(fd); }
    int fsync(int fd) override { return failing == Failing::sync ? -ENOSPC : FileCalls::fsync(fd); }
};

ScreenshotRecord record(const QString &name)
{
    ScreenshotRecord record;
    record.id = recordID;
    record.createdAt = noon;
    record.origin = ScreenshotOrigin::captured(CaptureMode::area);
    record.storedFilename = u"6A2B1C3D-0000-4000-8000-000000000001.png"_qs;
    record.pixelWidth = 4;
    record.pixelHeight = 3;
    record.name = name;
    return record;
}

// One store over `folder`: writes version `n` of its content, then tells
// whether it reported a failure and with which sentence.
class StoreUnderTest {
public:
    StoreUnderTest(Store store, const QString &folder, FileCalls &files) : m_store(store), m_folder(folder)
    {
        switch (m_store) {
        case Store::document:
            m_document.emplace(LibraryDirectory(folder), Clock::shared(), files);
            m_document->load();
            break;
        case Store::settings:
            m_settings.emplace(filePath(), files);
            break;
        case Store::journal:
            m_journal.emplace(folder, files);
            break;
        case Store::textIndex:
            m_index.emplace(LibraryDirectory(folder), files);
            break;
        }
    }

    [[nodiscard]] QString filePath() const
    {
        switch (m_store) {
        case Store::document: return m_folder + u"/library.json"_qs;
        case Store::settings: return m_folder + u"/settings.json"_qs;
        case Store::journal: return m_folder + u"/pending-exports.json"_qs;
        case Store::textIndex: return m_folder + u"/text-index.json"_qs;
        }
        return {};
    }

    /// The failure's message, empty when the write reported success.
    QString write(int n)
    {
        // Long enough to need more than the disk's last page.
        const QString text = u"Version %1 "_qs.arg(n) + QString(3000, u'x');
        try {
            switch (m_store) {
            case Store::document:
                m_document->save({record(text)});
                break;
            case Store::settings:
                m_settings->set(u"lastDestinationPath"_qs, text); // writing settings never reports
                m_settings->flush();
                break;
            case Store::journal:
                m_journal->save({{recordID, {recordID, u"/home/ann/"_qs + text, u"/home/ann"_qs, QString(64, u'a'),
                                             text, noon}}});
                break;
            case Store::textIndex:
                m_index->save({{recordID, {recordID, TextIndexEntry::State::done, text, 1, noon, QString(64, u'b'),
                                           1, 1, std::nullopt, noon}}});
                break;
            }
        } catch (const GlimpseholdError &error) {
            return error.message();
        }
        return {};
    }

private:
    Store m_store;
    QString m_folder;
    std::optional<LibraryStore> m_document;
    std::optional<SettingsUserDefaults> m_settings;
    std::optional<ExportJournal> m_journal;
    std::optional<TextIndexStore> m_index;
};

// The next write fails on the full disk: the file stays as `first`, and the
// failure says why (settings only log it).
void expectRefusedWrite(StoreUnderTest &under, bool reports, const QByteArray &first)
{
    if (!reports)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Settings not saved.*enough space"_qs));
    const QString failure = under.write(2);
    QCOMPARE(readFile(under.filePath()), first);
    if (reports)
        QVERIFY2(failure.endsWith(u"There isn’t enough space on the disk."_qs), qPrintable(failure));
}

// The files in `folder`, but for the lock every library has.
QStringList filesBeside(const QString &folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    files.removeOne(u"library.lock"_qs);
    return files;
}

void addStores()
{
    QTest::addColumn<Store>("store");
    QTest::addColumn<bool>("reports"); // settings writes never report; they log
    QTest::newRow("library document") << Store::document << true;
    QTest::newRow("settings") << Store::settings << false;
    QTest::newRow("export journal") << Store::journal << true;
    QTest::newRow("text index") << Store::textIndex << true;
}

} // namespace

class tst_FullDisk : public QObject {
    Q_OBJECT
private slots:
    void aFullFileSystemLeavesEveryFileWhole_data() { addStores(); }
    void aFullFileSystemLeavesEveryFileWhole();
    void failingWritesLeaveEveryFileWhole_data();
    void failingWritesLeaveEveryFileWhole();
};

// A real tmpfs, filled to the last byte after the first version was written.
void tst_FullDisk::aFullFileSystemLeavesEveryFileWhole()
{
    QFETCH(Store, store);
    QFETCH(bool, reports);
    const test::SmallFileSystem disk;
    if (!disk.isMounted())
        QSKIP("mounting a small file system needs root; the seam-based test covers the rest");

    StoreUnderTest under(store, disk.path(), FileCalls::system());
    QCOMPARE(under.write(1), QString());
    const QByteArray first = readFile(under.filePath());
    QVERIFY(first.contains("Version 1"));

    QVERIFY(disk.fill());
    expectRefusedWrite(under, reports, first);
    // Nothing but the file itself and the filler is left behind.
    QCOMPARE(filesBeside(disk.path()).size(), 2);
}

void tst_FullDisk::failingWritesLeaveEveryFileWhole_data()
{
    QTest::addColumn<Store>("store");
    QTest::addColumn<bool>("reports");
    QTest::addColumn<FullDiskCalls::Failing>("failing");
    for (const auto &[name, failing] : {std::pair{"write", FullDiskCalls::Failing::write},
                                        std::pair{"sync", FullDiskCalls::Failing::sync}}) {
        QTest::addRow("library document, %s fails", name) << Store::document << true << failing;
        QTest::addRow("settings, %s fails", name) << Store::settings << false << failing;
        QTest::addRow("export journal, %s fails", name) << Store::journal << true << failing;
        QTest::addRow("text index, %s fails", name) << Store::textIndex << true << failing;
    }
}

void tst_FullDisk::failingWritesLeaveEveryFileWhole()
{
    QFETCH(Store, store);
    QFETCH(bool, reports);
    QFETCH(FullDiskCalls::Failing, failing);
    QTemporaryDir folder;
    FullDiskCalls files;
    StoreUnderTest under(store, folder.path(), files);
    QCOMPARE(under.write(1), QString());
    const QByteArray first = readFile(under.filePath());

    files.failing = failing;
    expectRefusedWrite(under, reports, first);
    QCOMPARE(filesBeside(folder.path()).size(), 1);

    // The next write that succeeds brings the file up to date.
    files.failing = FullDiskCalls::Failing::nothing;
    QCOMPARE(under.write(3), QString());
    QVERIFY(readFile(under.filePath()).contains("Version 3"));
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_FullDisk)
#include "tst_fulldisk.moc"
