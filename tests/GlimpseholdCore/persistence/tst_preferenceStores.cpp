/*
 * Runs PreferenceStore over two kinds of backing defaults: one in memory, filled with raw values
 * under literal keys, and one in a settings file below a temporary XDG_CONFIG_HOME. The load tests
 * store raw values and compare the decoded result, which fixes what counts as readable and what
 * replaces the rest. The save tests look at the raw keys afterwards, and the restart tests read a
 * settings file again through a new store. The file-backed tests share one configuration folder
 * for the whole run, so what one of them writes can still be there for the next.
 */
#include "persistence/PreferenceStore.h"
#include "platform/settings/MemoryUserDefaults.h"
#include "platform/settings/SettingsUserDefaults.h"

#include "SettingsRestart.h"
#include "TestMain.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace glimpsehold;

namespace glimpsehold {
// Prints a TrayPreferences when a comparison fails.
char *toString(const TrayPreferences &preferences)
{
    // A missing frame prints as none, which keeps it apart from a frame of four zeros. The
    // function sits in the namespace of TrayPreferences because QCOMPARE finds such overloads by
    // argument-dependent lookup.
    QString frame = u"none"_qs;
    if (preferences.frame) {
        const QRectF &r = *preferences.frame;
        frame = u"%1,%2 %3x%4"_qs.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    // The two display values go in together through the last arg call. Text inserted by one call
    // is scanned again by the next, so a percent sequence inside the UUID could be taken for a
    // placeholder if the two were chained.
    const QString text = u"frame %1, collapsed %2, visible %3, enabled %4, mode %5, display %6 / %7"_qs
        .arg(frame).arg(preferences.isCollapsed).arg(preferences.isVisible).arg(preferences.isEnabled)
        .arg(rawValue(preferences.mode))
        .arg(preferences.preferredDisplayID ? QString::number(*preferences.preferredDisplayID) : u"none"_qs,
             preferences.preferredDisplayUUID.value_or(u"none"_qs));
    // QTest frees the returned text with delete[], so it has to come from qstrdup and not point
    // into the local string.
    return qstrdup(qPrintable(text));
}
} // namespace glimpsehold

namespace {

// Starts from an empty environment, not from that of the process, so a GLIMPSEHOLD_DATA_DIR set on
// the machine can't change a result. nullopt leaves the variable out, while an empty string
// inserts it with an empty value; the "unset" and "empty" rows depend on that difference.
QProcessEnvironment environmentWith(std::optional<QString> dataFolder)
{
    QProcessEnvironment environment;
    environment.insert(u"HOME"_qs, u"/home/ana"_qs);
    if (dataFolder)
        environment.insert(u"GLIMPSEHOLD_DATA_DIR"_qs, *dataFolder);
    return environment;
}

// Gives an empty string for defaults that are not file-backed, so a comparison with an expected
// path fails instead of crashing.
QString filePathOf(const std::shared_ptr<UserDefaults> &defaults)
{
    const auto *settings = dynamic_cast<const SettingsUserDefaults *>(defaults.get());
    return settings ? settings->filePath() : QString();
}

// Hands back the shared pointer so that a test can pass it to a store and still look at the raw
// keys. The rows for an absent value pass an invalid QVariant here and expect the same result as
// for a missing key.
std::shared_ptr<MemoryUserDefaults> memoryWith(const QString &key, const QVariant &value)
{
    auto defaults = std::make_shared<MemoryUserDefaults>();
    defaults->set(key, value);
    return defaults;
}

// Changes just the fields the lambda touches on default preferences. An expected value built this
// way therefore also asserts that the other fields kept their defaults.
TrayPreferences trayWith(auto change)
{
    TrayPreferences preferences;
    change(preferences);
    return preferences;
}

} // namespace

// QTest runs the slots in the order of declaration and takes the rows for a test from the slot of
// the same name ending in _data. isolatedValuesStayApart has to stay ahead of
// oneRecentFolderSurvivesARestart: the first expects default folder preferences in the standard
// suite, and the second writes to that suite.
class tst_PreferenceStores : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void suiteFollowsTheDataFolder_data();
    void suiteFollowsTheDataFolder();
    void isolatedValuesStayApart();
    void finderSync_data();
    void finderSync();
    void recordingDestinations();
    void folderLoad_data();
    void folderLoad();
    void folderSaveRemovesAnAbsentLastFolder();
    void oneRecentFolderSurvivesARestart();
    void appearance_data();
    void appearance();
    void storedRawValuesAndTitles();
    void trayLoad_data();
    void trayLoad();
    void traySave();
    void traySurvivesARestart();

private:
    // A member and not a local of initTestCase, because QTemporaryDir deletes its folder when
    // destroyed and the settings files have to last for the whole run.
    QTemporaryDir m_config;
    QByteArray m_savedConfigHome;
};

