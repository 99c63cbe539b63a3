/*
 * Checks the geometry of notices by handing fixed screens, tray modes and anchors to
 * NotchNoticePlacement and comparing the returned rectangles exactly. Each slot with a _data twin
 * runs once per row, so a new case is a new row. Two screens recur, one with a camera notch and
 * one on which a notch has to be drawn. The last test covers size() and the measured title width
 * that feeds it.
 */
#include "notices/NotchNoticePlacement.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

using OptRect = std::optional<QRectF>;

namespace {
// A 1920 × 1080 screen under a 24-tall top panel (Qt's y grows downward).
const NotchNoticeScreen desktop{QRectF(0, 0, 1920, 1080), QRectF(0, 24, 1920, 1056), std::nullopt, true};
// A laptop whose camera notch spans x 654…858, 32 tall.
const NotchNoticeScreen notched{QRectF(0, 0, 1512, 982), QRectF(0, 32, 1512, 950), QRectF(654, 0, 204, 32), true};
// Lies on the desktop screen with its centre at x = 1600, far from the screen's centre at 960, so
// a card that ignored the anchor would land visibly elsewhere.
const QRectF island(1500, 900, 200, 60);

// The panel height is the gap between the top of the full frame and the top of the visible one:
// withTopPanel(40) gives a visible frame from y = 40, 1040 tall.
NotchNoticeScreen withTopPanel(qreal height)
{
    return {QRectF(0, 0, 1920, 1080), QRectF(0, height, 1920, 1080 - height), std::nullopt, true};
}
} // namespace

class tst_NotchNoticePlacement : public QObject {
    Q_OBJECT
private slots:
    void noticeHangsFromTheNotchOrStandsFree_data();
    void noticeHangsFromTheNotchOrStandsFree();
    void drawnNotchIsAsTallAsTheTopPanel_data();
    void drawnNotchIsAsTallAsTheTopPanel();
    void greetingWidensForALongTitle();
};

void tst_NotchNoticePlacement::noticeHangsFromTheNotchOrStandsFree_data()
{
    QTest::addColumn<NotchNotice>("notice");
    QTest::addColumn<NotchNoticeScreen>("screen");
    QTest::addColumn<TrayMode>("mode");
    QTest::addColumn<OptRect>("anchor");
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QSizeF>("notch");

    // Heights in the rows add up from the card and the notch: welcome is 148 tall when floating,
    // 148 + 24 = 172 under the drawn notch and 148 + 32 = 180 under the camera notch.
    const auto welcome = NotchNotice::welcome(std::nullopt, 0, TrayMode::notch);
    const auto greeting = NotchNotice::greeting();
    const auto capture = NotchNotice::capture(1);
    // Hung from a notch: the top edge is the screen's, centred on the notch.
    QTest::newRow("greeting below a camera notch")
        << greeting << notched << TrayMode::notch << OptRect() << QRectF(616, 0, 280, 84) << QSizeF(204, 32);
    // The camera notch has its centre at 756, so a 280-wide greeting starts at 756 − 140 = 616,
    // whichever of the two attached modes is set.
    QTest::newRow("camera notch in top-centre mode too")
        << greeting << notched << TrayMode::topCenter << OptRect() << QRectF(616, 0, 280, 84) << QSizeF(204, 32);
    QTest::newRow("welcome below a drawn notch")
        << welcome << desktop << TrayMode::topCenter << OptRect() << QRectF(770, 0, 380, 172) << QSizeF(140, 24);
    QTest::newRow("capture wings beside the notch")
        << capture << notched << TrayMode::notch << OptRect() << QRectF(604, 0, 304, 32) << QSizeF(204, 32);
    // The capture row before this one puts 50 on each side of the notch: 654 − 50 = 604 and 204 +
    // 100 = 304, at the notch's own height. The cards from here on hang under a drawn notch
    // centred at 960, hence 960 − 190 = 770.
    QTest::newRow("storage card") << NotchNotice::storage(0) << desktop << TrayMode::notch << OptRect()
                                  << QRectF(770, 0, 380, 128) << QSizeF(140, 24);
    QTest::newRow("permission card") << NotchNotice::permission(std::nullopt, 0) << desktop << TrayMode::notch
                                     << OptRect() << QRectF(770, 0, 380, 172) << QSizeF(140, 24);
    // A tray anchor on a notched screen only chose the screen.
    QTest::newRow("notch wins over the anchor")
        << welcome << notched << TrayMode::notch << OptRect(QRectF(600, 0, 300, 32)) << QRectF(566, 0, 380, 180)
        << QSizeF(204, 32);
    // Floating: a free card, at the island or below the top panel, kept inside.
    QTest::newRow("welcome at the island")
        << welcome << desktop << TrayMode::floating << OptRect(island) << QRectF(1410, 900, 380, 148) << QSizeF(0, 0);
    // Centred on the anchor, the card would start at 1850 − 190 = 1660 and run off the right edge.
    // It is pushed back to 1920 − 380 = 1540, and vertically from 1000 to 1080 − 148 = 932.
    QTest::newRow("welcome clamped at the island")
        << welcome << desktop << TrayMode::floating << OptRect(QRectF(1800, 1000, 100, 60))
        << QRectF(1540, 932, 380, 148) << QSizeF(0, 0);
    // With no anchor the card is centred on the screen, 8 below the visible frame's top: 24 + 8 =
    // 32.
    QTest::newRow("welcome without a visible tray")
        << welcome << desktop << TrayMode::floating << OptRect() << QRectF(770, 32, 380, 148) << QSizeF(0, 0);
    QTest::newRow("capture as large as the island")
        << capture << desktop << TrayMode::floating << OptRect(island) << island << QSizeF(0, 0);
    QTest::newRow("free capture") << capture << desktop << TrayMode::floating << OptRect()
                                  << QRectF(770, 32, 380, 38) << QSizeF(0, 0);
    // Wider than the screen: limited to it and starting at its left edge.
    const NotchNoticeScreen narrow{QRectF(2000, 0, 300, 600), QRectF(2000, 24, 300, 576), std::nullopt, true};
    // Centring 380 on this screen would start at 2150 − 190 = 1960, outside it. The screen starts
    // at x = 2000, so code that assumes an origin of 0 fails here.
    QTest::newRow("wider than the screen")
        << welcome << narrow << TrayMode::notch << OptRect() << QRectF(2000, 0, 300, 172) << QSizeF(140, 24);
    QTest::newRow("wider than the screen, floating")
        << welcome << narrow << TrayMode::floating << OptRect() << QRectF(2000, 32, 300, 148) << QSizeF(0, 0);
}

