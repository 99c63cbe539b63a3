/*
 * Runs the project's Python layer check as a separate process and compares its exit code and
 * output with what is expected. It is run over the project itself, over a small sound tree, and
 * over that tree with one offending addition per rule. The last run happens once, in initTestCase,
 * and its result is shared by the tests that look for each complaint and for their total.
 */
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

namespace {

// The macro has to expand to a string literal, since it is joined to the rest at compile time. The
// source folder is two levels above the test data.
const QString sourceFolder = QStringLiteral(GLIMPSEHOLD_TEST_DATA "/../..");

using Files = QList<std::pair<QString, QString>>; // path, content

// The exit code stays -1 unless the check ran to a normal end, so it matches neither 0, which
// means no problems, nor 1, which means some were found.
struct Check {
    int exitCode = -1;
    QString said;
};

// Runs the layer check over `folder`, or over the project when it is empty.
Check runCheck(const QString &folder = {})
{
    QProcess check;
    QStringList arguments{sourceFolder + u"/scripts/check-layers"_qs};
    if (!folder.isEmpty())
        arguments << folder;
    check.start(u"python3"_qs, arguments);
    // False when python3 could not be started as well as after 60 seconds; errorString() tells
    // which, and goes where the check's own output would be.
    if (!check.waitForFinished(60000))
        return {-1, u"the check did not run: "_qs + check.errorString()};
    // After a crash the process has no meaningful exit code, so -1 takes its place. Both output
    // channels are joined, so a Python traceback also shows up in a failing test's message.
    return {check.exitStatus() == QProcess::NormalExit ? check.exitCode() : -1,
            QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError())};
}

// A small tree that keeps every rule.
const Files soundTree{
    {u"GlimpseholdCore/models/Record.h"_qs, u""_qs},
    {u"GlimpseholdCore/platform/x11/X11List.h"_qs,
     u"#include \"models/Record.h\"\n#include \"platform/files/Facts.h\"\n#include <xcb/xcb.h>\n"_qs},
    {u"GlimpseholdCore/platform/time/Clock.h"_qs, u"#include \"models/Record.h\"\n"_qs},
    {u"GlimpseholdCore/platform/files/Facts.h"_qs, u"#include \"models/Record.h\"\n#include \"platform/time/Clock.h\"\n"_qs},
    {u"GlimpseholdCore/persistence/Store.h"_qs, u"#include \"platform/files/Facts.h\"\n"_qs},
    {u"GlimpseholdCore/services/library/Model.h"_qs,
     u"#include \"persistence/Store.h\"\n#include \"services/images/Writer.h\"\n"_qs},
    {u"GlimpseholdCore/services/images/Writer.h"_qs, u""_qs},
    {u"GlimpseholdCore/services/capture/Candidates.h"_qs, u"#include \"platform/files/Facts.h\"\n"_qs},
    {u"Glimpsehold/looks/Style.h"_qs, u"#include \"models/Record.h\"\n"_qs},
    {u"Glimpsehold/shared/Place.h"_qs, u"#include \"looks/Style.h\"\n"_qs},
    {u"Glimpsehold/library/Window.cpp"_qs,
     u"#include \"library/Window.h\"\n#include \"Panel.h\"\n#include \"shared/Place.h\"\n"
     "#include \"services/library/Model.h\"\n"_qs},
    {u"Glimpsehold/library/Window.h"_qs, u""_qs},
    {u"Glimpsehold/library/Panel.h"_qs, u""_qs},
    {u"Glimpsehold/shell/App.h"_qs, u""_qs},
    {u"Glimpsehold/shell/App.cpp"_qs, u"#include \"library/Window.h\"\n#include \"shared/Place.h\"\n"_qs},
    {u"Glimpsehold/main.cpp"_qs, u"#include \"shell/App.h\"\n"_qs},
};

