/*
 * Checks how shortcuts already taken by the system are gathered as KeyCombo values from three
 * kinds of source: a hot key dictionary, GNOME accelerators and the text of KDE's
 * kglobalshortcutsrc. The row-driven tests hand single entries and strings straight to the parsers
 * and need no set-up. The tests of the GNOME settings and of current() read the process
 * environment, so initTestCase() first builds a temporary home from the fixtures and points the
 * variables at it. gnomeTaken and kdeTaken hold the expected combinations, compared alone and then
 * as one union.
 */
#include "platform/desktop/GnomeKeybindings.h"
#include "services/shortcut/SystemShortcuts.h"

#include "ShortcutPrinting.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;
using M = KeyCombo::Modifiers;

namespace {

// The literals are joined at compile time, so GLIMPSEHOLD_TEST_DATA must expand to a string
// literal, not to a QString or a variable.
const QString fixtures = QStringLiteral(GLIMPSEHOLD_TEST_DATA "/shortcut");

// Of the parameters, the second becomes the key and the third the modifier flags; the first leaves
// the result alone, as 115 and 0 before key 1 give the same combination. `enabled` is a QVariant
// so that rows can pass a bool, a number or text.
QVariantMap entry(const QVariant &enabled, const QVariantList &parameters)
{
    // The outer map holds `enabled` and `value`, and `parameters` sits one level further down,
    // inside `value`.
    return {{u"enabled"_qs, enabled}, {u"value"_qs, QVariantMap{{u"parameters"_qs, parameters}, {u"type"_qs, u"standard"_qs}}}};
}

QSet<KeyCombo> asSet(const QList<KeyCombo> &combos)
{
    // A set drops order and duplicates, so a comparison made through it notices neither.
    return {combos.cbegin(), combos.cend()};
}

// GNOME's keybindings in the fixture: schema defaults with the keyfile's changes.
const QSet<KeyCombo> gnomeTaken = {
    {48, M::control},              // <Super>Tab
    {48, M::option},               // <Alt>Tab
    {12, M::command | M::option},  // close, changed to <Primary><Alt>q
    {4, M::control},               // <Super>h
    {50, M::control},              // <Super>Above_Tab
    {17, M::command | M::option},  // terminal <Primary><Alt>t
    {3, M::control},               // search, a single accelerator: <Super>f
    {17, M::command | M::control}, // custom0 <Primary><Super>t
};

// Kept as a list, unlike gnomeTaken, because kdeConfig() also compares the order in which the
// file's entries come out.
const QList<KeyCombo> kdeTaken = {
    {0, M::control | M::command}, // Meta+Ctrl+A
    {122, M::command},            // Ctrl+F1, then Meta+1 after the tab
    {18, M::control},
    {118, M::option},             // Alt+F4
    {101, M::command},            // Ctrl+F9: the active one, not the default
    {43, M::control},             // Meta+, with its comma escaped
    {17, M::command | M::option}, // Ctrl+Alt+T
};

} // namespace

// QTest runs initTestCase() before the other slots, and skips them all if it fails, so no test
// reads settings from a half-built home.
class tst_SystemShortcuts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dictionary_data();
    void dictionary();
    void dictionaryKeepsEveryQualifyingEntry();
    void gnomeAccelerator_data();
    void gnomeAccelerator();
    void gnomeSettings();
    void kdeConfig();
    void currentJoinsBothDesktops();

private:
    // The directory is deleted with this object, and the environment variables point into it, so
    // it has to live as long as the tests do.
    QTemporaryDir m_home;
};

