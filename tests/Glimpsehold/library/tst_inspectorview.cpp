/*
 * Drives the library's inspector pane and its resize handle through their public surface and
 * checks what the user would see. Selection goes in through the router and comes back as the
 * pane's content, while clicks on buttons found by title reach the library, the router, recording
 * callbacks or replaced dialogs. Time is a virtual clock that moves only when a test advances it,
 * so message and hover delays are exact; work that may finish later is awaited with the QTRY
 * macros. Records and their files have to be set up before the pane is opened over them, and a
 * changed file counts only after the library has refreshed its status. The handle tests need no
 * library: they send mouse and accessibility events to a lone handle bound to a local width.
 */
#include "LibraryWindowFixture.h"
#include "TestMain.h"

#include "library/InspectorView.h"
#include "library/LibraryPanel.h"
#include "library/PanelResizeHandle.h"
#include "looks/GlimpseholdThemeModifier.h"
#include "looks/ThemeLook.h"
#include "models/InspectorRules.h"
#include "models/Theme.h"
#include "shared/FileDialogs.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLayout>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace glimpsehold;
using namespace glimpsehold::test;

namespace {

/// The inspector over the fixture's library, with a clock of the test's own.
struct InspectorFixture {
    // Members are destroyed in reverse order, so the view, declared last, goes first, while the
    // window's library and router, the clock and the lists its callbacks write to still exist.
    // Keep it last.
    LibraryWindowFixture window;
    VirtualClock clock;
    QList<QUuid> opened;
    QStringList revealed;
    std::unique_ptr<InspectorView> view;

