/*
 * Exercises the shortcut centre together with the preference store, using in-memory settings and a
 * fake hot key in place of the desktop. The store cases write raw values and check what is read
 * back, including which stored combinations are replaced by the default. The centre cases follow a
 * combination from loading through registration, switching, recording and changing. After each
 * step they compare the centre's own state with what the fake has registered and what was saved,
 * since these three can differ: a shortcut may be enabled and saved without being active.
 */
#include "persistence/PreferenceStore.h"
#include "services/shortcut/ShortcutCenter.h"

#include "ShortcutDoubles.h"
#include "ShortcutPrinting.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace glimpsehold;
using M = KeyCombo::Modifiers;

namespace {

// The settings keys are spelled out so that the tests pin the stored format: renaming a key in the
// store would lose shortcuts already saved, and fails here.
const QString comboKey = u"captureShortcut"_qs;
const QString enabledKey = u"captureShortcutEnabled"_qs;
// The modifier bits add up: 13 is 1 + 4 + 8, printed as Ctrl+Alt+Super, and this combination
// prints as Ctrl+Alt+Super+R.
const KeyCombo controlOptionCommandR{15, M(13)};

// comboData(15, 9) gives {"keyCode":15,"modifiers":9}. The save test compares these exact bytes,
// so member order and the lack of spaces matter.
QByteArray comboData(quint32 keyCode, quint32 modifiers)
{
    return QStringLiteral(R"({"keyCode":%1,"modifiers":%2})").arg(keyCode).arg(modifiers).toUtf8();
}

// A centre over in-memory settings and a fake hot key that refuses `heldElsewhere`.
struct Rig {
    // Shared, so that the centre's store, a second store made by saved() and the test itself all
    // see the same values.
    std::shared_ptr<test::RawDefaults> defaults = std::make_shared<test::RawDefaults>();
    // Not owned: the centre owns the fake, so this pointer dangles once the centre is reset.
    test::FakeGlobalHotKey *hotKey = nullptr;
    // The centre gets a function that reads this list, not the list itself, so a test may fill it
    // after construction.
    QList<KeyCombo> desktop;
    std::unique_ptr<ShortcutCenter> center;

    // Stored values and refused combinations have to be in place before the centre is built,
    // because its constructor already loads the settings and tries to register.
    explicit Rig(QSet<KeyCombo> heldElsewhere = {}, QVariantMap stored = {})
    {
        defaults->values = std::move(stored);
        auto fake = std::make_unique<test::FakeGlobalHotKey>();
        fake->heldElsewhere = std::move(heldElsewhere);
        // The raw pointer is taken before the fake is moved into the centre; afterwards the local
        // unique_ptr is empty.
        hotKey = fake.get();
        center = std::make_unique<ShortcutCenter>(PreferenceStore(defaults), std::move(fake),
                                                  [this] { return desktop; });
    }
    // Reads through a new store, so the answer comes from the settings and not from anything the
    // centre remembers.
    ShortcutPreferences saved() { return PreferenceStore(defaults).shortcutPreferences(); }
};

} // namespace

class tst_ShortcutCenter : public QObject {
    Q_OBJECT
private slots:
    void storeLoad_data();
    void storeLoad();
    void storeSave();
    void firstLaunchRegistersTheDefaultAndWritesNothing();
    void loadedAsOffRegistersNothing();
    void startupFailureLeavesItEnabledButInactive();
    void switchingOffAndOn();
    void refusedChangeKeepsThePreviousShortcut_data();
    void refusedChangeKeepsThePreviousShortcut();
    void acceptedChangeSavesAndClearsTheProblem();
    void changeWhileOffSavesWithoutRegistering();
    void recordingSuspendsTheShortcut();
    void pressRunsTheTrigger();
    void aLostRegistrationLeavesItInactiveWithItsProblem();
};