void tst_PreferenceStores::initTestCase()
{
    // A failure here makes QTest skip the test slots, so none of them runs without the redirected
    // configuration folder.
    QVERIFY(m_config.isValid());
    m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    // This has to happen before a store is opened. The paths of the settings files follow this
    // variable, and without the redirect the tests would read and write the user's own
    // preferences.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void tst_PreferenceStores::cleanupTestCase()
{
    // If the variable was unset before, it is now set to an empty value, which the XDG rules treat
    // the same as unset.
    qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
}

void tst_PreferenceStores::suiteFollowsTheDataFolder_data()
{
    QTest::addColumn<std::optional<QString>>("dataFolder");
    QTest::addColumn<QString>("suiteFile");
    // The rows expect one of two file names. The isolated name doesn't contain the data folder, so
    // two different folders share the same isolated suite.
    const QString standard = u"local.glimpsehold.native.json"_qs;
    const QString isolated = u"local.glimpsehold.native.isolated.json"_qs;
    QTest::newRow("unset") << std::optional<QString>() << standard;
    QTest::newRow("empty") << std::optional<QString>(QString()) << standard;
    // Blanks are not trimmed: two spaces count as a folder and select the isolated suite, while
    // the empty value above counts as unset.
    QTest::newRow("spaces") << std::optional<QString>(u"  "_qs) << isolated;
    QTest::newRow("a folder") << std::optional<QString>(u"~/Test Library"_qs) << isolated;
}

void tst_PreferenceStores::suiteFollowsTheDataFolder()
{
    QFETCH(std::optional<QString>, dataFolder);
    QFETCH(QString, suiteFile);
    const QProcessEnvironment environment = environmentWith(dataFolder);
    const QString expected = m_config.path() + u"/local.glimpsehold.native/"_qs + suiteFile;
    const PreferenceStore store = PreferenceStore::forEnvironment(environment);
    QCOMPARE(filePathOf(store.defaults(PreferenceScope::dataFolder)), expected);
    // The standard scope has to ignore the data folder, so this holds on the isolated rows too,
    // where the two scopes lead to different files.
    QCOMPARE(filePathOf(store.defaults(PreferenceScope::standard)), filePathOf(SettingsUserDefaults::standard()));
}

void tst_PreferenceStores::isolatedValuesStayApart()
{
    const QProcessEnvironment isolated = environmentWith(u"/tmp/library"_qs);
    const QProcessEnvironment standard = environmentWith(std::nullopt);

    // A new store is made for each access, so a value can get from a write to a read only through
    // the suite, not through a member of one store object. The values written differ from the
    // defaults (sync true, visible false, no folders), so a leak into the standard suite would
    // show below.
    PreferenceStore::forEnvironment(isolated).setValue(Preferences::syncDeletionsWithFinder, false);
    PreferenceStore::forEnvironment(isolated).setTrayPreferences(trayWith([](auto &p) { p.isVisible = true; }));
    FolderPreferences folders;
    folders.recordSuccessfulDestination(u"/tmp/Shots"_qs);
    PreferenceStore::forEnvironment(isolated).setFolderPreferences(folders);

    QVERIFY(PreferenceStore::forEnvironment(standard).value(Preferences::syncDeletionsWithFinder));
    QCOMPARE(PreferenceStore::forEnvironment(standard).trayPreferences(), TrayPreferences());
    QCOMPARE(PreferenceStore::forEnvironment(standard).folderPreferences(), FolderPreferences());

    // Without these three checks the test would also pass if the setters did nothing.
    QVERIFY(!PreferenceStore::forEnvironment(isolated).value(Preferences::syncDeletionsWithFinder));
    QVERIFY(PreferenceStore::forEnvironment(isolated).trayPreferences().isVisible);
    QCOMPARE(PreferenceStore::forEnvironment(isolated).folderPreferences(), folders);
}

void tst_PreferenceStores::finderSync_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("isEnabled");
    // The default is true, so the rows expecting false are the ones that prove a stored value was
    // read: false, 0 and the text NO.
    QTest::newRow("absent") << QVariant() << true;
    QTest::newRow("false") << QVariant(false) << false;
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("zero") << QVariant(0) << false;
    QTest::newRow("text NO") << QVariant(u"NO"_qs) << false;
    QTest::newRow("unreadable text") << QVariant(u"off-ish"_qs) << true;
    // A list is not unwrapped. The false inside it has no effect and the default of true is used.
    QTest::newRow("a list") << QVariant(QVariantList{false}) << true;
}

