/*
 * Feeds library documents as raw bytes to the migrator and checks that each one decodes to the
 * current form or fails with the right kind of error. Seed files from the test data folder go
 * through checkedDecode, which returns its answer as a value, while documents written out here go
 * through decode, which throws. Qt Test pairs a function ending in _data with the test of the same
 * name and runs that test once per row.
 */
#include "persistence/LibraryMigrator.h"

#include "TestMain.h"

#include <QDir>
#include <QTest>

using namespace glimpsehold;
using Result = LibraryMigrator::DecodeResult;

namespace {

// Turns the throw into a value: the error of a refused document, or nullopt for one that decodes.
// Other exception types pass through.
std::optional<LibraryMigrationError> migrationFailure(const QByteArray &bytes)
{
    try {
        (void)LibraryMigrator::decode(bytes);
    } catch (const LibraryMigrationError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class tst_LibraryMigrator : public QObject {
    Q_OBJECT
private slots:
    void seedCorpus_data();
    void seedCorpus();
    void probesTheVersionBeforeTheRecords_data();
    void probesTheVersionBeforeTheRecords();
    void readsEveryVersionAsTheCurrentOne();
};

// The fuzzer's seeds, each named for the answer it must get; the fuzzer runs
// the same checked entry point over mutations of them.
void tst_LibraryMigrator::seedCorpus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Result>("expected");
    const QDir corpus(QStringLiteral(GLIMPSEHOLD_TEST_DATA "/library-documents"));
    const QStringList names = corpus.entryList({u"*.json"_qs}, QDir::Files, QDir::Name);
    // QDir lists a missing folder as empty, so without this floor a wrong path would give no rows
    // and check nothing.
    QVERIFY(names.size() >= 8);
    const QList<std::pair<QString, Result>> prefixes = {{u"decoded-"_qs, Result::decoded},
                                                        {u"newer-"_qs, Result::newerThanSupported},
                                                        {u"unreadable-"_qs, Result::unreadable}};
    for (const QString &name : names) {
        // A seed's name must start with one of the three prefixes, so one added without a stated
        // answer fails here.
        const auto prefix = std::find_if(prefixes.begin(), prefixes.end(),
                                         [&](const auto &entry) { return name.startsWith(entry.first); });
        QVERIFY2(prefix != prefixes.end(), qPrintable(name));
        QTest::newRow(qPrintable(name)) << corpus.filePath(name) << prefix->second;
    }
}

void tst_LibraryMigrator::seedCorpus()
{
    QFETCH(QString, path);
    QFETCH(Result, expected);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(LibraryMigrator::checkedDecode(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                            std::size_t(bytes.size())),
             expected);
}

void tst_LibraryMigrator::probesTheVersionBeforeTheRecords_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("isNewer");
    QTest::addColumn<qint64>("version");
    // a newer document is recognised whatever its records hold
    QTest::newRow("4 with foreign records") << QByteArray(R"({"records": 5, "schemaVersion": 4})") << true << qint64(4);
    // This is 2^63 - 1, which a double cannot hold; the exact comparison below shows that the
    // version is read as an integer. One more, in the row "too large", no longer fits and makes
    // the document unreadable, not newer.
    QTest::newRow("largest") << QByteArray(R"({"schemaVersion": 9223372036854775807})") << true
                             << std::numeric_limits<qint64>::max();
    QTest::newRow("exponent") << QByteArray(R"({"schemaVersion": 1e3})") << true << qint64(1000);
    // but it must still be a JSON object with a whole version
    QTest::newRow("too large") << QByteArray(R"({"schemaVersion": 9223372036854775808})") << false << qint64(0);
    QTest::newRow("broken after the version") << QByteArray(R"({"schemaVersion": 4, )") << false << qint64(0);
    QTest::newRow("null version") << QByteArray(R"({"schemaVersion": null, "records": []})") << false << qint64(0);
    // Fits a qint64 but lies below the versions that exist, so it counts as unreadable.
    QTest::newRow("smallest") << QByteArray(R"({"schemaVersion": -9223372036854775808, "records": []})") << false << qint64(0);
    QTest::newRow("records not an array") << QByteArray(R"({"schemaVersion": 3, "records": {}})") << false << qint64(0);
    QTest::newRow("a record not an object") << QByteArray(R"({"schemaVersion": 3, "records": [null]})") << false << qint64(0);
}

void tst_LibraryMigrator::probesTheVersionBeforeTheRecords()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, isNewer);
    QFETCH(qint64, version);
    const std::optional<LibraryMigrationError> failure = migrationFailure(document);
    // Must come before the error is used: dereferencing an empty optional is undefined.
    QVERIFY(failure);
    QCOMPARE(failure->kind(), isNewer ? LibraryMigrationError::Kind::newerThanSupported
                                      : LibraryMigrationError::Kind::unreadable);
    // The other rows carry 0 merely to fill the column.
    if (isNewer)
        QCOMPARE(failure->version(), version);
}

void tst_LibraryMigrator::readsEveryVersionAsTheCurrentOne()
{
    // "3.0" is still a whole number, so it is accepted as 3. The records stand before the version
    // here, so member order must not matter.
    for (const char *version : {"1", "2", "3", "3.0"}) {
        const LibraryDocument document =
            LibraryMigrator::decode(QByteArray(R"({"records": [], "schemaVersion": )") + version + "}");
        // The outer parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(document, (LibraryDocument{3, {}}));
    }
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_LibraryMigrator)
#include "tst_librarymigrator.moc"
