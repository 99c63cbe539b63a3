/*
 * Checks that file names are kept as raw bytes: whatever decoded() or fromUrl() makes of them,
 * encoded() must give back exactly, even where they are not UTF-8. The text from displayed() is
 * for reading only, since different bad bytes all show as U+FFFD.
 */
#include "platform/FileNames.h"

#include "TestMain.h"

#include <QFile>
#include <QTest>

using namespace glimpsehold;

class tst_FileNameBytes : public QObject {
    Q_OBJECT
private slots:
    void bytesSurviveTheWayThroughAPath_data();
    void bytesSurviveTheWayThroughAPath();
    void urlsKeepTheirBytes();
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
    // The first two bytes of a three-byte sequence: each gets its own U+FFFD, not one for both.
    QTest::newRow("cut sequence") << QByteArray("a\xe2\x82") << u"a\uFFFD\uFFFD"_qs;
    // A lax decoder would read these two bytes as "/" and so invent a path separator.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << u"\uFFFD\uFFFD"_qs;
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xb2\x80") << u"\uFFFD\uFFFD\uFFFD"_qs;
}

void tst_FileNameBytes::bytesSurviveTheWayThroughAPath()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString path = FileNames::decoded(bytes);
    QCOMPARE(FileNames::encoded(path), bytes);
    QCOMPARE(FileNames::displayed(path), shown);
    // Only valid UTF-8 survives this round trip unchanged, so the rows with bad bytes skip the
    // comparison with Qt.
    if (QString::fromUtf8(bytes).toUtf8() == bytes)
        QCOMPARE(path, QFile::decodeName(bytes));
}

void tst_FileNameBytes::urlsKeepTheirBytes()
{
    // %E9 and %FF are not UTF-8 here, so going through the URL's decoded text would lose them.
    const QUrl url(u"file:///tmp/Caf%E9%20%FF.png"_qs);
    QCOMPARE(FileNames::encoded(FileNames::fromUrl(url)), QByteArray("/tmp/Caf\xe9 \xff.png"));
    QCOMPARE(FileNames::fromUrl(QUrl::fromLocalFile(u"/tmp/Café.png"_qs)), u"/tmp/Café.png"_qs);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_FileNameBytes)
#include "tst_filenamebytes.moc"
