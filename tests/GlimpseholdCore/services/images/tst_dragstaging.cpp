/*
 * Checks how copies are staged for dragging: each lands in a folder of its own, named by a UUID,
 * under one private root that purge removes. Before each test, init makes a fresh temporary folder
 * holding a source file and picks a root path that does not exist yet. The tests then look at the
 * disk itself, through entries and modeOf. A root that is a link or belongs to someone else must
 * make stage throw and purge do nothing.
 */
#include "models/GlimpseholdError.h"
#include "services/images/DragStaging.h"

#include "ImageFixtures.h"
#include "TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

using namespace glimpsehold;
using namespace glimpsehold::fixtures;

namespace {

// Hidden and system entries are included so that leftovers and dangling links show up too. A
// folder that does not exist gives an empty list as well.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// lstat looks at a link itself, not at its target. The mask keeps the permission bits only, and a
// failed call leaves the zeroed status, so a missing path gives 0 and cannot pass for 0700.
mode_t modeOf(const QString &path)
{
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 0777;
}

} // namespace

class tst_DragStaging : public QObject {
    Q_OBJECT
private slots:
    void init();

    void copiesCarryTheDisplayName_data();
    void copiesCarryTheDisplayName();
    void sameNameTwiceMakesTwoCopies();
    void rootIsPrivateToTheUser();
    void failedCopyLeavesNoFolder();

    void containment_data();
    void containment();

    void purgeRemovesEverythingWithoutFollowingLinks();
    void purgeOfAMissingRootDoesNothing();
    void rootCannotBeRedirectedThroughALink();
    void rootOfAnotherUserIsLeftAlone();

    void defaultRootIsNeverTheSharedTmp();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_root;
    QString m_original; // a library image named by its UUID
};

// Qt Test runs this before every test function and every data row. Replacing the pointer deletes
// the previous folder, so no row sees another's copies. The root is only named here, since
// creating it is part of what is tested.
void tst_DragStaging::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_root = m_folder->filePath(u"Glimpsehold Drag"_qs);
    m_original = writeFile(m_folder->filePath(u"0F7C2B8E-1D7A-4C1B-9C57-1B2A3C4D5E6F.png"_qs), "picture bytes");
}

// The extension comes from the original in lower case, or is png when it has none, so "Report.PNG"
// loses its typed ending and gains ".png". A name that is empty or holds a slash falls back to
// "Screenshot".
void tst_DragStaging::copiesCarryTheDisplayName_data()
{
    QTest::addColumn<QString>("originalName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("copyName");
    QTest::newRow("display name") << u"A.png"_qs << u"Capture 07"_qs << u"Capture 07.png"_qs;
    QTest::newRow("typed .png dropped") << u"A.png"_qs << u"Report.PNG"_qs << u"Report.png"_qs;
    QTest::newRow("refused name") << u"A.png"_qs << u"a/b"_qs << u"Screenshot.png"_qs;
    QTest::newRow("empty name") << u"A.png"_qs << QString() << u"Screenshot.png"_qs;
    QTest::newRow("extension in lower case") << u"B.JPG"_qs << u"Holiday"_qs << u"Holiday.jpg"_qs;
    QTest::newRow("no extension") << u"C"_qs << u"Plain"_qs << u"Plain.png"_qs;
}

void tst_DragStaging::copiesCarryTheDisplayName()
{
    QFETCH(QString, originalName);
    QFETCH(QString, name);
    QFETCH(QString, copyName);
    const QString original = writeFile(m_folder->filePath(originalName), "bytes of " + originalName.toUtf8());
    const QString copy = DragStaging(m_root).stage(original, name);

    const QFileInfo info(copy);
    QCOMPARE(info.fileName(), copyName);
    // Text that is no UUID parses to the null UUID, which prints differently, so equality proves
    // the folder's name is an upper-case UUID without braces.
    QCOMPARE(info.dir().dirName(), QUuid::fromString(info.dir().dirName()).toString(QUuid::WithoutBraces).toUpper());
    // The copy lies exactly two levels below the root: root, UUID folder, file.
    QCOMPARE(QFileInfo(info.path()).path(), m_root);
    QFile staged(copy);
    QVERIFY(staged.open(QIODevice::ReadOnly));
    QCOMPARE(staged.readAll(), "bytes of " + originalName.toUtf8());
    QVERIFY(QFile::exists(original)); // a copy, never a move
}

void tst_DragStaging::sameNameTwiceMakesTwoCopies()
{
    const DragStaging staging(m_root);
    const QString first = staging.stage(m_original, u"Capture 07"_qs);
    const QString second = staging.stage(m_original, u"Capture 07"_qs);
    QVERIFY(first != second);
    QVERIFY(QFile::exists(first) && QFile::exists(second));
    // Two folders in the root, not one with a renamed second file: both copies keep the display
    // name.
    QCOMPARE(entries(m_root).size(), 2);
}

void tst_DragStaging::rootIsPrivateToTheUser()
{
    const DragStaging staging(m_root);
    const QString copy = staging.stage(m_original, u"Shot"_qs);
    QCOMPARE(modeOf(m_root), mode_t(0700));
    QCOMPARE(modeOf(QFileInfo(copy).path()), mode_t(0700));

    // A root an older run left open to others is closed again.
    ::chmod(QFile::encodeName(m_root).constData(), 0755);
    (void)staging.stage(m_original, u"Shot"_qs);
    QCOMPARE(modeOf(m_root), mode_t(0700));
}

void tst_DragStaging::failedCopyLeavesNoFolder()
{
    const DragStaging staging(m_root);
    const QString missing = m_folder->filePath(u"gone.png"_qs);
    try {
        (void)staging.stage(missing, u"Capture 07"_qs);
        QFAIL("staged a file that does not exist");
    } catch (const GlimpseholdError &error) {
        QCOMPARE(error.kind(), GlimpseholdError::Kind::writeFailed);
        // The error names the copy that could not be written, not the source that is missing.
        QVERIFY(error.path().endsWith(u"/Capture 07.png"_qs));
        QVERIFY(!error.reason().isEmpty());
    }
    // The folder meant for the copy must be gone again. The root may remain, as long as it is
    // empty.
    QCOMPARE(entries(m_root), QStringList());
}

void tst_DragStaging::containment_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inside");
    // The test creates none of these paths, so the answer has to come from the path alone.
    const QString root = u"/run/user/1000/Glimpsehold Drag"_qs;
    QTest::newRow("staged copy") << root + u"/X/Capture 07.png"_qs << true;
    QTest::newRow("root itself") << root << false;
    QTest::newRow("root with a slash") << root + u"/"_qs << false;
    // A bare comparison of prefixes would accept this sibling, so the match has to end at a folder
    // boundary.
    QTest::newRow("sibling sharing the prefix") << root + u" Other/x.png"_qs << false;
    // Resolved, this is /run/user/1000/elsewhere.png, although the text starts with the root.
    QTest::newRow("dot-dot out of the root") << root + u"/X/../../elsewhere.png"_qs << false;
    QTest::newRow("dot-dot staying inside") << root + u"/X/../Y/a.png"_qs << true;
}

