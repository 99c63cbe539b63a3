/*
 * Checks the names given to temporary files: a dot, a prefix, an upper-case UUID and ".tmp". One
 * test makes names and matches them against their own and a foreign prefix; a table then varies
 * one part of the shape at a time. Matching must be strict, because it separates these files from
 * a user's own hidden files and from those made under another prefix.
 */
#include "platform/files/TemporaryNames.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

class tst_TemporaryNames : public QObject {
    Q_OBJECT
private slots:
    void madeNamesMatchTheirPrefixOnly();
    void onlyOurShapeMatches_data();
    void onlyOurShapeMatches();
};

void tst_TemporaryNames::madeNamesMatchTheirPrefixOnly()
{
    const QUuid id = QUuid::fromString(u"6a2b1c3d-0000-4000-8000-00000000000f"_qs);
    // The id was given in lower case, and QUuid's default text form is lower case in braces; the
    // name needs upper case and no braces.
    QCOMPARE(TemporaryNames::make(u"library.json-", id), u".library.json-6A2B1C3D-0000-4000-8000-00000000000F.tmp"_qs);
    QCOMPARE(TemporaryNames::make({}, id), u".6A2B1C3D-0000-4000-8000-00000000000F.tmp"_qs);
    for (const QStringView prefix : {u"", u"glimpsehold-", u"library.json-"}) {
        // No id is passed here, so the match is also tried on names whose id make chose itself.
        const QString made = TemporaryNames::make(prefix);
        QVERIFY2(TemporaryNames::matches(made, prefix), qPrintable(made));
        QVERIFY2(!TemporaryNames::matches(made, u"other-"), qPrintable(made));
    }
}

void tst_TemporaryNames::onlyOurShapeMatches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("matches");
    const QString id = u"6A2B1C3D-0000-4000-8000-00000000000F"_qs;
    QTest::newRow("ours") << u".glimpsehold-"_qs + id + u".tmp"_qs << u"glimpsehold-"_qs << true;
    QTest::newRow("not hidden") << u"glimpsehold-"_qs + id + u".tmp"_qs << u"glimpsehold-"_qs << false;
    // The match is case-sensitive: the same id in lower case is not accepted.
    QTest::newRow("lower-case id") << u".glimpsehold-"_qs + id.toLower() + u".tmp"_qs << u"glimpsehold-"_qs << false;
    QTest::newRow("another file's") << u".library.json-"_qs + id + u".tmp"_qs << u"text-index.json-"_qs << false;
    // The name must end at ".tmp"; finding the shape at its start is not enough.
    QTest::newRow("something after") << u".library.json-"_qs + id + u".tmp.png"_qs << u"library.json-"_qs << false;
    // With an empty prefix the UUID is what tells the names apart, so an ordinary hidden .tmp file
    // does not match.
    QTest::newRow("a user's hidden file") << u".notes.tmp"_qs << QString() << false;
    QTest::newRow("an image's") << u"."_qs + id + u".tmp"_qs << QString() << true;
    // An empty prefix means no prefix, not any prefix: "glimpsehold-" before the id makes the
    // match fail.
    QTest::newRow("prefixed, asked for none") << u".glimpsehold-"_qs + id + u".tmp"_qs << QString() << false;
}

void tst_TemporaryNames::onlyOurShapeMatches()
{
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    QFETCH(bool, matches);
    QCOMPARE(TemporaryNames::matches(name, prefix), matches);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_TemporaryNames)
#include "tst_temporarynames.moc"