// Files that each break one rule, and what the check says of them. They go
// into one tree together, so one run of the check answers for all of them.
struct BrokenRule {
    // A plain C string because QTest::newRow takes one as the row's name.
    const char *name;
    // Must not repeat a path of soundTree or of another entry, as the later file would overwrite
    // the earlier one.
    Files added;
    // Looked for as part of the output, with the path and, where the check gives one, the line of
    // the offending include.
    QString complaint;
};
// Each entry must cause exactly one problem, because nothingElseIsNamed compares the total with
// the length of this list. Line numbers count within the file's content: Bar.cpp fails at 2
// because a comment comes first, and the overlay is traced to X11List.h:3 because xcb is the third
// include there. Reordering includes in soundTree can therefore break a complaint here.
const QList<BrokenRule> brokenRules{
    {"feature includes another feature",
     {{u"Glimpsehold/notices/View.cpp"_qs, u"#include \"library/Window.h\"\n"_qs}},
     u"Glimpsehold/notices/View.cpp:1: may not include library/Window.h"_qs},
    {"feature includes start-up",
     {{u"Glimpsehold/library/Bar.cpp"_qs, u"// the menus\n#include \"shell/App.h\"\n"_qs}},
     u"Glimpsehold/library/Bar.cpp:2: may not include shell/App.h"_qs},
    {"shared includes a feature",
     {{u"Glimpsehold/shared/Menus.cpp"_qs, u"#include \"library/Window.h\"\n"_qs}},
     u"Glimpsehold/shared/Menus.cpp:1: may not include library/Window.h"_qs},
    {"core includes the application",
     {{u"GlimpseholdCore/services/library/Model.cpp"_qs, u"#include \"shared/Place.h\"\n"_qs}},
     u"GlimpseholdCore/services/library/Model.cpp:1: may not include shared/Place.h"_qs},
    {"persistence includes a service",
     {{u"GlimpseholdCore/persistence/Prefs.cpp"_qs, u"#include \"services/images/Writer.h\"\n"_qs}},
     u"GlimpseholdCore/persistence/Prefs.cpp:1: may not include services/images/Writer.h"_qs},
    {"service includes one it does not name",
     {{u"GlimpseholdCore/services/images/Thumbs.cpp"_qs, u"#include \"services/library/Model.h\"\n"_qs}},
     u"GlimpseholdCore/services/images/Thumbs.cpp:1: may not include services/library/Model.h"_qs},
    {"models include platform",
     {{u"GlimpseholdCore/models/Theme.h"_qs, u"#include \"platform/files/Facts.h\"\n"_qs}},
     u"GlimpseholdCore/models/Theme.h:1: may not include platform/files/Facts.h"_qs},
    {"time includes files",
     {{u"GlimpseholdCore/platform/time/Timer.cpp"_qs, u"#include \"platform/files/Facts.h\"\n"_qs}},
     u"GlimpseholdCore/platform/time/Timer.cpp:1: may not include platform/files/Facts.h"_qs},
    {"platform file outside the folders of its facilities",
     {{u"GlimpseholdCore/platform/Loose.h"_qs, u""_qs}},
     u"GlimpseholdCore/platform/Loose.h: put it in the platform folder of its facility"_qs},
    {"X11 file outside x11",
     {{u"GlimpseholdCore/platform/desktop/X11Menu.h"_qs, u""_qs}},
     u"GlimpseholdCore/platform/desktop/X11Menu.h: X11 code lives in GlimpseholdCore/platform/x11/"_qs},
    {"xcb included in platform outside x11",
     {{u"GlimpseholdCore/platform/files/Watcher.cpp"_qs, u"#include <xcb/xcb.h>\n"_qs}},
     u"GlimpseholdCore/platform/files/Watcher.cpp: reaches xcb (GlimpseholdCore/platform/files/Watcher.cpp:1)"_qs},
    {"xcb through a header of platform",
     {{u"Glimpsehold/capture/Overlay.cpp"_qs, u"#include \"platform/x11/X11List.h\"\n"_qs}},
     u"Glimpsehold/capture/Overlay.cpp: reaches xcb (GlimpseholdCore/platform/x11/X11List.h:3)"_qs},
    {"xcb included outside platform",
     {{u"Glimpsehold/tray/Panel.cpp"_qs, u"#include <xcb/xcb.h>\n"_qs}},
     u"Glimpsehold/tray/Panel.cpp: reaches xcb (Glimpsehold/tray/Panel.cpp:1)"_qs},
    {"folder without a rule",
     {{u"Glimpsehold/extras/Thing.cpp"_qs, u""_qs}},
     u"Glimpsehold/extras/Thing.cpp: no rule says what this folder may include"_qs},
};

