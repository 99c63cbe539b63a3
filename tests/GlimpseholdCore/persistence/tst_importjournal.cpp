#include "persistence/ImportJournal.h"

#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;

namespace {

ScreenshotRecord imported(int n, const QString &name)
{
    ScreenshotRecord record;
    record.id = QUuid::fromString(u"6A2B1C3D-0000-4000-8000-%1"_qs.arg(n, 12, 10, QChar(u'0')));
    record.createdAt = QDateTime(QDate(2026, 3, 7), QTime(9, n), Qt::UTC);
    record.origin = ScreenshotOrigin::imported(u"/home/ann/Downloads/"_qs + name + u".png"_qs);
    record.storedFilename = record.id.toString(QUuid::WithoutBraces).toUpper() + u".png"_qs;
    record.pixelWidth = 4;
    record.pixelHeight = 3;
    record.name = name;
    return record;
}

} // namespace

class tst_ImportJournal : public QObject {
    Q_OBJECT
private slots:
    void keepsEachRecordByItsImage();
    void aRecordCutShortSpoilsOnlyItself();
};

void tst_ImportJournal::keepsEachRecordByItsImage()
{
    QTemporaryDir dir;
    const ImportJournal journal(dir.path());
    QVERIFY(journal.load().isEmpty());
    const ScreenshotRecord first = imported(1, u"Holiday\tphoto"_qs);
    const ScreenshotRecord second = imported(2, u"Invoice"_qs);
    QCOMPARE(journal.append(first), 0);
    QCOMPARE(journal.append(second), 0);
    QCOMPARE(QFile(journal.filePath()).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                           | QFile::WriteUser),
             QFile::Permissions());

    const QHash<QString, ScreenshotRecord> loaded = journal.load();
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(loaded.value(first.storedFilename), first);
    QCOMPARE(loaded.value(second.storedFilename), second);
    journal.remove();
    QVERIFY(!QFile::exists(journal.filePath()));
    QVERIFY(journal.load().isEmpty());
}

// A crash in the middle of a write leaves part of a record; the next import
// appends after it.
void tst_ImportJournal::aRecordCutShortSpoilsOnlyItself()
{
    QTemporaryDir dir;
    const ImportJournal journal(dir.path());
    const ScreenshotRecord before = imported(1, u"Before"_qs);
    const ScreenshotRecord after = imported(2, u"After"_qs);
    QCOMPARE(journal.append(before), 0);
    {
        QFile file(journal.filePath());
        QVERIFY(file.open(QIODevice::Append));
        file.write("\x1e{\n  \"createdAt\": \"2026-03-07T09:0");
    }
    QCOMPARE(journal.append(after), 0);

    const QHash<QString, ScreenshotRecord> loaded = journal.load();
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(loaded.value(before.storedFilename).name, u"Before"_qs);
    QCOMPARE(loaded.value(after.storedFilename).name, u"After"_qs);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_ImportJournal)
#include "tst_importjournal.moc"