// Each row gives raw settings and the preferences expected from them. The combination and the
// switch fall back separately: a bad combination leaves the switch as it was stored, or on if it
// was not.
void tst_ShortcutCenter::storeLoad_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<KeyCombo>("combo");
    QTest::addColumn<bool>("isEnabled");
    const KeyCombo fallback = KeyCombo::defaultCapture();
    QTest::newRow("nothing stored") << QVariantMap() << fallback << true;
    QTest::newRow("stored") << QVariantMap{{comboKey, comboData(15, 9)}, {enabledKey, false}} << KeyCombo{15, M(9)} << false;
    // The same JSON is accepted as a string as well as as bytes.
    QTest::newRow("stored as text") << QVariantMap{{comboKey, QString::fromUtf8(comboData(15, 9))}} << KeyCombo{15, M(9)} << true;
    // 29 is the known 13 plus a further bit, 16. That bit survives loading instead of being masked
    // off or making the value unreadable.
    QTest::newRow("unknown bits kept") << QVariantMap{{comboKey, comboData(1, 29)}} << KeyCombo{1, M(29)} << true;
    // unreadable values fall back
    QTest::newRow("malformed JSON") << QVariantMap{{comboKey, QByteArray("{")}} << fallback << true;
    // A missing modifiers member is not read as zero; the whole combination is given up.
    QTest::newRow("missing member") << QVariantMap{{comboKey, QByteArray(R"({"keyCode":15})")}} << fallback << true;
    QTest::newRow("a number") << QVariantMap{{comboKey, 15}} << fallback << true;
    QTest::newRow("switch as text") << QVariantMap{{enabledKey, u"no"_qs}} << fallback << true;
    // a stored shortcut that would swallow ordinary typing is not used
    QTest::newRow("bare S") << QVariantMap{{comboKey, comboData(1, 0)}} << fallback << true;
    QTest::newRow("shift S") << QVariantMap{{comboKey, comboData(1, 2)}} << fallback << true;
    // Option alone is treated like shift alone: neither is enough to make a stored letter usable.
    QTest::newRow("option S") << QVariantMap{{comboKey, comboData(1, 4)}} << fallback << true;
    QTest::newRow("F5 alone") << QVariantMap{{comboKey, comboData(96, 0)}} << fallback << true;
    // The command bit does not rescue this one, because the key itself is a modifier.
    QTest::newRow("modifier key") << QVariantMap{{comboKey, comboData(55, 1)}} << fallback << true;
    // the reserved list is not applied at load
    QTest::newRow("command Q") << QVariantMap{{comboKey, comboData(12, 1)}} << KeyCombo{12, M::command} << true;
}

void tst_ShortcutCenter::storeLoad()
{
    QFETCH(QVariantMap, stored);
    QFETCH(KeyCombo, combo);
    QFETCH(bool, isEnabled);
    std::shared_ptr<test::RawDefaults> defaults = std::make_shared<test::RawDefaults>();
    defaults->values = stored;
    QCOMPARE(PreferenceStore(defaults).shortcutPreferences(), (ShortcutPreferences{combo, isEnabled}));
}

void tst_ShortcutCenter::storeSave()
{
    std::shared_ptr<test::RawDefaults> defaults = std::make_shared<test::RawDefaults>();
    PreferenceStore store(defaults);
    store.setShortcutPreferences({KeyCombo{1, M(29)}, false});
    // Checks the raw value as well as the round trip below, since a store that wrote and read the
    // same wrong format would pass the round trip alone.
    QCOMPARE(defaults->values.value(comboKey), QVariant(comboData(1, 29)));
    QCOMPARE(defaults->values.value(enabledKey), QVariant(false));
    QCOMPARE(store.shortcutPreferences(), (ShortcutPreferences{KeyCombo{1, M(29)}, false}));
}

void tst_ShortcutCenter::firstLaunchRegistersTheDefaultAndWritesNothing()
{
    // Has to come before the rig, whose constructor registers and logs. Qt Test also fails the
    // test if an announced message never arrives, so this checks the log line too.
    QTest::ignoreMessage(QtInfoMsg, "Registered global shortcut Ctrl+Alt+Super+S");
    Rig rig;
    QCOMPARE(rig.center->combo(), KeyCombo::defaultCapture());
    QVERIFY(rig.center->isEnabled());
    QVERIFY(rig.center->isActive());
    QCOMPARE(rig.center->problem(), std::nullopt);
    QCOMPARE(rig.hotKey->registered(), KeyCombo::defaultCapture());
    // The default is used without being stored, so the settings still show that nothing was
    // chosen.
    QVERIFY(rig.defaults->values.isEmpty());
}

void tst_ShortcutCenter::loadedAsOffRegistersNothing()
{
    Rig rig({}, {{enabledKey, false}});
    QVERIFY(!rig.center->isEnabled());
    QVERIFY(!rig.center->isActive());
    QCOMPARE(rig.hotKey->registered(), std::nullopt);
}