    // Loads the records first, then builds the view over the resulting library and router. The
    // returned reference lasts as long as that view: a second call would replace it. The callbacks
    // capture this fixture by address, so it must not be moved or copied afterwards.
    InspectorView &open(const QList<ScreenshotRecord> &records)
    {
        window.open(records);
        InspectorView::Surroundings surroundings;
        surroundings.openNaming = [this](const QUuid &id) { opened << id; };
        surroundings.showInFileManager = [this](const QString &path) { revealed << path; };
        // The fixture's temporary directory plays the home folder, which is why a folder inside it
        // reads "~/Shots" in a tooltip.
        surroundings.home = window.files.library.dir.path();
        surroundings.clock = &clock;
        view = std::make_unique<InspectorView>(window.library(), window.router(), std::move(surroundings));
        view->resize(300, 700);
        view->show();
        return *view;
    }
    LibraryModel &library() const { return window.library(); }
    // Goes through the router and never touches the view, so a test that selects this way also
    // checks that the view listens to the router.
    void select(int n) const { window.router().setSelectedRecordID(LibraryFixture::uuid(n)); }
    /// Record `n` saved into "Shots", its saved file gone and noticed.
    ScreenshotRecord savedWithoutFile(int n) const
    {
        const ScreenshotRecord record = window.files.savedRecord(n, u"Gone %1"_qs.arg(n), {}, false);
        // Deletes the file behind the record's back: the returned record keeps its exportInfo and
        // the old path. Tests still call refreshFileStatus() after opening the library with it.
        QFile::remove(record.exportInfo->filePath);
        return record;
    }
};

// The QVERIFY2 checks return from this helper only, so after a failure the calling test is marked
// failed but runs on. The enabled check matters because click() on a disabled button silently does
// nothing.
void clickButton(const InspectorView &view, const QString &title)
{
    QAbstractButton *button = view.button(title);
    QVERIFY2(button, qPrintable(title));
    QVERIFY2(button->isEnabled(), qPrintable(title));
    button->click();
}

/// A mouse event at `x` across the handle, its middle in height.
void sendMouse(QWidget *widget, QEvent::Type type, double x, Qt::MouseButtons buttons = Qt::LeftButton)
{
    // The x may lie outside the widget, even below zero: a drag of 100 to the left from 5 arrives
    // as -95.
    const QPointF local(x, widget->height() / 2.0);
    // Qt's convention: a move has no causing button and reports the held ones in buttons. A
    // release names the left button as its cause, and callers pass NoButton because nothing is
    // held any more.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, Qt::NoModifier);
    // Delivered straight to the widget and handled before the call returns, with no hit testing,
    // so positions off the handle reach it as they would during a real mouse grab.
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// Qt Test runs the private slots in order, with init() before and cleanup() after each test
// function and each data row. A slot ending in _data supplies the rows for the test of the same
// name.
class tst_InspectorView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void followsTheSelectionAndOpensNaming();
    void missingFileIsRestoredOnceAtATime();
    void locateCancelledChangesNothingAndAFailureFlashes();
    void feedbackLinesKeepTheirOwnTime();
    void folderRowRevealsTheFolderInSaved();
    void detailLabelsAreSixtyFourWideAndValuesTakeTheRest_data();
    void detailLabelsAreSixtyFourWideAndValuesTakeTheRest();
    void folderLinkFollowsTheTheme();
    void everyColourFollowsTheTheme_data();
    void everyColourFollowsTheTheme();
    void trashAsksWithTheSavedFilesAndAlertsEveryFailure();
    void trashThatThrowsFlashesAndKeepsTheRecord();

    void handleDragsClampsAndCollapsesOnTheUnclampedWidth();
    void handleResetsOnDoubleClickAndStepsForAssistiveTechnologies();
    void handleShowsItsLineAfterRestingOnItOrWhileDragging();

private:
    // Requests the replaced dialogs received since init(), in order, so tests can check both their
    // text and how many were asked.
    QList<AlertRequest> m_alerts;
    QList<OpenPanelRequest> m_openPanels;
    // The paths the next file panel returns; empty stands for a cancelled panel.
    QStringList m_chosen;
    // The button index given to alerts with more than one button: for the trash question 0 goes
    // ahead and 1 cancels.
    int m_answer = 0;
};

// Clears the shared state, then replaces the modal dialogs, which would otherwise wait for a user.
// The hooks read m_answer and m_chosen when called, so a test can change them between two clicks.
void tst_InspectorView::init()
{
    m_alerts.clear();
    m_openPanels.clear();
    m_chosen.clear();
    m_answer = 0;
    FileDialogs::runAlert = [this](const AlertRequest &request) {
        m_alerts << request;
        // An alert with a single button can only be answered with 0, whatever answer the test has
        // set for questions.
        return request.buttons.size() > 1 ? m_answer : 0;
    };
    FileDialogs::runOpenPanel = [this](const OpenPanelRequest &request) {
        m_openPanels << request;
        return m_chosen;
    };
}

void tst_InspectorView::cleanup()
{
    // Runs after a failed test too, since the hooks from init() capture this object and must not
    // depend on a test reaching its last line.
    FileDialogs::restore();
}

void tst_InspectorView::followsTheSelectionAndOpensNaming()
{
    InspectorFixture fixture;
    InspectorView &view = fixture.open(LibraryWindowFixture::captures(2));
    QCOMPARE(view.content(), std::nullopt); // nothing selected: the empty state

    fixture.select(1);
    // Guards the dereferences below: content() is an empty optional without a selection, and
    // QVERIFY leaves the test if it is.
    QVERIFY(view.content());
    QCOMPARE(view.content()->title, u"Capture 01"_qs);
    QCOMPARE(view.content()->primaryAction, InspectorPrimaryAction::nameAndSave);
    QCOMPARE(view.button(u"Move to Trash…"_qs)->toolTip(), u"Move to Trash"_qs);
    clickButton(view, u"Name & Save…"_qs);
    // Comparing the whole list shows that one click asked for naming exactly once, with the
    // selected record's id.
    QCOMPARE(fixture.opened, QList{LibraryFixture::uuid(1)});

    // a change of the record shows at once
    fixture.library().updateDraft(LibraryFixture::uuid(1), u"Receipt"_qs, u"for taxes"_qs,
                                  LibraryModel::DraftDestination::unchanged());
    QCOMPARE(view.content()->title, u"Receipt"_qs);
    QCOMPARE(view.content()->note, u"for taxes"_qs);

    fixture.select(2);
    QCOMPARE(view.content()->title, u"Capture 02"_qs);
    // Clearing the selection has to bring back the empty state, not leave the last record on show.
    fixture.window.router().setSelectedRecordID(std::nullopt);
    QCOMPARE(view.content(), std::nullopt);
}

void tst_InspectorView::missingFileIsRestoredOnceAtATime()
{
    InspectorFixture fixture;
    const ScreenshotRecord record = fixture.window.files.savedRecord(1, u"Report"_qs, {}, false);
    InspectorView &view = fixture.open({record});
    fixture.library().setSyncsDeletionsWithFinder(false);
    QFile::remove(record.exportInfo->filePath);
    // The library learns here that the file is gone. Selecting the record afterwards makes the
    // pane offer restoring instead of showing the file.
    fixture.library().refreshFileStatus();
    fixture.select(1);
    QCOMPARE(view.content()->primaryAction, InspectorPrimaryAction::restoreOrLocate);
    // Row 1 is the File row; row 0 is the Folder.
    QVERIFY(view.content()->details.at(1).isWarning);
    QCOMPARE(view.content()->trashTitle, u"Remove…"_qs);

    clickButton(view, u"Restore File"_qs);
    // the write runs off the GUI thread; meanwhile the pane starts no second one
    QVERIFY(!view.button(u"Restore File"_qs)->isEnabled());
    // Spins the event loop until the background write reports back. The virtual clock stands still
    // meanwhile, so the message cannot expire however long the write takes.
    QTRY_COMPARE(view.message(), u"File restored"_qs);
    QVERIFY(QFileInfo::exists(record.exportInfo->filePath));
    QCOMPARE(view.content()->primaryAction, InspectorPrimaryAction::showInFileManager);
    clickButton(view, u"Show in File Manager"_qs);
    QCOMPARE(fixture.revealed, QStringList{record.exportInfo->filePath});

    // Pins the 2.5 s limit from both sides: still shown at 2499 ms, gone at 2500 ms.
    fixture.clock.advance(std::chrono::milliseconds(2499));
    QVERIFY(view.message());
    fixture.clock.advance(std::chrono::milliseconds(1));
    QCOMPARE(view.message(), std::nullopt);
}

void tst_InspectorView::locateCancelledChangesNothingAndAFailureFlashes()
{
    InspectorFixture fixture;
    const ScreenshotRecord record = fixture.savedWithoutFile(1);
    InspectorView &view = fixture.open({record});
    fixture.library().refreshFileStatus();
    fixture.select(1);

    clickButton(view, u"Locate…"_qs);
    // m_chosen is still empty from init(), so the panel counts as cancelled. It must have been
    // asked once and must leave neither a message nor a changed record.
    QCOMPARE(m_openPanels.size(), 1);
    QCOMPARE(m_openPanels.first().title, u"Locate Screenshot"_qs);
    QCOMPARE(m_openPanels.first().folder, record.exportInfo->folderPath); // where it was saved
    QCOMPARE(view.message(), std::nullopt);
    QCOMPARE(fixture.library().record(record.id), record);

    // The name ends like an image's, so the extension alone must not be enough for the file to be
    // accepted.
    const QString notAnImage = fixture.window.files.folder(u"notes.png"_qs);
    LibraryFixture::writeFile(notAnImage);
    m_chosen = {notAnImage};
    clickButton(view, u"Locate…"_qs);
    // Only the presence of a message is checked, not its wording. The record must stay equal in
    // all its fields, still waiting to be restored or located.
    QVERIFY(view.message());
    QCOMPARE(fixture.library().record(record.id), record);
    QCOMPARE(view.content()->primaryAction, InspectorPrimaryAction::restoreOrLocate);
}

void tst_InspectorView::feedbackLinesKeepTheirOwnTime()
{
    InspectorFixture fixture;
    InspectorView &view = fixture.open(LibraryWindowFixture::captures(1));
    fixture.select(1);

    // the same text twice goes 2.5 s after the first
    clickButton(view, u"Copy Image"_qs);
    QCOMPARE(view.message(), u"Image copied"_qs);
    // The second click comes at 1000 ms and 1500 more make 2500 since the first. Had the repeat
    // restarted the time, the message would stay until 3500 ms.
    fixture.clock.advance(std::chrono::milliseconds(1000));
    clickButton(view, u"Copy Image"_qs);
    fixture.clock.advance(std::chrono::milliseconds(1500));
    QCOMPARE(view.message(), std::nullopt);

    // another text replaces it and keeps its full 2.5 s; it outlives a change of selection
    clickButton(view, u"Copy Image"_qs);
    fixture.clock.advance(std::chrono::milliseconds(1000));
    // Without the original the next copy fails, which yields a different text while "Image copied"
    // is still on show.
    QFile::remove(fixture.window.files.original(*fixture.library().record(LibraryFixture::uuid(1))));
    clickButton(view, u"Copy Image"_qs);
    const std::optional<QString> failure = view.message();
    QVERIFY(failure && *failure != u"Image copied"_qs);
    fixture.window.router().setSelectedRecordID(std::nullopt);
    // The failure appeared at 1000 ms, so this is 3000 ms: past the first message's end at 2500,
    // which must not take the newer one down. The last 500 ms reach its own end at 3500.
    fixture.clock.advance(std::chrono::milliseconds(2000));
    QCOMPARE(view.message(), failure);
    fixture.clock.advance(std::chrono::milliseconds(500));
    QCOMPARE(view.message(), std::nullopt);
}

void tst_InspectorView::folderRowRevealsTheFolderInSaved()
{
    InspectorFixture fixture;
    const ScreenshotRecord record = fixture.window.files.savedRecord(1, u"Report"_qs);
    InspectorView &view = fixture.open({record});
    fixture.select(1);
    // The folder row's link is a button titled with the folder's name, so it is found like the
    // others.
    QAbstractButton *folder = view.button(u"Shots"_qs);
    QVERIFY(folder);
    QCOMPARE(folder->toolTip(), u"~/Shots"_qs);
    folder->click();
    // A click has two effects on the router: the folder to reveal and the switch to the Saved
    // section.
    QCOMPARE(fixture.window.router().revealFolderPath(), record.exportInfo->folderPath);
    QCOMPARE(fixture.window.router().librarySection(), LibrarySection::saved);
}

void tst_InspectorView::detailLabelsAreSixtyFourWideAndValuesTakeTheRest_data()
{
    // The same numbers bound the resize handle: its tests clamp at 240 and 480, and a double click
    // returns to 300.
    QTest::addColumn<int>("paneWidth");
    QTest::newRow("narrowest") << 240;
    QTest::newRow("default") << 300;
    QTest::newRow("widest") << 480;
}

void tst_InspectorView::detailLabelsAreSixtyFourWideAndValuesTakeTheRest()
{
    QFETCH(int, paneWidth);
    // An imported image saved into a folder with a long name: no source app, so a "Source" row.
    InspectorFixture fixture;
    const QString folder = fixture.window.files.folder(u"Screenshots of the quarterly review meeting"_qs);
    ScreenshotRecord record = fixture.window.files.savedRecord(1, u"slides for the quarterly review"_qs, folder);
    record.origin = ScreenshotOrigin::imported(u"/tmp/slides.png"_qs);
    record.sourceApp.reset();
    InspectorView &view = fixture.open({record});
    fixture.select(1);
    view.resize(paneWidth, 700);
    // Geometry is settled only after the layout has run and pending events, such as those of
    // nested layouts, are handled. Measuring earlier could read the positions of the former width.
    view.layout()->activate();
    QCoreApplication::processEvents();

    const QList<QWidget *> labels = view.findChildren<QWidget *>(u"detailLabel"_qs);
    const QList<QWidget *> values = view.findChildren<QWidget *>(u"detailValue"_qs);
    QCOMPARE(labels.size(), 5); // Folder, File, Source, Captured, Size
    // Labels and values are paired by index below, so there must be as many of one as of the
    // other.
    QCOMPARE(values.size(), labels.size());
    const int contentRight = paneWidth - 16; // the pane's inset
    for (qsizetype row = 0; row < labels.size(); ++row) {
        // The rows may sit in nested widgets, so positions are mapped into the pane before they
        // are compared with its edges.
        const QRect label(labels[row]->mapTo(&view, QPoint(0, 0)), labels[row]->size());
        const QRect value(values[row]->mapTo(&view, QPoint(0, 0)), values[row]->size());
        QCOMPARE(label.left(), 16);
        QCOMPARE(label.width(), 64);
        // QRect::right() is the last pixel inside, hence the +1. The label covers 16 to 79, so
        // with a gap of 10 the value starts at 90; in a 240 wide pane it then ends at 224, leaving
        // it 134.
        QCOMPARE(value.left(), label.right() + 1 + 10);
        QCOMPARE(value.right() + 1, contentRight);
    }
    // Nothing of the pane reaches past its inset: the two small buttons fit the narrowest pane too.
    for (const QAbstractButton *button : view.findChildren<QAbstractButton *>()) {
        // Hidden buttons are skipped, as a layout leaves them out and their old geometry says
        // nothing.
        if (button->isVisible())
            QVERIFY2(button->mapTo(&view, QPoint(button->width(), 0)).x() <= contentRight, qPrintable(button->text()));
    }
}

void tst_InspectorView::folderLinkFollowsTheTheme()
{
    InspectorFixture fixture;
    InspectorView &view = fixture.open({fixture.window.files.savedRecord(1, u"Report"_qs)});
    fixture.select(1);
    QAbstractButton *folder = view.button(u"Shots"_qs);
    QVERIFY(folder);
    // Paints the link as it looks now and searches for one pixel near the wanted colour. One is
    // enough, since thin text is mostly blended edges.
    const auto shows = [folder](const QColor &wanted) {
        const QImage image = folder->grab().toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor seen = image.pixelColor(x, y);
                // The three channel differences are summed: 10, 8 and 5 make 23 and match, 24 does
                // not.
                if (std::abs(seen.red() - wanted.red()) + std::abs(seen.green() - wanted.green()) +
                        std::abs(seen.blue() - wanted.blue()) < 24)
                    return true;
            }
        }
        return false;
    };
    const QColor nativeAccent = ThemeLook(folder).accent();
    QVERIFY(shows(nativeAccent));
    ThemeRuntime::shared().setSelected(AppTheme::ember);
    const QColor emberAccent = ThemeLook(folder).accent();
    // If both themes had the same accent, the two checks below would contradict each other instead
    // of testing the repaint.
    QVERIFY(emberAccent != nativeAccent);
    QVERIFY(shows(emberAccent));
    QVERIFY(!shows(nativeAccent));
    // The theme is shared by the whole process, so later tests would otherwise start with this
    // one.
    ThemeRuntime::shared().setSelected(AppTheme::native);
}

