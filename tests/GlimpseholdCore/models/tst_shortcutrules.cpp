/*
 * Checks whether a key combination may become the capture shortcut, and how each refusal is
 * worded. The rules run in a fixed order: a bare modifier key, then the need for command or
 * control, then the reserved list, then the shortcuts the desktop holds. The first rule that
 * applies supplies the problem, and an empty optional means accepted. The rows of the large table
 * follow the same order.
 */
#include "models/ShortcutRules.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;
using M = KeyCombo::Modifiers;

class tst_ShortcutRules : public QObject {
    Q_OBJECT
private slots:
    void messages_data();
    void messages();
    void reservedTable();
    void problem_data();
    void problem();
};

void tst_ShortcutRules::messages_data()
{
    QTest::addColumn<ShortcutProblem>("problem");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("description"); // what the log prints
    // The reserved shortcut's name goes into the message but not into the description, which gives
    // just the kind.
    QTest::newRow("reserved") << ShortcutProblem::reservedBySystem(u"Quit"_qs)
                              << u"That shortcut is used by the system (Quit). Choose another."_qs
                              << u"reservedBySystem"_qs;
    // The status code appears unchanged in both texts, minus sign included.
    QTest::newRow("negative status") << ShortcutProblem::registrationFailed(-1)
                                     << u"The system couldn’t register that shortcut (error -1)."_qs
                                     << u"registrationFailed(-1)"_qs;
    QTest::newRow("X error") << ShortcutProblem::registrationFailed(2)
                             << u"The system couldn’t register that shortcut (error 2)."_qs
                             << u"registrationFailed(2)"_qs;
    QTest::newRow("needs ctrl or super") << ShortcutProblem::needsCommandOrControl()
                                         << u"Include Ctrl or Super so ordinary typing isn’t affected."_qs
                                         << u"needsCommandOrControl"_qs;
    QTest::newRow("modifier only") << ShortcutProblem::modifierOnly() << u"Add a key to the modifiers."_qs
                                   << u"modifierOnly"_qs;
    QTest::newRow("in use") << ShortcutProblem::inUseByAnotherApp()
                            << u"Another app is already using that shortcut. Choose another."_qs
                            << u"inUseByAnotherApp"_qs;
}

void tst_ShortcutRules::messages()
{
    QFETCH(ShortcutProblem, problem);
    QFETCH(QString, message);
    QFETCH(QString, description);
    QCOMPARE(problem.message(), message);
    // what() returns bytes, so it is decoded as UTF-8 before comparing; the messages hold curly
    // apostrophes that another encoding would garble.
    QCOMPARE(QString::fromUtf8(problem.what()), message);
    QCOMPARE(problem.description(), description);
}

void tst_ShortcutRules::reservedTable()
{
    // The list is counted twice, as rows and as distinct combinations, so a repeated combination
    // shows up as a smaller set. Adding a row means raising both numbers.
    const auto &rows = ShortcutRules::reserved();
    QCOMPARE(rows.size(), 18);
    QSet<KeyCombo> distinct;
    for (const auto &row : rows)
        distinct.insert(row.combo);
    QCOMPARE(distinct.size(), 18);
    // no row for ⌃⇧⌘5
    QVERIFY(!distinct.contains(KeyCombo{23, M(11)}));
}