void tst_PreferenceStores::finderSync()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, isEnabled);
    PreferenceStore store(memoryWith(u"syncDeletionsWithFinder"_qs, stored));
    QCOMPARE(store.value(Preferences::syncDeletionsWithFinder), isEnabled);

    // a copy shares the defaults
    PreferenceStore copy = store;
    // Writes the opposite of what was loaded, so the checks below can't pass on the old value.
    copy.setValue(Preferences::syncDeletionsWithFinder, !isEnabled);
    QCOMPARE(store.value(Preferences::syncDeletionsWithFinder), !isEnabled);
    // The stored type becomes bool whatever was there before. On the "text NO" row the loaded
    // value is false, so true is written and replaces the text.
    QCOMPARE(store.defaults(PreferenceScope::dataFolder)->object(u"syncDeletionsWithFinder"_qs), QVariant(!isEnabled));
}

void tst_PreferenceStores::recordingDestinations()
{
    FolderPreferences preferences;
    // Six folders meet a limit of five. Each new one goes to the front, so A, the oldest, drops
    // off the end.
    for (const QString &name : {u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs, u"E"_qs, u"F"_qs})
        preferences.recordSuccessfulDestination(u"/home/ana/"_qs + name);
    const auto paths = [](const QStringList &names) {
        QStringList list;
        for (const QString &name : names)
            list << u"/home/ana/"_qs + name;
        return list;
    };
    QCOMPARE(preferences.recentFolderPaths, paths({u"F"_qs, u"E"_qs, u"D"_qs, u"C"_qs, u"B"_qs}));
    QCOMPARE(preferences.lastDestinationPath, u"/home/ana/F"_qs);

    // C is already in the list, so it moves to the front: F, E, D, C, B becomes C, F, E, D, B.
    // Nothing is dropped, because the length stays at five.
    preferences.recordSuccessfulDestination(u"/home/ana/C"_qs);
    QCOMPARE(preferences.recentFolderPaths, paths({u"C"_qs, u"F"_qs, u"E"_qs, u"D"_qs, u"B"_qs}));

    // the same folder written another way is still one entry
    preferences.recordSuccessfulDestination(u"/home/ana/Pictures/../E/"_qs);
    // The ".." cancels Pictures and the trailing slash goes, which leaves /home/ana/E. The reduced
    // path has to be used both for finding the duplicate and for the last destination.
    QCOMPARE(preferences.recentFolderPaths, paths({u"E"_qs, u"C"_qs, u"F"_qs, u"D"_qs, u"B"_qs}));
    QCOMPARE(preferences.lastDestinationPath, u"/home/ana/E"_qs);

    // Stored paths have no trailing slash but the URLs do, which marks them as folders: names
    // resolved against such a URL land inside it.
    QCOMPARE(preferences.lastDestination(), QUrl(u"file:///home/ana/E/"_qs));
    QCOMPARE(preferences.recentFolders().size(), 5);
    QCOMPARE(preferences.recentFolders().at(1), QUrl(u"file:///home/ana/C/"_qs));
    QCOMPARE(FolderPreferences().lastDestination(), std::nullopt);
}