void tst_InspectorView::everyColourFollowsTheTheme_data()
{
    QTest::addColumn<AppTheme>("theme");
    // Rows come from the enum's own case list, so a new theme is covered without touching the
    // test.
    for (const AppTheme theme : allCases<AppTheme>())
        QTest::newRow(qPrintable(rawValue(theme))) << theme;
}

// Themes × the inspector's surfaces: its fill, the trash button's words and
// the small buttons' symbols, after a live switch from the native theme.
void tst_InspectorView::everyColourFollowsTheTheme()
{
    QFETCH(AppTheme, theme);
    InspectorFixture fixture;
    InspectorView &view = fixture.open(LibraryWindowFixture::captures(1));
    // In its panel, as the library window shows it.
    LibraryPanel panel(&Theme::Shell::sidebarPanel);
    // The fixture gives up its pointer here and fixture.view is null from now on; the reference
    // taken above still names the same object. The panel is declared after the fixture, so it is
    // destroyed before the clock and library the view uses.
    panel.setContent(fixture.view.release());
    panel.resize(300, 700);
    GlimpseholdThemeModifier::apply(&panel);
    panel.show();
    // Selected before the theme changes, so the buttons already exist and must be recoloured in
    // place.
    fixture.select(1);
    // A failing QCOMPARE or QVERIFY returns early; the guard puts the shared theme back even then.
    const auto restore = qScopeGuard([] { ThemeRuntime::shared().setSelected(AppTheme::native); });
    ThemeRuntime::shared().setSelected(theme);

    const ThemeLook look(&view);
    const QColor fill = look(Theme::Shell::sidebarPanel);
    // Both sides are ARGB values and rgb() has full alpha, so this also requires the fill to be
    // opaque.
    QCOMPARE(panel.grab().toImage().pixel(150, 680), fill.rgb()); // below the content

    QAbstractButton *trash = view.button(u"Move to Trash…"_qs);
    QAbstractButton *copy = view.button(InspectorRules::copyImageTitle());
    QVERIFY(trash && copy);
    QCOMPARE(trash->palette().color(QPalette::ButtonText), look.destructive());
    for (QAbstractButton *button : {trash, copy}) {
        // Every drawn pixel of the symbol in the button's own text colour.
        const QColor ink = button->palette().color(QPalette::ButtonText);
        const QImage symbol = button->icon().pixmap(button->iconSize()).toImage();
        int drawn = 0;
        for (int y = 0; y < symbol.height(); ++y) {
            for (int x = 0; x < symbol.width(); ++x) {
                const QColor seen = symbol.pixelColor(x, y);
                // Faint edge pixels are skipped: with little alpha, the stored colour is too
                // coarse to compare.
                if (seen.alpha() < 128)
                    continue;
                ++drawn;
                // Within the rounding of the symbol's soft edges.
                const int off = std::max({std::abs(seen.red() - ink.red()), std::abs(seen.green() - ink.green()),
                                          std::abs(seen.blue() - ink.blue())});
                // The largest difference in one channel counts, so an ink value of 200 accepts 198
                // to 202.
                QVERIFY2(off <= 2, qPrintable(seen.name() + u" for "_qs + ink.name()));
            }
        }
        // An empty icon would pass the loop without a single comparison.
        QVERIFY2(drawn > 0, qPrintable(button->text()));
    }
}

