/*
 * Looks up desktop entries from window hints against a fixture folder instead of the machine's own
 * applications. Environment variables are set during static initialisation, then a table feeds
 * hints to DesktopEntries::find and compares the id found, and a last test reads the entry's name
 * in two languages. The hints stand in the order application id, WM_CLASS instance, WM_CLASS
 * class, program, and the rows show which one wins when several are given.
 */
#include "platform/desktop/DesktopEntries.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

namespace {

// GIO reads the data folders once, at its first look-up: point them at the
// fixture entries before anything runs. GIO also skips an entry whose program
// is not on the PATH, so the fixture programs join it.
const bool fixtureFolders = [] {
    qputenv("XDG_DATA_DIRS", GLIMPSEHOLD_TEST_DATA "/desktop-entries");
    qputenv("PATH", GLIMPSEHOLD_TEST_DATA "/desktop-entries/bin:" + qgetenv("PATH"));
    // Keeps entries installed for the current user out of the look-up, since this folder would
    // otherwise default to one in the home.
    qputenv("XDG_DATA_HOME", GLIMPSEHOLD_TEST_DATA "/desktop-entries/no-user-entries");
    // A fixed start language keeps the expected names independent of the machine's locale.
    qputenv("LANGUAGE", "en");
    return true;
}();

} // namespace

class tst_DesktopEntries : public QObject {
    Q_OBJECT
private slots:
    void find_data();
    void find();
    void nameInTheUsersLanguage();
};

void tst_DesktopEntries::find_data()
{
    QTest::addColumn<DesktopEntryHints>("hints");
    QTest::addColumn<QString>("id"); // empty: none found
    const DesktopEntry notes{u"org.example.Notes.desktop"_qs, u"Notes"_qs};
    // the application id a toolkit publishes
    QTest::newRow("GTK application id") << DesktopEntryHints{u"org.example.Notes"_qs, {}, {}, {}} << notes.id;
    QTest::newRow("KDE desktop file") << DesktopEntryHints{u"org.example.Notes.desktop"_qs, {}, {}, {}} << notes.id;
    // An id that matches nothing does not end the search: org.example.Gone is unknown, so the
    // class FixtureViewer decides.
    QTest::newRow("unknown id falls through")
        << DesktopEntryHints{u"org.example.Gone"_qs, {}, u"FixtureViewer"_qs, {}} << u"fixture-viewer.desktop"_qs;
    // WM_CLASS
    QTest::newRow("StartupWMClass by class")
        << DesktopEntryHints{{}, u"viewer"_qs, u"FixtureViewer"_qs, {}} << u"fixture-viewer.desktop"_qs;
    QTest::newRow("StartupWMClass by instance")
        << DesktopEntryHints{{}, u"FixtureViewer"_qs, u"Other"_qs, {}} << u"fixture-viewer.desktop"_qs;
    // The class Scratchpad finds scratchpad.desktop, so a difference in letter case does not
    // prevent the match.
    QTest::newRow("desktop-file id by class") << DesktopEntryHints{{}, u"scratch"_qs, u"Scratchpad"_qs, {}}
                                              << u"scratchpad.desktop"_qs;
    // Notes equals the part after the last dot in org.example.Notes, once the .desktop suffix is
    // left off.
    QTest::newRow("last part of a reverse-DNS id") << DesktopEntryHints{{}, u"notes"_qs, u"Notes"_qs, {}} << notes.id;
    // The two hints point to different entries on purpose: notes-app alone would give the Notes
    // entry, as the next row shows.
    QTest::newRow("WM_CLASS beats the program")
        << DesktopEntryHints{{}, {}, u"Scratchpad"_qs, u"notes-app"_qs} << u"scratchpad.desktop"_qs;
    // the program
    QTest::newRow("program by file name") << DesktopEntryHints{{}, {}, {}, u"notes-app"_qs} << notes.id;
    QTest::newRow("program named in Exec only") << DesktopEntryHints{{}, {}, {}, u"scratch"_qs}
                                                << u"scratchpad.desktop"_qs;
    // The entry's display name is "Fixture Viewer", but a program called fixture must not match
    // through that word.
    QTest::newRow("a word of the name is not the program") << DesktopEntryHints{{}, {}, {}, u"fixture"_qs}
                                                           << QString();
    // nothing, or nothing safe
    QTest::newRow("hidden entry") << DesktopEntryHints{u"retired"_qs, {}, u"retired"_qs, u"retired"_qs} << QString();
    // Both hints contain path parts that lead to scratchpad.desktop, an entry that exists, so a
    // look-up that joined them to a folder would find it.
    QTest::newRow("a path is no id")
        << DesktopEntryHints{u"../applications/scratchpad"_qs, {}, u"../scratchpad"_qs, {}} << QString();
    QTest::newRow("unknown everything") << DesktopEntryHints{u"x"_qs, u"y"_qs, u"z"_qs, u"w"_qs} << QString();
    QTest::newRow("no hints") << DesktopEntryHints{} << QString();
}

void tst_DesktopEntries::find()
{
    QFETCH(DesktopEntryHints, hints);
    QFETCH(QString, id);
    const auto found = DesktopEntries::find(hints);
    // A missing entry becomes an empty string, which lets one id column describe both outcomes.
    QCOMPARE(found ? found->id : QString(), id);
}

void tst_DesktopEntries::nameInTheUsersLanguage()
{
    QCOMPARE(DesktopEntries::find({{}, {}, u"FixtureViewer"_qs, {}}),
             (DesktopEntry{u"fixture-viewer.desktop"_qs, u"Fixture Viewer"_qs}));
    qputenv("LANGUAGE", "de");
    // Restores English even when the comparison below fails and returns early; the variable
    // belongs to the process and would leak into later look-ups.
    const auto restore = qScopeGuard([] { qputenv("LANGUAGE", "en"); });
    // The same hints now give the German name while the id stays the same, so a name must not be
    // kept from the first look-up.
    QCOMPARE(DesktopEntries::find({{}, {}, u"FixtureViewer"_qs, {}}),
             (DesktopEntry{u"fixture-viewer.desktop"_qs, u"Musterbetrachter"_qs}));
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_DesktopEntries)
#include "tst_desktopentries.moc"