void tst_PreferenceStores::folderLoad_data()
{
    QTest::addColumn<QVariant>("storedLast");
    QTest::addColumn<QVariant>("storedRecent");
    QTest::addColumn<std::optional<QString>>("last");
    QTest::addColumn<QStringList>("recent");
    const QStringList seven{u"/1"_qs, u"/2"_qs, u"/3"_qs, u"/4"_qs, u"/5"_qs, u"/6"_qs, u"/7"_qs};
    QTest::newRow("nothing stored") << QVariant() << QVariant() << std::optional<QString>() << QStringList();
    QTest::newRow("both stored") << QVariant(u"/1"_qs) << QVariant(QStringList{u"/1"_qs, u"/2"_qs})
                                 << std::optional<QString>(u"/1"_qs) << QStringList{u"/1"_qs, u"/2"_qs};
    // The list is kept newest first, so taking the first five keeps the most recent folders and
    // drops /6 and /7.
    QTest::newRow("seven recent: the first five") << QVariant() << QVariant(seven)
                                                  << std::optional<QString>() << seven.first(5);
    // One element of the wrong type voids the whole list; the readable "/1" beside the 2 is not
    // kept.
    QTest::newRow("recent holding a number") << QVariant() << QVariant(QVariantList{u"/1"_qs, 2})
                                             << std::optional<QString>() << QStringList();
    // A single text is not taken for a list of one element.
    QTest::newRow("recent a lone text") << QVariant() << QVariant(u"/1"_qs)
                                        << std::optional<QString>() << QStringList();
    // A number is not turned into text: 5 loads as no last folder, not as "5".
    QTest::newRow("last a number") << QVariant(5) << QVariant() << std::optional<QString>() << QStringList();
    QTest::newRow("last a list") << QVariant(QStringList{u"/1"_qs}) << QVariant()
                                 << std::optional<QString>() << QStringList();
}

void tst_PreferenceStores::folderLoad()
{
    QFETCH(QVariant, storedLast);
    QFETCH(QVariant, storedRecent);
    QFETCH(std::optional<QString>, last);
    QFETCH(QStringList, recent);
    auto defaults = memoryWith(u"lastDestinationPath"_qs, storedLast);
    defaults->set(u"recentDestinationPaths"_qs, storedRecent);
    const FolderPreferences loaded = PreferenceStore(defaults).folderPreferences();
    // The last folder is not worked out from the recent list. On the row with seven recent paths
    // and no stored last folder it has to stay nullopt.
    QCOMPARE(loaded.lastDestinationPath, last);
    QCOMPARE(loaded.recentFolderPaths, recent);
}

void tst_PreferenceStores::folderSaveRemovesAnAbsentLastFolder()
{
    auto defaults = memoryWith(u"lastDestinationPath"_qs, u"/old"_qs);
    PreferenceStore store(defaults);
    // Saving nullopt has to delete the key. If it were merely skipped, "/old" would come back at
    // the next load.
    store.setFolderPreferences({std::nullopt, {u"/a"_qs}});
    QVERIFY(!defaults->object(u"lastDestinationPath"_qs).isValid());
    QCOMPARE(defaults->stringList(u"recentDestinationPaths"_qs), QStringList{u"/a"_qs});
}