void tst_InspectorView::trashAsksWithTheSavedFilesAndAlertsEveryFailure()
{
    InspectorFixture fixture;
    const ScreenshotRecord present = fixture.window.files.savedRecord(1, u"Report"_qs);
    const ScreenshotRecord missing = fixture.savedWithoutFile(2);
    InspectorView &view = fixture.open({present, missing});
    fixture.library().refreshFileStatus();

    // cancelled: nothing happens; the dialog mentions the saved PNG only while it exists
    m_answer = 1;
    fixture.select(1);
    clickButton(view, u"Move to Trash…"_qs);
    QVERIFY(m_alerts.last().informativeText.contains(u"saved PNG"_qs));
    fixture.select(2);
    clickButton(view, u"Move to Trash…"_qs);
    QVERIFY(!m_alerts.last().informativeText.contains(u"saved PNG"_qs));
    QCOMPARE(m_alerts.size(), 2);

    // the Trash refuses the saved file: an alert lists the failure, the record stays
    m_answer = 0;
    // Refuses this one path with a given reason, which must turn up word for word in the alert.
    fixture.window.files.trash->refusals.insert(present.exportInfo->filePath, u"Read-only file system"_qs);
    fixture.select(1);
    clickButton(view, u"Move to Trash…"_qs);
    // Two cancelled questions, this question and the failure alert make four. The last may arrive
    // later, hence the wait.
    QTRY_COMPARE(m_alerts.size(), 4);
    QCOMPARE(m_alerts.last().message, u"Couldn’t Move to Trash"_qs);
    QVERIFY2(m_alerts.last().informativeText.contains(u"Read-only file system"_qs),
             qPrintable(m_alerts.last().informativeText));
    QVERIFY(fixture.library().record(present.id));
    // A refused file is reported by the alert alone, not by the message line as well.
    QCOMPARE(view.message(), std::nullopt);
}