void tst_NotchNoticePlacement::noticeHangsFromTheNotchOrStandsFree()
{
    QFETCH(NotchNotice, notice);
    QFETCH(NotchNoticeScreen, screen);
    QFETCH(TrayMode, mode);
    QFETCH(OptRect, anchor);
    QFETCH(QRectF, frame);
    QFETCH(QSizeF, notch);
    const qreal titleWidth = 100; // "Glimpsehold" at 17 px is about this wide
    // A title of 100 leaves the greeting at its 280 minimum, since 100 + 92 is only 192; the rows
    // therefore don't depend on installed fonts.
    const NotchNoticeFrame placed = NotchNoticePlacement::place(notice, screen, mode, anchor, titleWidth);
    QCOMPARE(placed.frame, frame);
    QCOMPARE(placed.notchSize, notch);
    // Attachment needs no column of its own: the floating rows expect an empty notch size, and the
    // others a positive height.
    QCOMPARE(placed.notchAttached, notch.height() > 0);
}

void tst_NotchNoticePlacement::drawnNotchIsAsTallAsTheTopPanel_data()
{
    QTest::addColumn<NotchNoticeScreen>("screen");
    QTest::addColumn<qreal>("height");
    // The drawn notch follows the panel between 22 and 32: 40 is cut to 32, 10 and 0 are raised to
    // 22, and 27 passes unchanged.
    QTest::newRow("40 above the visible frame") << withTopPanel(40) << 32.0;
    QTest::newRow("10 above") << withTopPanel(10) << 22.0;
    QTest::newRow("no top panel") << withTopPanel(0) << 22.0;
    QTest::newRow("27 above") << withTopPanel(27) << 27.0;
    NotchNoticeScreen unnamed = withTopPanel(40);
    // Without a description the panel height is not used: 40 would give 32, but the fixed 24 is
    // expected.
    unnamed.isDescribed = false;
    QTest::newRow("a screen that cannot be named") << unnamed << 24.0;
}

void tst_NotchNoticePlacement::drawnNotchIsAsTallAsTheTopPanel()
{
    QFETCH(NotchNoticeScreen, screen);
    QFETCH(qreal, height);
    const auto notch = NotchNoticePlacement::notchRect(screen, TrayMode::notch);
    // Must come before the dereference below, because notchRect() returns an optional.
    QVERIFY(notch);
    QCOMPARE(*notch, QRectF(890, 0, 140, height));
    // Floating mode has no notch, even on a screen where the other mode draws one.
    QCOMPARE(NotchNoticePlacement::notchRect(screen, TrayMode::floating), std::nullopt);
}

void tst_NotchNoticePlacement::greetingWidensForALongTitle()
{
    const auto greeting = NotchNotice::greeting();
    // The title needs 92 around it: 250 + 92 = 342, which exceeds the 280 minimum.
    QCOMPARE(NotchNoticePlacement::size(greeting, std::nullopt, std::nullopt, desktop.frame, 250).width(), 342.0);
    // A wide notch asks for 64 more than itself.
    QCOMPARE(NotchNoticePlacement::size(greeting, QRectF(0, 0, 300, 32), std::nullopt, desktop.frame, 100),
             QSizeF(364, 84));
    // The measured title is rounded up to a whole point, so the text never clips.
    const qreal measured = NotchNoticePlacement::readyTitleWidth(u"Glimpsehold"_qs);
    QVERIFY(measured > 0);
    QCOMPARE(measured, std::ceil(measured));
}

GLIMPSEHOLD_TEST_MAIN(tst_NotchNoticePlacement)
#include "tst_notchnoticeplacement.moc"