// A list of one is the delicate case, since some settings formats read it back as a lone text, and
// folderLoad expects a lone text to give no recent folders.
void tst_PreferenceStores::oneRecentFolderSurvivesARestart()
{
    PreferenceStore store = PreferenceStore::forEnvironment(environmentWith(std::nullopt));
    FolderPreferences preferences;
    preferences.recordSuccessfulDestination(u"/home/ana/Desktop"_qs);
    store.setFolderPreferences(preferences);

    const QString copy = test::restartedCopy(filePathOf(store.defaults(PreferenceScope::dataFolder)));
    QVERIFY(!copy.isEmpty());
    // A new SettingsUserDefaults reads the path, so the values have to come from that file and not
    // from the object that saved them.
    QCOMPARE(PreferenceStore(std::make_shared<SettingsUserDefaults>(copy)).folderPreferences(), preferences);
}

void tst_PreferenceStores::appearance_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<AppearancePreference>("value");
    QTest::newRow("absent") << QVariant() << AppearancePreference::system;
    QTest::newRow("dark") << QVariant(u"dark"_qs) << AppearancePreference::dark;
    QTest::newRow("light") << QVariant(u"light"_qs) << AppearancePreference::light;
    // Raw values are matched by exact case, and text that matches none falls back to system.
    QTest::newRow("Dark") << QVariant(u"Dark"_qs) << AppearancePreference::system;
    QTest::newRow("no preference") << QVariant(u"sepia"_qs) << AppearancePreference::system;
    // Counted from zero in the order system, light, dark, 2 would be dark. Numbers are not read as
    // positions, so the result is system.
    QTest::newRow("a number") << QVariant(2) << AppearancePreference::system;
}

void tst_PreferenceStores::appearance()
{
    QFETCH(QVariant, stored);
    QFETCH(AppearancePreference, value);
    auto defaults = memoryWith(u"appearance"_qs, stored);
    PreferenceStore store(defaults);
    QCOMPARE(store.value(Preferences::appearance), value);
    store.setValue(Preferences::appearance, AppearancePreference::light);
    // The setting is saved as its raw text, not as an enum number, and replaces whatever
    // unreadable value the row had put there.
    QCOMPARE(defaults->object(u"appearance"_qs), QVariant(u"light"_qs));
}

void tst_PreferenceStores::storedRawValuesAndTitles()
{
    QStringList raw, titles;
    // Both lists are compared whole, so an added, removed or reordered case fails the test. The
    // raw values are what lies in users' settings: changing one makes saved choices unreadable.
    // Titles are separate, as with floating, which is shown as Island.
    for (const TrayMode mode : allCases<TrayMode>()) {
        QCOMPARE(fromRaw<TrayMode>(rawValue(mode)), mode);
        raw << rawValue(mode);
        titles << title(mode);
    }
    QCOMPARE(raw, (QStringList{u"notch"_qs, u"floating"_qs, u"topCenter"_qs}));
    QCOMPARE(titles, (QStringList{u"Notch"_qs, u"Island"_qs, u"Top-Center Island"_qs}));
    QCOMPARE(fromRaw<TrayMode>(u"Floating"), std::nullopt);

    raw.clear();
    titles.clear();
    for (const AppearancePreference preference : allCases<AppearancePreference>()) {
        QCOMPARE(fromRaw<AppearancePreference>(rawValue(preference)), preference);
        raw << rawValue(preference);
        // Joins title and symbol name so that one comparison covers both for each case.
        titles << title(preference) + u' ' + systemImage(preference);
    }
    QCOMPARE(raw, (QStringList{u"system"_qs, u"light"_qs, u"dark"_qs}));
    QCOMPARE(titles, (QStringList{u"System circle.lefthalf.filled"_qs, u"Light sun.max"_qs, u"Dark moon"_qs}));
}