void tst_InspectorView::trashThatThrowsFlashesAndKeepsTheRecord()
{
    InspectorFixture fixture;
    InspectorView &view = fixture.open(LibraryWindowFixture::captures(1));
    fixture.select(1);
    fixture.window.files.library.blockDocument(); // the removal cannot be saved
    clickButton(view, u"Move to Trash…"_qs);
    // Here the failure is a message in the pane, not a second alert. The answer is 0 from init(),
    // so the question was confirmed.
    QTRY_VERIFY(view.message());
    QCOMPARE(m_alerts.size(), 1); // only the question
    QVERIFY(fixture.library().record(LibraryFixture::uuid(1)));
    // Once saving works again, the same click removes the record, so the failed attempt left it
    // usable.
    fixture.window.files.library.unblockDocument();

    clickButton(view, u"Move to Trash…"_qs);
    QTRY_VERIFY(!fixture.library().record(LibraryFixture::uuid(1)));
}

void tst_InspectorView::handleDragsClampsAndCollapsesOnTheUnclampedWidth()
{
    // The handle reads and writes its width through the two callbacks. Recording the writes as
    // well lets the test notice one that repeats the same value.
    double width = 300;
    QList<double> written;
    int collapses = 0;
    PanelResizeHandle handle({[&] { return width; },
                              [&](double value) {
                                  width = value;
                                  written << value;
                              }},
                             true, [&] { ++collapses; });
    handle.resize(10, 400);

    // a click without movement is no drag
    sendMouse(&handle, QEvent::MouseButtonPress, 5);
    sendMouse(&handle, QEvent::MouseButtonRelease, 5, Qt::NoButton);
    QVERIFY(written.isEmpty());

    sendMouse(&handle, QEvent::MouseButtonPress, 5);
    // Moving left widens this handle: 300 plus 100 gives 400.
    sendMouse(&handle, QEvent::MouseMove, 5 - 100);
    QVERIFY(handle.isDragging());
    QCOMPARE(width, 400.0);
    // Measured from the press, 300 plus 250 would be 550; the width written stops at 480.
    sendMouse(&handle, QEvent::MouseMove, 5 - 250);
    QCOMPARE(width, 480.0);
    sendMouse(&handle, QEvent::MouseButtonRelease, 5 - 250, Qt::NoButton);
    QVERIFY(!handle.isDragging());
    QCOMPARE(collapses, 0);

    // 280 to the right of 480: shown at 240, released at 200, kept open
    sendMouse(&handle, QEvent::MouseButtonPress, 5);
    sendMouse(&handle, QEvent::MouseMove, 5 + 280);
    QCOMPARE(width, 240.0);
    sendMouse(&handle, QEvent::MouseButtonRelease, 5 + 280, Qt::NoButton);
    QCOMPARE(collapses, 0);

    // from 240, 81 to the right ends at 159: collapsed, the width stays at 240
    sendMouse(&handle, QEvent::MouseButtonPress, 5);
    sendMouse(&handle, QEvent::MouseMove, 5 + 81);
    // The collapse is decided here, on release. Its limit lies above 159 and not above 200, as far
    // as these two drags show.
    sendMouse(&handle, QEvent::MouseButtonRelease, 5 + 81, Qt::NoButton);
    QCOMPARE(collapses, 1);
    QCOMPARE(width, 240.0);
}

