/*
 * Pins down how a colour theme travels between PreferenceStore and the raw values underneath it.
 * One table-driven test plants a raw value in an in-memory defaults object and reads it back as an
 * AppTheme; the other writes the themes through the store and looks at the strings left behind.
 * Both go through the raw key "colorTheme", so a changed key or spelling shows up here.
 */
#include "persistence/PreferenceStore.h"
#include "platform/settings/MemoryUserDefaults.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

class tst_ThemeStore : public QObject {
    Q_OBJECT
private slots:
    void storedValue_data();
    void storedValue();
    void storesEveryThemeByName();
};

void tst_ThemeStore::storedValue_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<AppTheme>("value");
    QTest::newRow("absent") << QVariant() << AppTheme::native;
    QTest::newRow("paper") << QVariant(u"paper"_qs) << AppTheme::paper;
    QTest::newRow("tide, the last case") << QVariant(u"tide"_qs) << AppTheme::tide;
    // raw values are matched exactly
    QTest::newRow("Paper, the title") << QVariant(u"Paper"_qs) << AppTheme::native;
    QTest::newRow("no such theme") << QVariant(u"solarized"_qs) << AppTheme::native;
    // A value of the wrong type falls back to native as an unknown name does; 6 is not taken as an
    // index into the cases.
    QTest::newRow("a number") << QVariant(6) << AppTheme::native;
}

void tst_ThemeStore::storedValue()
{
    QFETCH(QVariant, stored);
    QFETCH(AppTheme, value);
    auto defaults = std::make_shared<MemoryUserDefaults>();
    defaults->set(u"colorTheme"_qs, stored);
    QCOMPARE(PreferenceStore(defaults).value(Preferences::colorTheme), value);
}

void tst_ThemeStore::storesEveryThemeByName()
{
    auto defaults = std::make_shared<MemoryUserDefaults>();
    PreferenceStore store(defaults);
    QStringList names;
    for (const AppTheme theme : allCases<AppTheme>()) {
        store.setValue(Preferences::colorTheme, theme);
        QCOMPARE(store.value(Preferences::colorTheme), theme);
        // A round trip through the store would still pass after a theme was renamed, so the raw
        // string is collected too.
        names << defaults->string(u"colorTheme"_qs).value_or(QString());
    }
    QCOMPARE(names, (QStringList{u"native"_qs, u"paper"_qs, u"clay"_qs, u"matcha"_qs, u"lavender"_qs, u"fjord"_qs,
                                 u"espresso"_qs, u"plum"_qs, u"midnight"_qs, u"graphite"_qs, u"ember"_qs, u"tide"_qs}));
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_ThemeStore)
#include "tst_themeStore.moc"