void tst_SystemShortcuts::initTestCase()
{
    QVERIFY(m_home.isValid());
    const QDir home(m_home.path());
    // Only the fixture schemas, read through the keyfile backend: GLib reads
    // these once per process, before the first settings object.
    QVERIFY(home.mkpath(u"schemas"_qs) && home.mkpath(u"config/glib-2.0/settings"_qs) && home.mkpath(u"data"_qs));
    // GSettings reads compiled schemas only, so the fixture's XML has to go through
    // glib-compile-schemas, which must be installed where the tests run.
    QProcess compile;
    compile.start(u"glib-compile-schemas"_qs, {u"--targetdir="_qs + home.filePath(u"schemas"_qs), fixtures + u"/gnome-schemas"_qs});
    // waitForFinished() is also false when the program could not be started; the exit code alone
    // would not tell that.
    QVERIFY2(compile.waitForFinished() && compile.exitCode() == 0, compile.readAllStandardError().constData());
    // The keyfile backend looks for this very path, glib-2.0/settings/keyfile, below
    // XDG_CONFIG_HOME.
    QVERIFY(QFile::copy(fixtures + u"/gnome-keyfile"_qs, home.filePath(u"config/glib-2.0/settings/keyfile"_qs)));
    QVERIFY(QFile::copy(fixtures + u"/kglobalshortcutsrc"_qs, home.filePath(u"config/kglobalshortcutsrc"_qs)));
    qputenv("GSETTINGS_SCHEMA_DIR", home.filePath(u"schemas"_qs).toUtf8());
    // An empty directory takes the place of the usual data directories, which keeps the schemas
    // installed there out of the results.
    qputenv("XDG_DATA_DIRS", home.filePath(u"data"_qs).toUtf8());
    qputenv("GSETTINGS_BACKEND", "keyfile");
    // One variable serves both desktops: GLib finds the keyfile below it and current() finds
    // kglobalshortcutsrc in it.
    qputenv("XDG_CONFIG_HOME", home.filePath(u"config"_qs).toUtf8());
}

void tst_SystemShortcuts::dictionary_data()
{
    // The column is a plain QVariant, so that the last row can pass text where a dictionary
    // belongs.
    QTest::addColumn<QVariant>("entry");
    QTest::addColumn<std::optional<KeyCombo>>("combo");
    const std::optional<KeyCombo> none;
    QTest::newRow("enabled") << QVariant(entry(true, {115, 1, 0x140000})) << std::optional(KeyCombo{1, M::control | M::command});
    QTest::newRow("enabled as a number") << QVariant(entry(1, {115, 1, 0x140000})) << std::optional(KeyCombo{1, M::control | M::command});
    // 0x100000 alone gives command; the bits of 0x810000 must neither add a modifier nor reject
    // the entry.
    QTest::newRow("other flag bits ignored") << QVariant(entry(true, {0, 49, 0x810000 | 0x100000})) << std::optional(KeyCombo{49, M::command});
    QTest::newRow("disabled") << QVariant(entry(false, {115, 1, 0x140000})) << none;
    // QVariant would convert the text "true" to a true bool, so this row passes only if the stored
    // type is looked at as well.
    QTest::newRow("enabled as text") << QVariant(entry(u"true"_qs, {115, 1, 0x140000})) << none;
    QVariantMap noEnabled = entry(true, {115, 1, 0x140000});
    noEnabled.remove(u"enabled"_qs);
    QTest::newRow("no enabled") << QVariant(noEnabled) << none;
    QTest::newRow("two parameters") << QVariant(entry(true, {115, 1})) << none;
    QTest::newRow("text parameter") << QVariant(entry(true, {115, u"1"_qs, 0x140000})) << none;
    QTest::newRow("no key") << QVariant(entry(true, {65535, 65535, 0x140000})) << none;
    QTest::newRow("negative key") << QVariant(entry(true, {0, -1, 0x140000})) << none;
    // 4294967297 is 2^32 + 1: cut to 32 bits it would become 1, a valid key, so the range has to
    // be checked before narrowing.
    QTest::newRow("key past 32 bits") << QVariant(entry(true, {0, 4294967297LL, 0x140000})) << none;
    QTest::newRow("value not a dictionary") << QVariant(QVariantMap{{u"enabled"_qs, true}, {u"value"_qs, 3}}) << none;
    QTest::newRow("entry not a dictionary") << QVariant(u"junk"_qs) << none;
}

void tst_SystemShortcuts::dictionary()
{
    QFETCH(QVariant, entry);
    QFETCH(std::optional<KeyCombo>, combo);
    // `entry` is the fetched value here and hides the helper function of that name.
    const QList<KeyCombo> parsed = SystemShortcuts::parse({{u"64"_qs, entry}});
    QCOMPARE(parsed, combo ? QList{*combo} : QList<KeyCombo>());
}