void tst_ShortcutCenter::startupFailureLeavesItEnabledButInactive()
{
    QTest::ignoreMessage(QtCriticalMsg, "Could not register Ctrl+Alt+Super+S: inUseByAnotherApp");
    // The only refused combination is the default, so the very first registration fails. The
    // user's wish to have it on is kept; only the active state and the problem tell of the
    // failure.
    Rig rig({KeyCombo::defaultCapture()});
    QVERIFY(rig.center->isEnabled());
    QVERIFY(!rig.center->isActive());
    QCOMPARE(rig.center->problem(), ShortcutProblem::inUseByAnotherApp());
    QCOMPARE(rig.hotKey->registered(), std::nullopt);
}

void tst_ShortcutCenter::switchingOffAndOn()
{
    Rig rig({KeyCombo::defaultCapture()});
    QVERIFY(rig.center->problem());
    // Lets the next registration succeed. Nothing is retried by this alone; the centre tries again
    // when it is switched on.
    rig.hotKey->heldElsewhere.clear();

    rig.center->setEnabled(false);
    QCOMPARE(rig.center->problem(), std::nullopt);
    QVERIFY(!rig.center->isActive());
    QCOMPARE(rig.hotKey->registered(), std::nullopt);
    QCOMPARE(rig.defaults->values.value(enabledKey), QVariant(false));

    // Created after switching off, so the single change expected at the end is the one from off to
    // on.
    QSignalSpy enabledChanges(rig.center.get(), &ShortcutCenter::isEnabledChanged);
    rig.center->setEnabled(true);
    QVERIFY(rig.center->isActive());
    QCOMPARE(rig.hotKey->registered(), KeyCombo::defaultCapture());
    QCOMPARE(rig.saved(), (ShortcutPreferences{KeyCombo::defaultCapture(), true}));
    // the same value again notifies nobody
    rig.center->setEnabled(true);
    QCOMPARE(enabledChanges.size(), 1);
}

void tst_ShortcutCenter::refusedChangeKeepsThePreviousShortcut_data()
{
    QTest::addColumn<KeyCombo>("combo");
    QTest::addColumn<bool>("heldElsewhere");
    QTest::addColumn<bool>("onTheDesktop");
    QTest::addColumn<ShortcutProblem>("problem");
    // The first three rows are refused for the combination itself. The last two use an acceptable
    // one and fail because of who holds it: the fake hot key in one, the desktop's list in the
    // other. Command with key 12 is refused here although loading accepts it.
    QTest::newRow("reserved") << KeyCombo{12, M::command} << false << false << ShortcutProblem::reservedBySystem(u"Quit"_qs);
    QTest::newRow("typing") << KeyCombo{0, M::shift} << false << false << ShortcutProblem::needsCommandOrControl();
    QTest::newRow("modifier key") << KeyCombo{55, M::command} << false << false << ShortcutProblem::modifierOnly();
    QTest::newRow("another program") << controlOptionCommandR << true << false << ShortcutProblem::inUseByAnotherApp();
    QTest::newRow("the desktop") << controlOptionCommandR << false << true
                                 << ShortcutProblem::reservedBySystem(u"the desktop’s keyboard shortcuts"_qs);
}

void tst_ShortcutCenter::refusedChangeKeepsThePreviousShortcut()
{
    QFETCH(KeyCombo, combo);
    QFETCH(bool, heldElsewhere);
    QFETCH(bool, onTheDesktop);
    QFETCH(ShortcutProblem, problem);
    Rig rig(heldElsewhere ? QSet{combo} : QSet<KeyCombo>());
    if (onTheDesktop)
        rig.desktop = {combo};
    // Both spies start after construction, so the activation at start-up is not counted.
    QSignalSpy activeChanges(rig.center.get(), &ShortcutCenter::isActiveChanged);
    QSignalSpy comboChanges(rig.center.get(), &ShortcutCenter::comboChanged);

    QVERIFY(!rig.center->change(combo));
    QCOMPARE(rig.center->problem(), problem);
    QCOMPARE(rig.center->combo(), KeyCombo::defaultCapture());
    // The old shortcut must still be registered after the refusal, and the zero count below also
    // rules out a visible off-and-on in between.
    QCOMPARE(rig.hotKey->registered(), KeyCombo::defaultCapture());
    QVERIFY(rig.center->isActive());
    QCOMPARE(activeChanges.size(), 0);
    QCOMPARE(comboChanges.size(), 0);
    QVERIFY(rig.defaults->values.isEmpty());
}

