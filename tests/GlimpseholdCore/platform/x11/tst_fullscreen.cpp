/*
 * Checks which window facts make covers() report a screen as covered, always against a 1920 × 1080
 * screen at the origin. The first row is the one that covers; the others must not.
 */
#include "platform/x11/X11FullScreen.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

class tst_FullScreen : public QObject {
    Q_OBJECT
private slots:
    void onlyAShownFullScreenWindowOverTheScreenCovers_data();
    void onlyAShownFullScreenWindowOverTheScreenCovers();
};

void tst_FullScreen::onlyAShownFullScreenWindowOverTheScreenCovers_data()
{
    QTest::addColumn<WindowFacts>("window");
    QTest::addColumn<bool>("covers");
    // Each later row copies this window and changes one field, so a failing row names the fact
    // that was ignored.
    WindowFacts video;
    video.isFullScreen = true;
    video.isViewable = true;
    video.nativeFrame = QRect(0, 0, 1920, 1080);
    QTest::newRow("full screen on it") << video << true;
    WindowFacts maximized = video;
    maximized.isFullScreen = false;
    QTest::newRow("maximized, not full screen") << maximized << false;
    WindowFacts minimized = video;
    // isViewable stays true, so isHidden has to rule the window out by itself.
    minimized.isHidden = true;
    QTest::newRow("minimized") << minimized << false;
    WindowFacts elsewhere = video;
    elsewhere.isOnCurrentDesktop = false;
    QTest::newRow("on another desktop") << elsewhere << false;
    WindowFacts otherScreen = video;
    // Starts at x = 1920, one past the screen's last column 1919: the two touch but share no
    // pixel.
    otherScreen.nativeFrame = QRect(1920, 0, 1920, 1080);
    QTest::newRow("on the other screen") << otherScreen << false;
}

void tst_FullScreen::onlyAShownFullScreenWindowOverTheScreenCovers()
{
    QFETCH(WindowFacts, window);
    QFETCH(bool, covers);
    QCOMPARE(X11FullScreen::covers({window}, QRect(0, 0, 1920, 1080)), covers);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_FullScreen)
#include "tst_fullscreen.moc"
