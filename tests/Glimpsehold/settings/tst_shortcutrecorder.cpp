/*
 * Runs the key-to-outcome rules on their own, then drives a real recorder widget over a real
 * shortcut center whose global hot key is a fake. A click puts the center into recording, which
 * unregisters the hot key; a key press then ends in a new shortcut, a refusal or a cancel, and the
 * tests read the result from the center, the fake, the stored values and the widget's text. QtTest
 * calls init() before and cleanup() after every test function and data row, so each starts from
 * the default shortcut with empty storage.
 */
#include "settings/ShortcutRecorderView.h"
#include "persistence/PreferenceStore.h"
#include "services/shortcut/RecorderKeys.h"
#include "services/shortcut/ShortcutCenter.h"

#include "ShortcutDoubles.h"
#include "ShortcutPrinting.h"
#include "TestMain.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace glimpsehold;
using M = KeyCombo::Modifiers;
using Kind = RecorderKeys::Outcome::Kind;

// QFETCH and addColumn carry the outcome through QVariant, which needs this declaration. It has to
// stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(glimpsehold::RecorderKeys::Outcome)

namespace {
constexpr auto allThree = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
// Qt's Ctrl, Alt and Super pressed together with R; the "ctrl alt super R" row below ties this
// value to that press.
const KeyCombo controlOptionCommandR{15, M(13)};
} // namespace

class tst_ShortcutRecorder : public QObject {
    Q_OBJECT
private slots:
    void outcome_data();
    void outcome();
    void init();
    void cleanup();
    void showsTheShortcut();
    void clickStartsRecording();
    void modifierPressKeepsRecordingAndEscapeRestores();
    void recordsANewShortcut();
    void recordsTheCurrentShortcut();
    void refusedShortcutKeepsTheOldOne();
    void hidingOrClickingAgainCancels();
    void pressesReachNoWindowWhileRecording();

private:
    // Shared with the center's store, so a second PreferenceStore built on it reads what the
    // center wrote. It lives across tests, which is why init() empties it.
    std::shared_ptr<test::RawDefaults> m_defaults = std::make_shared<test::RawDefaults>();
    // Owned by m_center; valid until cleanup() resets the center.
    test::FakeGlobalHotKey *m_hotKey = nullptr;
    std::unique_ptr<ShortcutCenter> m_center;
    std::unique_ptr<QWidget> m_window;
    // Owned, like m_field, by m_window through its layout; both pointers are stale once the window
    // is reset.
    ShortcutRecorderView *m_view = nullptr;
    QLineEdit *m_field = nullptr;
};

