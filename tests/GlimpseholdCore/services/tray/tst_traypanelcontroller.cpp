#include "TestMain.h"
#include "TrayFixture.h"

#include "services/tray/TrayDisplaysController.h"

#include <QSignalSpy>
#include <QTest>

using namespace glimpsehold;
using test::RecordingTrayPanel;
using test::TrayFixture;

namespace {

const TrayDisplayInfo left = test::display(1, u"UUID-A"_qs);
const TrayDisplayInfo right = test::display(2, u"UUID-B"_qs, {1920, 0, 1280, 1024});

/// The root tray over the real root panel, whose display trays get recording
/// panels; the displays and the pointer are the test's.
struct RootPanelFixture {
    /// The calls of every display panel, each after its number in `made`;
    /// before the trays, whose panels write to it to the end.
    QStringList log;
    TrayFixture trays;
    QPointF pointer{100, 100};
    TrayPanelController *root = nullptr;
    /// Every display panel made, with the display it stands on. A retired
    /// tray's panel is gone: read what it did in `log`.
    QList<std::pair<std::optional<std::uint32_t>, RecordingTrayPanel *>> made;

    explicit RootPanelFixture(QList<TrayDisplayInfo> displays, std::optional<TrayMode> mode = std::nullopt)
    {
        trays.displays = std::move(displays);
        TrayServices services = trays.services();
        services.pointerLocation = [this] { return pointer; };
        services.makeRootPanel = [this](TrayController &tray) {
            auto panel = std::make_unique<TrayPanelController>(
                tray,
                [this](TrayController &, std::optional<std::uint32_t> displayID) {
                    auto display = std::make_unique<RecordingTrayPanel>();
                    display->sharedLog = &log;
                    display->name = QString::number(made.size());
                    made.append({displayID, display.get()});
                    return display;
                },
                [this] { return trays.displays; }, [this] { return pointer; }, false);
            root = panel.get();
            return panel;
        };
        TrayController::Options options;
        options.initialMode = mode;
        trays.tray = std::make_unique<TrayController>(services, std::move(options));
    }

    TrayController &tray() const { return *trays.tray; }
    /// The display tray of `displayID`, or none.
    TrayController *on(std::uint32_t displayID) const { return root->displayTray(displayID); }
    QList<std::uint32_t> targets() const
    {
        QList<std::uint32_t> ids;
        for (const auto &[id, tray] : root->displayTrays())
            ids << id;
        return ids;
    }
};

} // namespace

class tst_TrayPanelController : public QObject {
    Q_OBJECT
private slots:
    void screenPluggedInGetsAShownTray();
    void floatingModeLeavesOneIslandOffAnyDisplay();
    void preferredDisplayMovesTheTray();
    void openingPicksTheDisplayUnderThePointer();
    void anchorsFallBackToTheFocusedDisplay();
    void rootOffersNoFolderAndIgnoresMovesWithoutTrays();
};

void tst_TrayPanelController::screenPluggedInGetsAShownTray()
{
    RootPanelFixture fixture({});
    fixture.tray().show();
    QVERIFY(fixture.root->displayTrays().empty()); // no display, no tray

    fixture.trays.displays = {left};
    fixture.root->screensChanged();
    QCOMPARE(fixture.tray().displays(), QList{left}); // the root's list first
    TrayController *tray = fixture.on(1);
    QVERIFY(tray);
    QVERIFY(tray->isVisible());
    QCOMPARE(tray->mode(), TrayMode::topCenter); // no camera notch
    QCOMPARE(fixture.made.size(), 1);
    QCOMPARE(fixture.made.first().first, std::optional<std::uint32_t>(1));
    QCOMPARE(fixture.made.first().second->takeCalls(), (QStringList{u"collapse"_qs, u"show"_qs}));

    // Its state survives a reconciliation that changes nothing for it; an idle one is refitted.
    tray->togglePinned();
    fixture.made.first().second->takeCalls();
    fixture.trays.displays << right;
    fixture.root->screensChanged();
    QCOMPARE(fixture.on(1), tray);
    QVERIFY(tray->isPinned());
    QCOMPARE(fixture.made.first().second->takeCalls(), QStringList{u"refit"_qs});
    QVERIFY(fixture.on(2) && fixture.on(2)->isVisible());

    // Hidden: the trays stay, hidden; shown again, the same trays come back.
    fixture.tray().hide();
    QVERIFY(!tray->isVisible());
    fixture.tray().show();
    QCOMPARE(fixture.on(1), tray);
    QVERIFY(tray->isVisible());
}

