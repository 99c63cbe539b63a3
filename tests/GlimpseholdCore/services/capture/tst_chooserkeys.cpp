/*
 * Runs a table of key presses through ChooserKeys::action and compares each result with the
 * choose, cancel or ignore outcome listed beside it. action_data fills the table, and Qt Test then
 * calls action once per row, pairing the two by the _data suffix. The metatype declarations and
 * the toString specialization come first because the columns and the comparison below rely on
 * them.
 */
#include "models/KeyCodes.h"
#include "services/capture/ChooserKeys.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;
using M = KeyCombo::Modifiers;
using Action = ChooserKeyAction;

Q_DECLARE_METATYPE(glimpsehold::ChooserKeyAction)
Q_DECLARE_METATYPE(glimpsehold::KeyCombo::Modifiers)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace QTest {
// QCOMPARE calls this to print both values when a row fails. It frees the returned text with
// delete[], hence the qstrdup.
template <> inline char *toString(const ChooserKeyAction &action)
{
    // Indexed by the numeric value of kind, so the order here has to follow the enum's. A new kind
    // needs an entry too, or the lookup runs past the end.
    const char *kinds[] = {"choose", "cancel", "ignore"};
    return qstrdup(qUtf8Printable(QString::fromLatin1(kinds[int(action.kind)])
                                  + (action.mode ? u" "_qs + rawValue(*action.mode) : QString())));
}
} // namespace QTest

class tst_ChooserKeys : public QObject {
    Q_OBJECT
private slots:
    void action_data();
    void action();
};

void tst_ChooserKeys::action_data()
{
    QTest::addColumn<std::optional<QString>>("characters");
    QTest::addColumn<quint32>("keyCode");
    QTest::addColumn<M>("modifiers");
    QTest::addColumn<bool>("isRepeat");
    QTest::addColumn<Action>("expected");
    const quint32 w = 13;
    // Zero is an ordinary key code in this table, so it cannot double as "no key".
    const quint32 a = 0;
    const std::optional<QString> none;
    const std::optional<QString> escape(u"\x1b"_qs);

    // the three letters, by the character the layout gives
    QTest::newRow("s") << std::optional(u"s"_qs) << KeyCodes::s << M() << false << Action::choose(CaptureMode::entireScreen);
    QTest::newRow("w") << std::optional(u"w"_qs) << w << M() << false << Action::choose(CaptureMode::window);
    QTest::newRow("a") << std::optional(u"a"_qs) << a << M() << false << Action::choose(CaptureMode::area);
    QTest::newRow("shift S chooses") << std::optional(u"S"_qs) << KeyCodes::s << M::shift << false
                                     << Action::choose(CaptureMode::entireScreen);
    // Character and key code disagree on purpose: the code is that of s, yet the result is area,
    // so the character decides.
    QTest::newRow("A on another key position") << std::optional(u"A"_qs) << KeyCodes::s << M() << false
                                               << Action::choose(CaptureMode::area);
    QTest::newRow("only the first character counts") << std::optional(u"wx"_qs) << w << M() << false
                                                     << Action::choose(CaptureMode::window);
    // Escape cancels, whatever is held and even repeating
    QTest::newRow("escape") << escape << KeyCodes::escape << M() << false << Action::cancel();
    QTest::newRow("ctrl escape") << escape << KeyCodes::escape << M::command << false << Action::cancel();
    QTest::newRow("escape repeating") << escape << KeyCodes::escape << M() << true << Action::cancel();
    // With no character to go by, the key code alone has to be enough to cancel.
    QTest::newRow("escape without characters") << none << KeyCodes::escape << M() << false << Action::cancel();
    // left for the panel
    QTest::newRow("ctrl S") << std::optional(u"s"_qs) << KeyCodes::s << M::command << false << Action::ignore();
    // In the row names ctrl stands for command, alt for option and super for control.
    QTest::newRow("alt W") << std::optional(u"w"_qs) << w << M::option << false << Action::ignore();
    QTest::newRow("super A") << std::optional(u"a"_qs) << a << M::control << false << Action::ignore();
    QTest::newRow("the capture shortcut again") << std::optional(u"s"_qs) << KeyCodes::s
                                                << M{M::command, M::option, M::control} << false << Action::ignore();
    // Differs from the first row in isRepeat alone, which turns choose into ignore.
    QTest::newRow("a held S repeating") << std::optional(u"s"_qs) << KeyCodes::s << M() << true << Action::ignore();
    // The key code of s does not stand in for a missing character.
    QTest::newRow("no characters") << none << KeyCodes::s << M() << false << Action::ignore();
    QTest::newRow("empty characters") << std::optional(QString()) << KeyCodes::s << M() << false << Action::ignore();
    QTest::newRow("another letter") << std::optional(u"d"_qs) << quint32(2) << M() << false << Action::ignore();
}

void tst_ChooserKeys::action()
{
    QFETCH(std::optional<QString>, characters);
    QFETCH(quint32, keyCode);
    QFETCH(M, modifiers);
    QFETCH(bool, isRepeat);
    QFETCH(Action, expected);
    QCOMPARE(ChooserKeys::action(characters, keyCode, modifiers, isRepeat), expected);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_ChooserKeys)
#include "tst_chooserkeys.moc"