void tst_ShortcutCenter::acceptedChangeSavesAndClearsTheProblem()
{
    Rig rig;
    // A refused change first, so that there is a problem for the accepted one to clear.
    QVERIFY(!rig.center->change(KeyCombo{12, M::command}));
    QSignalSpy comboChanges(rig.center.get(), &ShortcutCenter::comboChanged);

    QTest::ignoreMessage(QtInfoMsg, "Changed global shortcut to Ctrl+Alt+Super+R");
    QVERIFY(rig.center->change(controlOptionCommandR));
    QCOMPARE(rig.center->combo(), controlOptionCommandR);
    QCOMPARE(comboChanges.size(), 1);
    QCOMPARE(rig.center->problem(), std::nullopt);
    QVERIFY(rig.center->isActive());
    QCOMPARE(rig.hotKey->registered(), controlOptionCommandR);
    QCOMPARE(rig.saved(), (ShortcutPreferences{controlOptionCommandR, true}));
}

void tst_ShortcutCenter::changeWhileOffSavesWithoutRegistering()
{
    Rig rig({}, {{enabledKey, false}});
    QVERIFY(rig.center->change(controlOptionCommandR));
    QCOMPARE(rig.center->combo(), controlOptionCommandR);
    QVERIFY(!rig.center->isActive());
    QCOMPARE(rig.hotKey->registered(), std::nullopt);
    // Changing the combination does not switch the shortcut on: the new keys are saved beside the
    // stored false.
    QCOMPARE(rig.saved(), (ShortcutPreferences{controlOptionCommandR, false}));
}

void tst_ShortcutCenter::recordingSuspendsTheShortcut()
{
    Rig rig;
    // Leaves the "Quit" problem behind, which is expected again after recording.
    QVERIFY(!rig.center->change(KeyCombo{12, M::command}));

    rig.center->beginRecording();
    QVERIFY(rig.center->isRecording());
    // Recording releases the registration but is not the same as switching off: the shortcut comes
    // back by itself when recording ends.
    QVERIFY(!rig.center->isActive());
    QCOMPARE(rig.hotKey->registered(), std::nullopt);
    // switching on while recording still registers nothing
    rig.center->setEnabled(true);
    QCOMPARE(rig.hotKey->registered(), std::nullopt);
    // A refusal while recording must not bring the old shortcut back early; that is left to
    // endRecording.
    QVERIFY(!rig.center->change(KeyCombo{12, M::command}));

    rig.center->endRecording();
    QVERIFY(!rig.center->isRecording());
    QVERIFY(rig.center->isActive());
    QCOMPARE(rig.hotKey->registered(), KeyCombo::defaultCapture());
    // re-registering at the end of recording does not clear the last problem
    QCOMPARE(rig.center->problem(), ShortcutProblem::reservedBySystem(u"Quit"_qs));
}

void tst_ShortcutCenter::pressRunsTheTrigger()
{
    Rig rig;
    int triggered = 0;
    QObject::connect(rig.center.get(), &ShortcutCenter::triggered, rig.center.get(), [&] { ++triggered; });
    QTest::ignoreMessage(QtInfoMsg, "Global shortcut pressed");
    rig.hotKey->press();
    QCOMPARE(triggered, 1);
    // a press delivered after the centre is gone runs nothing
    const GlobalHotKey::Action action = rig.hotKey->action();
    rig.center.reset();
    action();
    QCOMPARE(triggered, 1);
}

void tst_ShortcutCenter::aLostRegistrationLeavesItInactiveWithItsProblem()
{
    Rig rig;
    QVERIFY(rig.center->isActive());
    // Counts only the loss: the activation at start-up came before it, and the count is read
    // before the retry.
    QSignalSpy active(rig.center.get(), &ShortcutCenter::isActiveChanged);
    QTest::ignoreMessage(QtCriticalMsg, "Could not register Ctrl+Alt+Super+S: inUseByAnotherApp");
    rig.hotKey->loseRegistration(ShortcutProblem::inUseByAnotherApp());
    QVERIFY(!rig.center->isActive());
    QCOMPARE(active.size(), 1);
    QCOMPARE(rig.center->problem(), ShortcutProblem::inUseByAnotherApp());
    QVERIFY(rig.center->isEnabled()); // still wanted: switching it on again retries
    // The value is already true, so this is a retry and not a change. A setter that returned early
    // on an equal value would leave the shortcut dead; here nothing is held elsewhere, so the
    // retry succeeds and clears the problem.
    rig.center->setEnabled(true);
    QVERIFY(rig.center->isActive());
    QCOMPARE(rig.center->problem(), std::nullopt);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_ShortcutCenter)
#include "tst_shortcutcenter.moc"