void tst_TrayPanelController::floatingModeLeavesOneIslandOffAnyDisplay()
{
    RootPanelFixture fixture({left, right});
    fixture.tray().show();
    QCOMPARE(fixture.targets(), (QList<std::uint32_t>{1, 2}));
    fixture.log.clear();

    fixture.tray().setMode(TrayMode::floating);
    QCOMPARE(fixture.targets(), QList<std::uint32_t>{1});
    QCOMPARE(fixture.on(1)->mode(), TrayMode::floating);
    QCOMPARE(fixture.made.size(), 3);
    QCOMPARE(fixture.made.last().first, std::nullopt); // an island belongs to no display
    // Both attached trays were retired (hidden, their panels released), then the island shown.
    QStringList disposed = fixture.log.filter(u"dispose"_qs);
    disposed.removeDuplicates(); // the tray disposes its panel again as it goes
    disposed.sort(); // in no particular order
    QCOMPARE(disposed, (QStringList{u"0: dispose"_qs, u"1: dispose"_qs}));
    QVERIFY(fixture.log.indexOf(u"0: hide"_qs) < fixture.log.indexOf(u"0: dispose"_qs));
    QVERIFY(fixture.log.endsWith(u"2: show"_qs));
}

void tst_TrayPanelController::preferredDisplayMovesTheTray()
{
    RootPanelFixture fixture({left, right});
    fixture.tray().show();
    fixture.tray().setPreferredDisplay(1);
    QCOMPARE(fixture.targets(), QList<std::uint32_t>{1});
    fixture.log.clear();

    fixture.tray().setPreferredDisplay(2);
    QCOMPARE(fixture.targets(), QList<std::uint32_t>{2});
    QVERIFY(fixture.on(2)->isVisible());
    QVERIFY(fixture.log.contains(u"0: dispose"_qs)); // the first display's tray retired
    QVERIFY(fixture.log.endsWith(u"2: show"_qs));

    // The root hears the new tray open.
    QSignalSpy expansions(&fixture.tray(), &TrayController::expanded);
    fixture.on(2)->hoverChanged(true);
    QCOMPARE(expansions.count(), 1);
}

void tst_TrayPanelController::openingPicksTheDisplayUnderThePointer()
{
    RootPanelFixture fixture({left, right});
    fixture.tray().show();
    fixture.pointer = {2000, 10};
    fixture.root->setCollapsed(false);
    QVERIFY(fixture.on(1)->isCollapsed());
    QVERIFY(!fixture.on(2)->isCollapsed());

    // Over a display without a tray: the tray with the smallest number.
    fixture.root->setCollapsed(true);
    fixture.tray().setPreferredDisplay(2);
    fixture.trays.displays << test::display(0x10, u"UUID-C"_qs, {3200, 0, 800, 600});
    fixture.tray().setPreferredDisplay(std::nullopt);
    fixture.pointer = {5000, 5000}; // off every display
    fixture.root->setCollapsed(false);
    QVERIFY(!fixture.on(1)->isCollapsed());
    QVERIFY(fixture.on(2)->isCollapsed());

    // Collapsing closes every open tray, each unpinned.
    fixture.on(2)->togglePinned();
    fixture.root->setCollapsed(true);
    QVERIFY(fixture.on(1)->isCollapsed());
    QVERIFY(fixture.on(2)->isCollapsed());
    QVERIFY(!fixture.on(2)->isPinned());
}

void tst_TrayPanelController::anchorsFallBackToTheFocusedDisplay()
{
    RootPanelFixture fixture({left, right});
    fixture.tray().show();
    fixture.made[0].second->anchor = QRectF(890, 0, 140, 28);
    fixture.made[1].second->anchor = QRectF(2490, 0, 140, 28);
    fixture.pointer = {100, 100};
    QCOMPARE(fixture.tray().noticeAnchor(2), QRectF(2490, 0, 140, 28));
    QCOMPARE(fixture.tray().noticeAnchor(std::nullopt), QRectF(890, 0, 140, 28));

    fixture.on(2)->hide(); // that display's tray is hidden: the focused one's
    QCOMPARE(fixture.tray().noticeAnchor(2), QRectF(890, 0, 140, 28));
    fixture.on(1)->hide(); // and that one too: none
    QCOMPARE(fixture.tray().noticeAnchor(2), std::nullopt);
}

void tst_TrayPanelController::rootOffersNoFolderAndIgnoresMovesWithoutTrays()
{
    RootPanelFixture fixture({}, TrayMode::floating);
    TrayPanelPresenting &root = fixture.tray().panel();
    bool answered = false;
    root.chooseSaveFolder(std::nullopt, [&](const std::optional<QString> &folder) {
        answered = true;
        QCOMPARE(folder, std::nullopt);
    });
    QVERIFY(answered);
    fixture.tray().islandMoveChanged(true); // no display tray: nothing
    QVERIFY(fixture.made.isEmpty());
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_TrayPanelController)
#include "tst_traypanelcontroller.moc"