void tst_ShortcutRecorder::outcome_data()
{
    // Rows must stream their values in the order of these columns and in exactly these types.
    // QtTest asserts on a mismatch, so enum values are wrapped in int() and
    // Qt::KeyboardModifiers().
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<Qt::KeyboardModifiers>("qtModifiers");
    QTest::addColumn<RecorderKeys::Outcome>("outcome");
    // A default outcome means that recording goes on.
    const RecorderKeys::Outcome keep;
    // Qt reports these on their own; they only begin a combination
    QTest::newRow("ctrl") << int(Qt::Key_Control) << Qt::KeyboardModifiers(Qt::ControlModifier) << keep;
    QTest::newRow("shift") << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier) << keep;
    QTest::newRow("alt") << int(Qt::Key_Alt) << Qt::KeyboardModifiers(Qt::AltModifier) << keep;
    QTest::newRow("super") << int(Qt::Key_Super_L) << Qt::KeyboardModifiers(Qt::MetaModifier) << keep;
    // Modifiers already held make no difference: a modifier key never completes a combination.
    QTest::newRow("meta") << int(Qt::Key_Meta) << Qt::KeyboardModifiers(allThree) << keep;
    QTest::newRow("caps lock") << int(Qt::Key_CapsLock) << Qt::KeyboardModifiers() << keep;
    // A key that can't be part of a shortcut is passed over even with Ctrl held, rather than
    // ending the recording.
    QTest::newRow("media key") << int(Qt::Key_VolumeMute) << Qt::KeyboardModifiers(Qt::ControlModifier) << keep;
    // Escape alone cancels; with a modifier it is a combination
    QTest::newRow("escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << RecorderKeys::Outcome{Kind::cancel, {}};
    // Shows the mapping too: Qt's Alt and Ctrl come out as option and command.
    QTest::newRow("option escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::AltModifier | Qt::ControlModifier)
                                   << RecorderKeys::Outcome{Kind::record, KeyCombo{53, M::option | M::command}};
    QTest::newRow("ctrl alt super R") << int(Qt::Key_R) << Qt::KeyboardModifiers(allThree)
                                      << RecorderKeys::Outcome{Kind::record, controlOptionCommandR};
    // the rules judge a plain key later
    QTest::newRow("F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers() << RecorderKeys::Outcome{Kind::record, KeyCombo{96, M()}};
}

void tst_ShortcutRecorder::outcome()
{
    QFETCH(int, qtKey);
    QFETCH(Qt::KeyboardModifiers, qtModifiers);
    QFETCH(RecorderKeys::Outcome, outcome);
    QVERIFY(RecorderKeys::outcome(qtKey, qtModifiers) == outcome);
}

void tst_ShortcutRecorder::init()
{
    m_defaults->values.clear();
    auto hotKey = std::make_unique<test::FakeGlobalHotKey>();
    // Take the pointer before the move below hands the fake to the center; afterwards hotKey is
    // null.
    m_hotKey = hotKey.get();
    // The callback returns an empty list, so no combination from it can affect a result.
    m_center = std::make_unique<ShortcutCenter>(PreferenceStore(m_defaults), std::move(hotKey),
                                                [] { return QList<KeyCombo>(); });
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_view = new ShortcutRecorderView(*m_center);
    m_field = new QLineEdit;
    layout->addWidget(m_view);
    layout->addWidget(m_field);
    m_window->show();
    // Clicks need a window that is on screen. When this fails, QtTest doesn't run the test
    // function.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_ShortcutRecorder::cleanup()
{
    // The view was built on a reference to the center, so the window that owns it goes first.
    m_window.reset();
    m_center.reset();
}

void tst_ShortcutRecorder::showsTheShortcut()
{
    QCOMPARE(m_view->text(), u"Ctrl+Alt+Super+S"_qs);
    QCOMPARE(m_view->toolTip(), u"Click to record a new shortcut"_qs);
    QCOMPARE(m_view->accessibleName(), u"Capture shortcut Ctrl+Alt+Super+S"_qs);
    QVERIFY(m_view->minimumWidth() >= 120);
}

void tst_ShortcutRecorder::clickStartsRecording()
{
    QTest::mouseClick(m_view, Qt::LeftButton);
    QVERIFY(m_center->isRecording());
    QCOMPARE(m_hotKey->registered(), std::nullopt); // the shortcut reaches the recorder now
    QCOMPARE(m_view->text(), u"Type shortcut…"_qs);
    QCOMPARE(m_view->toolTip(), u"Press the new shortcut, or Escape to cancel"_qs);
}

void tst_ShortcutRecorder::modifierPressKeepsRecordingAndEscapeRestores()
{
    QTest::mouseClick(m_view, Qt::LeftButton);
    // Each keyClick is a press and a release, so letting a modifier go doesn't end the recording
    // either.
    QTest::keyClick(m_view, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(m_view, Qt::Key_Meta, Qt::ControlModifier | Qt::MetaModifier);
    QTest::keyClick(m_view, Qt::Key_Alt, allThree);
    QVERIFY(m_center->isRecording());

    QTest::keyClick(m_view, Qt::Key_Escape);
    QVERIFY(!m_center->isRecording());
    QCOMPARE(m_center->combo(), KeyCombo::defaultCapture());
    QCOMPARE(m_hotKey->registered(), KeyCombo::defaultCapture());
    QVERIFY(m_center->isActive());
    // Neither building the center nor a cancelled recording writes a preference.
    QVERIFY(m_defaults->values.isEmpty());
    QCOMPARE(m_view->text(), u"Ctrl+Alt+Super+S"_qs);
}

void tst_ShortcutRecorder::recordsANewShortcut()
{
    QTest::mouseClick(m_view, Qt::LeftButton);
    QTest::keyClick(m_view, Qt::Key_R, allThree);
    QVERIFY(!m_center->isRecording());
    QCOMPARE(m_center->combo(), controlOptionCommandR);
    QCOMPARE(m_hotKey->registered(), controlOptionCommandR);
    // A fresh store over the same values shows that the shortcut was saved and not just held in
    // the center.
    QCOMPARE(PreferenceStore(m_defaults).shortcutPreferences().combo, controlOptionCommandR);
    QCOMPARE(m_view->text(), u"Ctrl+Alt+Super+R"_qs);
    QCOMPARE(m_view->accessibleName(), u"Capture shortcut Ctrl+Alt+Super+R"_qs);
}

void tst_ShortcutRecorder::recordsTheCurrentShortcut()
{
    // Watching starts before the click, so a trigger at any point of the recording would be
    // counted.
    QSignalSpy triggered(m_center.get(), &ShortcutCenter::triggered);
    QTest::mouseClick(m_view, Qt::LeftButton);
    // The default shortcut itself. It is unregistered while recording, so pressing it must be
    // taken as the answer: it triggers nothing and is no clash with itself.
    QTest::keyClick(m_view, Qt::Key_S, allThree);
    QCOMPARE(triggered.count(), 0);
    QVERIFY(!m_center->isRecording());
    QCOMPARE(m_center->problem(), std::nullopt);
    QCOMPARE(m_hotKey->registered(), KeyCombo::defaultCapture());
    QVERIFY(m_center->isActive());
}

void tst_ShortcutRecorder::refusedShortcutKeepsTheOldOne()
{
    QTest::mouseClick(m_view, Qt::LeftButton);
    // Ctrl maps to command, so this is judged as the Quit combination. The refusal ends the
    // recording and puts the old shortcut back.
    QTest::keyClick(m_view, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!m_center->isRecording());
    QVERIFY(m_center->problem());
    QCOMPARE(m_center->problem()->message(), u"That shortcut is used by the system (Quit). Choose another."_qs);
    QCOMPARE(m_center->combo(), KeyCombo::defaultCapture());
    QCOMPARE(m_hotKey->registered(), KeyCombo::defaultCapture());
}

void tst_ShortcutRecorder::hidingOrClickingAgainCancels()
{
    QTest::mouseClick(m_view, Qt::LeftButton);
    // The second click on the view ends the recording, with the hot key registered again.
    QTest::mouseClick(m_view, Qt::LeftButton);
    QVERIFY(!m_center->isRecording());
    QCOMPARE(m_hotKey->registered(), KeyCombo::defaultCapture());

    QTest::mouseClick(m_view, Qt::LeftButton);
    m_window->hide();
    QVERIFY(!m_center->isRecording());
    QCOMPARE(m_hotKey->registered(), KeyCombo::defaultCapture());
    // no longer listening: a later press changes nothing
    QTest::keyClick(m_field, Qt::Key_R, allThree);
    QCOMPARE(m_center->combo(), KeyCombo::defaultCapture());
}

// Keys go to the text field here, not to the recorder, so these checks hold only if recording
// takes presses for the whole application.
void tst_ShortcutRecorder::pressesReachNoWindowWhileRecording()
{
    int quits = 0;
    auto *quit = new QAction(m_window.get());
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, [&] { ++quits; });
    m_window->addAction(quit);
    // A QAction's shortcut works by default only in the active window; without this the first
    // press would prove nothing.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_field->setFocus();
    QTest::keyClick(m_field, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(quits, 1); // the shortcut works outside recording

    // a menu shortcut is recorded, not run
    QTest::mouseClick(m_view, Qt::LeftButton);
    // The same press that ran the action a moment ago: quits stays at 1, and the recorder refuses
    // the combination.
    QTest::keyClick(m_field, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(quits, 1);
    QVERIFY(!m_center->isRecording());
    QCOMPARE(m_center->problem()->message(), u"That shortcut is used by the system (Quit). Choose another."_qs);

    // typing is recorded, not typed
    QTest::mouseClick(m_view, Qt::LeftButton);
    // Shift alone keeps the recording open; Shift+A then ends it and is refused for lacking Ctrl
    // or Super. That this problem replaces the Quit one shows the second recording was judged
    // anew.
    QTest::keyClick(m_field, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClick(m_field, Qt::Key_A, Qt::ShiftModifier);
    QCOMPARE(m_field->text(), QString());
    QCOMPARE(m_center->problem(), ShortcutProblem::needsCommandOrControl());
}

GLIMPSEHOLD_TEST_MAIN(tst_ShortcutRecorder)
#include "tst_shortcutrecorder.moc"