// Runs the check over a tree of `files` made for the purpose.
Check checkTree(const Files &files)
{
    // Removed with all its files when the function returns, by which time runCheck has waited for
    // the process to end.
    QTemporaryDir tree;
    for (const auto &[path, content] : files) {
        QFile file(tree.filePath(path));
        // Opening a file does not create its folder, so the folder is made first:
        // "Glimpsehold/looks" for "Glimpsehold/looks/Style.h". Empty content writes zero bytes and
        // passes, leaving an empty file. Each file is closed at the end of its turn, so everything
        // is on disk before the check starts.
        if (!QDir(tree.path()).mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly)
            || file.write(content.toUtf8()) != content.toUtf8().size())
            return {-1, u"could not write "_qs + path};
    }
    return runCheck(tree.path());
}

} // namespace

class tst_Layers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void projectKeepsTheLayers();
    void soundTreePasses();
    void brokenRuleIsNamed_data();
    void brokenRuleIsNamed();
    void nothingElseIsNamed();

private:
    // Result of the one run over the tree with all the broken rules; set in initTestCase and read
    // by the tests after it.
    Check m_broken;
};

void tst_Layers::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the remaining tests, so a missing interpreter
    // is reported once and not by every row.
    QVERIFY2(!QStandardPaths::findExecutable(u"python3"_qs).isEmpty(),
             "python3 is missing: scripts/setup installs it");
    Files files = soundTree;
    for (const BrokenRule &rule : brokenRules)
        files += rule.added;
    m_broken = checkTree(files);
}

void tst_Layers::projectKeepsTheLayers()
{
    const Check check = runCheck();
    QVERIFY2(check.exitCode == 0, qPrintable(check.said));
}

// Also gives the broken tree its meaning: as the sound part passes alone, the complaints there
// come from the added files.
void tst_Layers::soundTreePasses()
{
    const Check check = checkTree(soundTree);
    QVERIFY2(check.exitCode == 0, qPrintable(check.said));
}

void tst_Layers::brokenRuleIsNamed_data()
{
    QTest::addColumn<QString>("complaint");
    // One row per rule, so a missing complaint fails under that rule's own name. The rows read the
    // stored output and start no process.
    for (const BrokenRule &rule : brokenRules)
        QTest::newRow(rule.name) << rule.complaint;
}

void tst_Layers::brokenRuleIsNamed()
{
    QFETCH(QString, complaint);
    // Exactly 1, so that a check that did not finish (-1) is told apart from one that found
    // problems.
    QCOMPARE(m_broken.exitCode, 1);
    QVERIFY2(m_broken.said.contains(complaint), qPrintable(m_broken.said));
}

void tst_Layers::nothingElseIsNamed()
{
    // With 14 entries this looks for "14 problem(s)" at the start of a line; without the newline,
    // "114 problem(s)" would match too. A second complaint about any added file, or one about the
    // sound part, raises the total and fails here.
    QVERIFY2(m_broken.said.contains(u"\n%1 problem(s)"_qs.arg(brokenRules.size())), qPrintable(m_broken.said));
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_Layers)
#include "tst_layers.moc"
