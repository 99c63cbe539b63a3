/*
 * Drives a CaptureChooser on two made-up screens and checks where its panel opens, which input
 * picks a capture mode and which input only closes it. Before each test or data row, init() builds
 * a new chooser and a listener that appends each chosen mode to m_chosen. Tests then show the
 * chooser, feed it input through press() or a mouse click, and compare that list and isOpen() with
 * what they expect. Key events go straight to the panel, so those results can be read as soon as
 * press() returns.
 */
#include "OffscreenScreens.h"
#include "TestMain.h"
#include "capture/CaptureChooser.h"
#include "capture/CaptureChooserView.h"
#include "capture/ChooserPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>

using namespace glimpsehold;

// QTest takes a type as a data column only once it is a known metatype; keys_data() and keys()
// pass the expected mode this way.
Q_DECLARE_METATYPE(std::optional<glimpsehold::CaptureMode>)

namespace {
// Side by side and of different sizes, so a panel centred on the wrong screen cannot pass for one
// on the right screen.
const QRect leftScreen(0, 0, 1000, 700);
const QRect rightScreen(1000, 0, 800, 600);
} // namespace

class tst_CaptureChooser : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensCentredOnTheScreenUnderThePointer();
    void showingAgainCloses();
    void keys_data();
    void keys();
    void aHeldKeyChoosesOnce();
    void clickingARowChoosesIt();
    void losingTheKeyboardClosesSilently();
    void closesWithoutAListenerToo();

private:
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {},
               bool autoRepeat = false);

    std::unique_ptr<CaptureChooser> m_chooser;
    QList<CaptureMode> m_chosen;
    // Written by the listener at the moment of the choice, since by the time a test looks, the
    // chooser may have closed anyway.
    bool m_openWhenChosen = false;
};

void tst_CaptureChooser::init()
{
    m_chooser = std::make_unique<CaptureChooser>();
    m_chosen.clear();
    // The lambda runs inside the signal's emission, so it sees whether the panel or any popup is
    // still up just then. Having this object as the receiver is what lets a test cut the listener
    // off with disconnect(this).
    connect(m_chooser.get(), &CaptureChooserPresenting::chosen, this, [this](CaptureMode mode) {
        m_openWhenChosen = m_chooser->isOpen() || QApplication::activePopupWidget();
        m_chosen.append(mode);
    });
    // A known starting place on the left screen; the placement test moves the pointer to the other
    // one.
    QCursor::setPos(leftScreen.center());
}

void tst_CaptureChooser::cleanup()
{
    m_chooser.reset();
    QTest::qWait(0); // the closed panels are deleted later
}

void tst_CaptureChooser::press(int key, Qt::KeyboardModifiers modifiers, const QString &text, bool autoRepeat)
{
    QWidget *panel = m_chooser->panel();
    QVERIFY(panel);
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(panel, &event);
}

void tst_CaptureChooser::opensCentredOnTheScreenUnderThePointer()
{
    QCOMPARE(QGuiApplication::screens().size(), 2);
    // At (1700, 500), well away from the right screen's centre at (1400, 300), so a panel placed
    // at the pointer itself would fail.
    QCursor::setPos(rightScreen.topLeft() + QPoint(700, 500));
    m_chooser->show(u"Ctrl+Alt+Super+S"_qs);
    QVERIFY(m_chooser->isOpen());
    ChooserPanel *panel = m_chooser->panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCOMPARE(panel->width(), CaptureChooserView::width);
    QVERIFY(panel->height() > 100);
    // centred to the nearest point
    const QPointF offCentre = QRectF(panel->geometry()).center() - QRectF(rightScreen).center();
    // Windows sit on whole points, so an odd size cannot be centred exactly: a panel 361 wide at x
    // 1220 has its centre at 1400.5, half a point off.
    QVERIFY2(qAbs(offCentre.x()) <= 0.5 && qAbs(offCentre.y()) <= 0.5, qPrintable(QDebug::toString(panel->geometry())));
    QVERIFY(panel->windowFlags().testFlag(Qt::Popup));

    const auto *view = panel->findChild<CaptureChooserView *>();
    QCOMPARE(view->shortcut(), u"Ctrl+Alt+Super+S"_qs);
    QStringList rows;
    for (const QAbstractButton *row : panel->findChildren<QAbstractButton *>())
        rows.append(row->accessibleName());
    QCOMPARE(rows, (QStringList{u"Entire Screen, key S"_qs, u"Window, key W"_qs, u"Selected Area, key A"_qs}));
}

void tst_CaptureChooser::showingAgainCloses()
{
    m_chooser->show(std::nullopt);
    // A QPointer turns null when the panel is deleted, which happens only once the event loop
    // runs, hence the QTRY_VERIFY below.
    QPointer<ChooserPanel> first = m_chooser->panel();
    m_chooser->show(std::nullopt);
    QVERIFY(!m_chooser->isOpen());
    QTRY_VERIFY(first.isNull());
    m_chooser->show(std::nullopt); // a new panel every time
    QVERIFY(m_chooser->isOpen());
    QVERIFY(m_chooser->panel() != first);
    QVERIFY(m_chosen.isEmpty());
}