void tst_PreferenceStores::trayLoad_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<TrayPreferences>("loaded");

    // A row stores one key. Where the value is unreadable the expected result is the plain
    // defaults, so it may alter neither its own field nor another.
    const TrayPreferences defaults;
    const QString frame = u"trayFrame"_qs;
    QTest::newRow("nothing stored") << frame << QVariant() << defaults;
    // exactly four numbers make a frame
    QTest::newRow("four numbers") << frame << QVariant(QVariantList{10.0, -20, 300, 40.5})
                                  << trayWith([](auto &p) { p.frame = QRectF(10, -20, 300, 40.5); });
    QTest::newRow("three numbers") << frame << QVariant(QVariantList{10, 20, 300}) << defaults;
    QTest::newRow("five numbers") << frame << QVariant(QVariantList{1, 2, 3, 4, 5}) << defaults;
    QTest::newRow("four texts") << frame << QVariant(QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}) << defaults;
    // QVariant would convert true to 1, so the load has to look at the type of each element and
    // not merely at whether it converts.
    QTest::newRow("a bool among numbers") << frame << QVariant(QVariantList{1, 2, true, 4}) << defaults;
    QTest::newRow("a dictionary") << frame << QVariant(QVariantMap{{u"x"_qs, 1}}) << defaults;
    // flags
    QTest::newRow("disabled") << u"trayEnabled"_qs << QVariant(false)
                              << trayWith([](auto &p) { p.isEnabled = false; });
    // An empty list is not a flag. The tray stays enabled, as by default, and is not switched off
    // by a damaged value.
    QTest::newRow("enabled unreadable") << u"trayEnabled"_qs << QVariant(QVariantList{}) << defaults;
    QTest::newRow("collapsed") << u"trayCollapsed"_qs << QVariant(true)
                               << trayWith([](auto &p) { p.isCollapsed = true; });
    QTest::newRow("visible") << u"trayVisible"_qs << QVariant(true) << trayWith([](auto &p) { p.isVisible = true; });
    // mode by exact raw value
    const QString mode = u"trayPresentationMode"_qs;
    QTest::newRow("floating") << mode << QVariant(u"floating"_qs)
                              << trayWith([](auto &p) { p.mode = TrayMode::floating; });
    QTest::newRow("topCenter") << mode << QVariant(u"topCenter"_qs)
                               << trayWith([](auto &p) { p.mode = TrayMode::topCenter; });
    QTest::newRow("Notch") << mode << QVariant(u"Notch"_qs) << defaults;
    // Island is the title of the floating mode, not its raw value, so it is not recognised.
    QTest::newRow("Island") << mode << QVariant(u"Island"_qs) << defaults;
    QTest::newRow("mode a number") << mode << QVariant(1) << defaults;
    // the display number: a stored number that fits 32 unsigned bits
    const QString display = u"trayPreferredDisplayID"_qs;
    QTest::newRow("display 2") << display << QVariant(2) << trayWith([](auto &p) { p.preferredDisplayID = 2; });
    QTest::newRow("display u32 max") << display << QVariant(std::numeric_limits<quint32>::max())
                                     << trayWith([](auto &p) { p.preferredDisplayID = 4294967295u; });
    QTest::newRow("display as text") << display << QVariant(u"2"_qs) << defaults;
    // Cast to 32 unsigned bits, -1 would become 4294967295, which the row for the maximum accepts
    // as a display. It has to be refused before such a cast.
    QTest::newRow("display negative") << display << QVariant(-1) << defaults;
    // One more than the maximum. Cut to 32 bits it would turn into display 0, so the range check
    // has to come first.
    QTest::newRow("display beyond 32 bits") << display << QVariant(qint64(4294967296)) << defaults;
    QTest::newRow("display fractional") << display << QVariant(2.5) << defaults;
    QTest::newRow("display a bool") << display << QVariant(true) << defaults;
    const QString uuid = u"trayPreferredDisplayUUID"_qs;
    QTest::newRow("display UUID") << uuid << QVariant(u"37D8832A-2D66-02CA-B9F7-8F30A301B230"_qs)
                                  << trayWith([](auto &p) { p.preferredDisplayUUID = u"37D8832A-2D66-02CA-B9F7-8F30A301B230"_qs; });
    QTest::newRow("display UUID a number") << uuid << QVariant(7) << defaults;
}