void tst_InspectorView::handleResetsOnDoubleClickAndStepsForAssistiveTechnologies()
{
    double width = 1000; // written by hand, outside the bounds
    PanelResizeHandle handle({[&] { return width; }, [&](double value) { width = value; }}, true, [] {});
    handle.resize(10, 400);
    handle.show();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&handle);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), u"Inspector width"_qs);
    // The reported value is clamped to the upper bound although the stored width is 1000.
    QCOMPARE(accessible->text(QAccessible::Value), u"480 points"_qs);

    QTest::mouseDClick(&handle, Qt::LeftButton, {}, QPoint(5, 200));
    QCOMPARE(width, 300.0);

    QAccessibleActionInterface *actions = accessible->actionInterface();
    QVERIFY(actions);
    // One step is 20 points: 300 becomes 320.
    actions->doAction(QAccessibleActionInterface::increaseAction());
    QCOMPARE(width, 320.0);
    // Changed from outside, so the next step must start from the callback's value and not from a
    // remembered 320. 250 less 20 is 230, which is raised to the minimum of 240.
    width = 250;
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    QCOMPARE(width, 240.0);
}

void tst_InspectorView::handleShowsItsLineAfterRestingOnItOrWhileDragging()
{
    // Declared before the handle that uses it, so it is destroyed after it.
    VirtualClock clock;
    double width = 300;
    PanelResizeHandle handle({[&] { return width; }, [&](double value) { width = value; }}, true, [] {}, clock);
    handle.resize(10, 400);
    // sendEvent() does not take ownership, so these stack events can be sent more than once.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);

    // left before 0.25 s: never shown
    QCoreApplication::sendEvent(&handle, &enter);
    clock.advance(std::chrono::milliseconds(200));
    QCoreApplication::sendEvent(&handle, &leave);
    // 300 ms have passed since entering, beyond the 250 ms delay, so the line stays hidden only if
    // leaving cancelled the wait.
    clock.advance(std::chrono::milliseconds(100));
    QVERIFY(!handle.isLineShown());

    QCoreApplication::sendEvent(&handle, &enter);
    // The new visit needs its full 250 ms; time from the first one does not count.
    clock.advance(std::chrono::milliseconds(250));
    QVERIFY(handle.isLineShown());

    // dragging keeps it, also off the handle, until the release
    sendMouse(&handle, QEvent::MouseButtonPress, 5);
    // The handle is 10 wide, so 50 is well outside it.
    sendMouse(&handle, QEvent::MouseMove, 50);
    QCoreApplication::sendEvent(&handle, &leave);
    QVERIFY(handle.isLineShown());
    // The pointer has already left, so the release ends the last reason to show the line, and it
    // goes without any delay.
    sendMouse(&handle, QEvent::MouseButtonRelease, 50, Qt::NoButton);
    QVERIFY(!handle.isLineShown());
}

// The .moc include after this supplies the meta-object code for the class; it is needed because
// Q_OBJECT stands in a .cpp file, and linking fails without it.
GLIMPSEHOLD_TEST_MAIN(tst_InspectorView)
#include "tst_inspectorview.moc"