void tst_SystemShortcuts::dictionaryKeepsEveryQualifyingEntry()
{
    const QVariantMap hotKeys = {
        {u"1"_qs, entry(true, {0, 1, 0x140000})},
        {u"2"_qs, entry(false, {0, 2, 0x140000})},
        {u"3"_qs, entry(true, {0, 1, 0x140000})},
    };
    // M(9) is control with command, the same flags as in the "enabled" row. Entries 1 and 3 give
    // equal combinations and both stay in the list; entry 2 is switched off and drops out.
    QCOMPARE(SystemShortcuts::parse(hotKeys), (QList<KeyCombo>{{1, M(9)}, {1, M(9)}}));
    QVERIFY(SystemShortcuts::parse({}).isEmpty());
}

void tst_SystemShortcuts::gnomeAccelerator_data()
{
    QTest::addColumn<QString>("accelerator");
    QTest::addColumn<std::optional<KeyCombo>>("combo");
    const std::optional<KeyCombo> none;
    // <Primary> and <Control> are Ctrl (⌘), <Super> is ⌃, <Alt> is ⌥
    QTest::newRow("primary alt t") << u"<Primary><Alt>t"_qs << std::optional(KeyCombo{17, M::command | M::option});
    QTest::newRow("super space") << u"<Super>space"_qs << std::optional(KeyCombo{49, M::control});
    QTest::newRow("control shift page up") << u"<Control><Shift>Page_Up"_qs << std::optional(KeyCombo{116, M::command | M::shift});
    // Names in brackets and the key itself are matched whatever their case, and MOD4 counts as
    // Super.
    QTest::newRow("any case") << u"<ctrl><MOD4>T"_qs << std::optional(KeyCombo{17, M::command | M::control});
    QTest::newRow("mod1 above tab") << u"<Mod1>Above_Tab"_qs << std::optional(KeyCombo{50, M::option});
    QTest::newRow("bare key") << u"F1"_qs << std::optional(KeyCombo{122, M()});
    // no combination
    QTest::newRow("empty") << QString() << none;
    QTest::newRow("disabled") << u"disabled"_qs << none;
    QTest::newRow("modifier without key") << u"<Super>"_qs << none;
    // Without the closing bracket the whole string is refused, rather than read as a bare key.
    QTest::newRow("unclosed") << u"<Super space"_qs << none;
    QTest::newRow("hyper") << u"<Hyper>a"_qs << none;
    QTest::newRow("media key") << u"XF86AudioMute"_qs << none;
    QTest::newRow("print") << u"<Shift>Print"_qs << none;
}

void tst_SystemShortcuts::gnomeAccelerator()
{
    QFETCH(QString, accelerator);
    QFETCH(std::optional<KeyCombo>, combo);
    QCOMPARE(SystemShortcuts::parseGnomeAccelerator(accelerator), combo);
}

void tst_SystemShortcuts::gnomeSettings()
{
    // The mutter schemas aren't installed here: they add nothing, and don't abort.
    const QStringList accelerators = GnomeKeybindings::accelerators();
    QVERIFY2(!accelerators.contains(u"<Super>n"_qs), "a custom keybinding's command read as an accelerator");
    QVERIFY(!accelerators.contains(u"<Super>s"_qs)); // cleared by the user
    // Compared as sets, so the order in which the settings are walked is left open.
    QCOMPARE(asSet(SystemShortcuts::parseGnomeAccelerators(accelerators)), gnomeTaken);
}

void tst_SystemShortcuts::kdeConfig()
{
    // Read from the fixture itself, so this test depends on the parser alone and not on the copy
    // in the temporary home.
    QFile file(fixtures + u"/kglobalshortcutsrc"_qs);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(SystemShortcuts::parseKdeShortcuts(QString::fromUtf8(file.readAll())), kdeTaken);
    // One line has no equals sign and the other has no name before it: both are passed over, even
    // though Ctrl+A would be a valid combination.
    QVERIFY(SystemShortcuts::parseKdeShortcuts(u"[kwin]\nbroken line\n=Ctrl+A\n"_qs).isEmpty());
}

void tst_SystemShortcuts::currentJoinsBothDesktops()
{
    // Key 17 with command and option is taken on both desktops, so the 8 and 7 combinations make
    // 14 in the union.
    QCOMPARE(asSet(SystemShortcuts::current()), gnomeTaken + asSet(kdeTaken));
}

// Q_OBJECT stands in a .cpp file, so moc's output has to be included after the class; without it
// the meta-object would be missing at link time.
GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_SystemShortcuts)
#include "tst_systemshortcuts.moc"