void tst_PreferenceStores::trayLoad()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(TrayPreferences, loaded);
    QCOMPARE(PreferenceStore(memoryWith(key, stored)).trayPreferences(), loaded);
}

void tst_PreferenceStores::traySave()
{
    auto defaults = std::make_shared<MemoryUserDefaults>();
    // The keys start with a value so that finding them gone afterwards proves they were removed.
    for (const char *key : {"afterCapture", "trayDismissedIDs", "trayFrame", "trayPreferredDisplayID",
                            "trayPreferredDisplayUUID"})
        defaults->set(QString::fromLatin1(key), 1);
    PreferenceStore store(defaults);

    // absent values remove their keys, and the old keys go too
    store.setTrayPreferences(trayWith([](auto &p) { p.mode = TrayMode::topCenter; }));
    for (const char *key : {"afterCapture", "trayDismissedIDs", "trayFrame", "trayPreferredDisplayID",
                            "trayPreferredDisplayUUID"})
        QVERIFY2(!defaults->object(QString::fromLatin1(key)).isValid(), key);
    // The flags and the mode are written even where they equal the defaults; just the optional
    // fields drop their keys.
    QCOMPARE(defaults->object(u"trayCollapsed"_qs), QVariant(false));
    QCOMPARE(defaults->object(u"trayVisible"_qs), QVariant(false));
    QCOMPARE(defaults->object(u"trayEnabled"_qs), QVariant(true));
    QCOMPARE(defaults->object(u"trayPresentationMode"_qs), QVariant(u"topCenter"_qs));

    // a negative size is stored standardized: smallest x and y (the top, y down), then the size
    store.setTrayPreferences(trayWith([](auto &p) {
        p.frame = QRectF(50, 60, -100, -20);
        p.preferredDisplayID = 3;
        p.preferredDisplayUUID = u"A"_qs;
    }));
    // From x 50 a width of -100 reaches back to -50, and from y 60 a height of -20 reaches up to
    // 40. The same rectangle is therefore stored as -50, 40, 100, 20.
    QCOMPARE(defaults->list(u"trayFrame"_qs), (QVariantList{-50.0, 40.0, 100.0, 20.0}));
    QCOMPARE(defaults->integer(u"trayPreferredDisplayID"_qs), 3);
    // What comes back is the standardized rectangle, so a frame saved with a negative size doesn't
    // compare equal to the one loaded.
    QCOMPARE(store.trayPreferences().frame, QRectF(-50, 40, 100, 20));
}

void tst_PreferenceStores::traySurvivesARestart()
{
    PreferenceStore store = PreferenceStore::forEnvironment(environmentWith(u"/tmp/lib"_qs));
    const TrayPreferences saved = trayWith([](auto &p) {
        // The x is negative with a fraction, and the display number below exceeds the signed
        // 32-bit maximum of 2147483647. Both fit a double exactly, so a JSON number can carry them
        // without loss.
        p.frame = QRectF(-1280.5, 24, 520, 96);
        p.isCollapsed = true;
        p.isVisible = true;
        p.isEnabled = false;
        p.mode = TrayMode::floating;
        p.preferredDisplayID = 4294967295u;
        // The display UUID is kept as plain text and needs no UUID form.
        p.preferredDisplayUUID = u"DP-1"_qs;
    });
    store.setTrayPreferences(saved);

    const QString copy = test::restartedCopy(filePathOf(store.defaults(PreferenceScope::dataFolder)));
    QVERIFY(!copy.isEmpty());
    QCOMPARE(PreferenceStore(std::make_shared<SettingsUserDefaults>(copy)).trayPreferences(), saved);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_PreferenceStores)
#include "tst_preferenceStores.moc"
