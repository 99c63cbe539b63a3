/*
 * Checks where the home Trash lies for a given environment, and whether a path lies inside a trash
 * folder. Environment, home Trash and user id are all handed in and the paths are made up, so the
 * answers do not hang on the machine.
 */
#include "platform/files/TrashLocations.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

class tst_TrashLocations : public QObject {
    Q_OBJECT
private slots:
    void homeTrashFollowsTheDataFolder_data();
    void homeTrashFollowsTheDataFolder();
    void pathsInsideATrash_data();
    void pathsInsideATrash();
};

void tst_TrashLocations::homeTrashFollowsTheDataFolder_data()
{
    QTest::addColumn<QString>("dataHome"); // empty: unset
    QTest::addColumn<QString>("trash");
    QTest::newRow("unset") << QString() << u"/home/ann/.local/share/Trash"_qs;
    // The slash at the end must not be doubled in the result.
    QTest::newRow("absolute") << u"/data/ann/"_qs << u"/data/ann/Trash"_qs;
    QTest::newRow("relative is ignored") << u"share"_qs << u"/home/ann/.local/share/Trash"_qs;
}

void tst_TrashLocations::homeTrashFollowsTheDataFolder()
{
    QFETCH(QString, dataHome);
    QFETCH(QString, trash);
    QProcessEnvironment environment;
    environment.insert(u"HOME"_qs, u"/home/ann"_qs);
    // Left out altogether when the row is empty, so that row checks a missing variable and not an
    // empty one.
    if (!dataHome.isEmpty())
        environment.insert(u"XDG_DATA_HOME"_qs, dataHome);
    QCOMPARE(TrashLocations::homeTrash(environment), trash);
}

void tst_TrashLocations::pathsInsideATrash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inTrash");
    QTest::newRow("home trash") << u"/home/ann/.local/share/Trash/files/Report.png"_qs << true;
    // As written this path does not start with the home Trash; it does once Pictures/.. is
    // resolved.
    QTest::newRow("home trash, uncleaned") << u"/home/ann/Pictures/../.local/share/Trash/files/R.png"_qs << true;
    // 1000 is the user id passed to isInTrash below.
    QTest::newRow("volume trash of this user") << u"/media/ann/USB/.Trash-1000/files/Report.png"_qs << true;
    QTest::newRow("shared volume trash") << u"/media/ann/USB/.Trash/1000/files/Report.png"_qs << true;
    QTest::newRow("plain folder") << u"/home/ann/Pictures/Report.png"_qs << false;
    // Starts with the same letters as the home Trash, so a match has to end at a slash.
    QTest::newRow("trash-like name") << u"/home/ann/.local/share/Trashcan/Report.png"_qs << false;
    QTest::newRow("folder named Trash") << u"/home/ann/Trash/Report.png"_qs << false;
}

void tst_TrashLocations::pathsInsideATrash()
{
    QFETCH(QString, path);
    QFETCH(bool, inTrash);
    QCOMPARE(TrashLocations::isInTrash(path, u"/home/ann/.local/share/Trash"_qs, 1000), inTrash);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_TrashLocations)
#include "tst_trashlocations.moc"