void tst_DragStaging::containment()
{
    QFETCH(QString, path);
    QFETCH(bool, inside);
    // The root is given with "/./" and a closing slash, so it needs the same tidying as the path
    // before the two are compared.
    QCOMPARE(DragStaging(u"/run/user/1000/./Glimpsehold Drag/"_qs).contains(path), inside);
}

void tst_DragStaging::purgeRemovesEverythingWithoutFollowingLinks()
{
    const DragStaging staging(m_root);
    const QString copy = staging.stage(m_original, u"Shot"_qs);
    // Links inside the root, to a file and to a folder outside it.
    const QString outside = m_folder->filePath(u"outside"_qs);
    QVERIFY(QDir().mkpath(outside + u"/deep"_qs));
    writeFile(outside + u"/deep/keep.txt"_qs, "keep");
    // One link sits inside a copy's folder and the other directly in the root, so both depths of
    // the removal meet one. Following this one would delete keep.txt.
    QVERIFY(QFile::link(outside, QFileInfo(copy).path() + u"/folder link"_qs));
    QVERIFY(QFile::link(m_original, m_root + u"/file link"_qs));

    staging.purge();
    QVERIFY(!QFileInfo::exists(m_root));
    QVERIFY(QFile::exists(outside + u"/deep/keep.txt"_qs));
    QVERIFY(QFile::exists(m_original));
}

void tst_DragStaging::purgeOfAMissingRootDoesNothing()
{
    DragStaging(m_root).purge();
    QVERIFY(!QFileInfo::exists(m_root));
    QVERIFY(QFile::exists(m_original));
}

void tst_DragStaging::rootCannotBeRedirectedThroughALink()
{
    const QString elsewhere = m_folder->filePath(u"someone else's"_qs);
    QVERIFY(QDir().mkpath(elsewhere));
    writeFile(elsewhere + u"/precious.txt"_qs, "precious");
    QVERIFY(QFile::link(elsewhere, m_root));

    const DragStaging staging(m_root);
    staging.purge();
    QCOMPARE(entries(elsewhere), QStringList{u"precious.txt"_qs});
    // The link stays as well: purge neither empties its target nor removes it.
    QVERIFY(QFileInfo(m_root).isSymLink());

    QVERIFY_THROWS_EXCEPTION(GlimpseholdError, (void)staging.stage(m_original, u"Shot"_qs));
    QCOMPARE(entries(elsewhere), QStringList{u"precious.txt"_qs});
}

void tst_DragStaging::rootOfAnotherUserIsLeftAlone()
{
    // Root could delete or write here whatever the permissions say, so only a check of the
    // folder's owner can hold the calls back.
    if (::geteuid() != 0)
        QSKIP("Giving a folder to another user needs root.");
    QVERIFY(QDir().mkpath(m_root));
    writeFile(m_root + u"/theirs.txt"_qs, "theirs");
    QVERIFY(::chown(QFile::encodeName(m_root).constData(), 65534, 65534) == 0);

    const DragStaging staging(m_root);
    staging.purge();
    QCOMPARE(entries(m_root), QStringList{u"theirs.txt"_qs});
    QVERIFY_THROWS_EXCEPTION(GlimpseholdError, (void)staging.stage(m_original, u"Shot"_qs));
    QCOMPARE(entries(m_root), QStringList{u"theirs.txt"_qs});
}

void tst_DragStaging::defaultRootIsNeverTheSharedTmp()
{
    // The variable belongs to the whole process, so its old value is put back at the end. A null
    // array means it was not set, unlike one set to an empty value, and it then stays unset.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", "/run/user/4242");
    QCOMPARE(DragStaging::defaultRoot(), u"/run/user/4242/Glimpsehold Drag"_qs);
    qunsetenv("XDG_RUNTIME_DIR");
    QCOMPARE(DragStaging::defaultRoot(),
             QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/Glimpsehold Drag"_qs);
    if (!saved.isNull())
        qputenv("XDG_RUNTIME_DIR", saved);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_DragStaging)
#include "tst_dragstaging.moc"