void tst_CaptureChooser::keys_data()
{
    // Rows end in one of three ways: a mode is chosen and the chooser closes, it closes with
    // nothing chosen, or the key is ignored and it stays open.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<std::optional<CaptureMode>>("chosen");
    const auto none = Qt::KeyboardModifiers();
    QTest::newRow("S") << int(Qt::Key_S) << none << u"s"_qs << false << std::optional(CaptureMode::entireScreen);
    QTest::newRow("W") << int(Qt::Key_W) << none << u"w"_qs << false << std::optional(CaptureMode::window);
    QTest::newRow("A") << int(Qt::Key_A) << none << u"a"_qs << false << std::optional(CaptureMode::area);
    QTest::newRow("shift S") << int(Qt::Key_S) << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"S"_qs << false
                             << std::optional(CaptureMode::entireScreen);
    QTest::newRow("escape") << int(Qt::Key_Escape) << none << u"\x1b"_qs << false << std::optional<CaptureMode>();
    // No text comes with this one, so Escape has to be known by its key code.
    QTest::newRow("ctrl escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ControlModifier) << QString()
                                 << false << std::optional<CaptureMode>();
    QTest::newRow("ctrl S") << int(Qt::Key_S) << Qt::KeyboardModifiers(Qt::ControlModifier) << u"\x13"_qs << true
                            << std::optional<CaptureMode>();
    // The text is the same plain "w" that chooses a window without Alt, so the modifier alone must
    // rule it out.
    QTest::newRow("alt W") << int(Qt::Key_W) << Qt::KeyboardModifiers(Qt::AltModifier) << u"w"_qs << true
                           << std::optional<CaptureMode>();
    QTest::newRow("super A") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::MetaModifier) << u"a"_qs << true
                             << std::optional<CaptureMode>();
    QTest::newRow("D") << int(Qt::Key_D) << none << u"d"_qs << true << std::optional<CaptureMode>();
    QTest::newRow("no characters") << int(Qt::Key_F5) << none << QString() << true << std::optional<CaptureMode>();
}

void tst_CaptureChooser::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, staysOpen);
    QFETCH(std::optional<CaptureMode>, chosen);
    m_chooser->show(std::nullopt);
    press(key, modifiers, text);
    QCOMPARE(m_chooser->isOpen(), staysOpen);
    // Comparing whole lists also catches a mode reported twice.
    QCOMPARE(m_chosen, chosen ? QList{*chosen} : QList<CaptureMode>());
    QVERIFY(!m_openWhenChosen); // closed before the capture starts
}

void tst_CaptureChooser::aHeldKeyChoosesOnce()
{
    m_chooser->show(std::nullopt);
    QPointer<ChooserPanel> panel = m_chooser->panel();
    press(Qt::Key_W, Qt::NoModifier, u"w"_qs);
    // the repeats that follow reach the panel while it goes away
    for (int i = 0; i < 3; ++i) {
        // Sent to the remembered panel rather than through press(), which would ask the chooser
        // for its current one.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, u"w"_qs, true);
        if (panel)
            QApplication::sendEvent(panel, &repeat);
    }
    QCOMPARE(m_chosen, QList{CaptureMode::window});
}

void tst_CaptureChooser::clickingARowChoosesIt()
{
    m_chooser->show(std::nullopt);
    QVERIFY(QTest::qWaitForWindowExposed(m_chooser->panel()));
    QAbstractButton *area = nullptr;
    for (QAbstractButton *row : m_chooser->panel()->findChildren<QAbstractButton *>()) {
        if (row->accessibleName().startsWith(u"Selected Area"_qs))
            area = row;
    }
    QVERIFY(area);
    // Five points from the right edge, so the row has to answer across its width.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() - 5, area->height() / 2));
    QCOMPARE(m_chosen, QList{CaptureMode::area});
    QVERIFY(!m_chooser->isOpen());
}

void tst_CaptureChooser::losingTheKeyboardClosesSilently()
{
    m_chooser->show(std::nullopt);
    QVERIFY(QTest::qWaitForWindowExposed(m_chooser->panel()));
    // what a click outside does to a popup
    m_chooser->panel()->close();
    // The panel was closed directly, so the chooser must notice without its own dismiss() being
    // called.
    QVERIFY(!m_chooser->isOpen());
    QVERIFY(m_chosen.isEmpty());
    m_chooser->dismiss(); // nothing left to close
    QVERIFY(m_chosen.isEmpty());
}

void tst_CaptureChooser::closesWithoutAListenerToo()
{
    // Closing must not depend on anyone receiving the choice.
    m_chooser->disconnect(this);
    m_chooser->show(std::nullopt);
    press(Qt::Key_S, Qt::NoModifier, u"s"_qs);
    QVERIFY(!m_chooser->isOpen());
}

int main(int argc, char **argv)
{
    // Comes before QApplication, which sets up its screens as it is constructed; declared first,
    // it also outlives the application.
    const auto screens = test::useOffscreenScreens({leftScreen, rightScreen});
    QApplication app(argc, argv);
    tst_CaptureChooser test;
    return glimpsehold::test::exec(&test, argc, argv);
}

#include "tst_capturechooser.moc"