void tst_ShortcutRules::problem_data()
{
    QTest::addColumn<KeyCombo>("combo");
    QTest::addColumn<QList<KeyCombo>>("system");
    QTest::addColumn<QString>("message"); // empty: accepted
    const QList<KeyCombo> none;
    const QString desktop = u"That shortcut is used by the system (the desktop’s keyboard shortcuts). Choose another."_qs;
    // modifier keys come first, whatever is held
    QTest::newRow("command key with command") << KeyCombo{55, M::command} << none << u"Add a key to the modifiers."_qs;
    QTest::newRow("shift key alone") << KeyCombo{56, M()} << none << u"Add a key to the modifiers."_qs;
    // ⌘ or ⌃ for every key
    const QString needs = u"Include Ctrl or Super so ordinary typing isn’t affected."_qs;
    QTest::newRow("F5 alone") << KeyCombo{96, M()} << none << needs;
    QTest::newRow("shift A") << KeyCombo{0, M::shift} << none << needs;
    // Option and shift, alone, do not count: they still produce ordinary characters or leave the
    // key as it is.
    QTest::newRow("option escape") << KeyCombo{53, M::option} << none << needs;
    // Bit 16 is no known modifier, so it cannot stand in for command or control.
    QTest::newRow("unknown bits only") << KeyCombo{1, M(16)} << none << needs;
    // the reserved list: exact matches only
    QTest::newRow("command Q") << KeyCombo{12, M::command} << none
                               << u"That shortcut is used by the system (Quit). Choose another."_qs;
    // Same key as the row above, but control added leads to another entry with its own name, since
    // the whole modifier set is compared.
    QTest::newRow("control command Q") << KeyCombo{12, M::control | M::command} << none
                                       << u"That shortcut is used by the system (Lock Screen). Choose another."_qs;
    QTest::newRow("option command escape") << KeyCombo{53, M::option | M::command} << none
                                           << u"That shortcut is used by the system (Force Quit). Choose another."_qs;
    QTest::newRow("shift command 5") << KeyCombo{23, M::shift | M::command} << none
                                     << u"That shortcut is used by the system (Screenshot). Choose another."_qs;
    QTest::newRow("command space") << KeyCombo{49, M::command} << none
                                   << u"That shortcut is used by the system (desktop search). Choose another."_qs;
    // Control alone is enough for the second rule, so the refusal has to come from the reserved
    // list.
    QTest::newRow("control space passes rule 2") << KeyCombo{49, M::control} << none
                                                 << u"That shortcut is used by the system (Input Sources). Choose another."_qs;
    QTest::newRow("extra modifier") << KeyCombo{20, M::option | M::shift | M::command} << none << QString();
    // Command Q with an unknown bit added is no longer equal to the reserved entry. The bit is not
    // masked off before the lookup, so the combination is accepted.
    QTest::newRow("extra unknown bit") << KeyCombo{12, M(1 | 16)} << none << QString();
    // 11 is 8 + 2 + 1, the bits of control, shift and command together. Shift command 5 is
    // reserved, yet adding control makes it free.
    QTest::newRow("control shift command 5") << KeyCombo{23, M(11)} << none << QString();
    // the desktop's own shortcuts, after the reserved list
    QTest::newRow("desktop holds it") << KeyCombo{1, M::control | M::command}
                                      << QList<KeyCombo>{KeyCombo{1, M::control | M::command}} << desktop;
    // The combination is in both lists, and the message names Quit instead of the desktop's
    // shortcuts.
    QTest::newRow("reserved wins") << KeyCombo{12, M::command} << QList<KeyCombo>{KeyCombo{12, M::command}}
                                   << u"That shortcut is used by the system (Quit). Choose another."_qs;
    // A filled desktop list does no harm as long as the combination itself is not in it.
    QTest::newRow("desktop holds another") << KeyCombo::defaultCapture()
                                           << QList<KeyCombo>{KeyCombo{1, M::control | M::command}} << QString();
    QTest::newRow("default") << KeyCombo::defaultCapture() << none << QString();
}

void tst_ShortcutRules::problem()
{
    QFETCH(KeyCombo, combo);
    QFETCH(QList<KeyCombo>, system);
    QFETCH(QString, message);
    const auto problem = ShortcutRules::problem(combo, system);
    // An accepted combination is compared as an empty string. That is unambiguous because every
    // problem has a message with text, as the table of messages shows.
    QCOMPARE(problem ? problem->message() : QString(), message);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_ShortcutRules)
#include "tst_shortcutrules.moc"
