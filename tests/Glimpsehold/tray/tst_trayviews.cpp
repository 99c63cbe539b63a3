/*
 * Drives a tray controller over a fixture and checks what the tray's widgets then show. Header,
 * form and footer tests build the one widget they need on the stack, while tests of layers, drops,
 * keys and the pulse go through RootView, which puts a whole view in a shown window. Input comes
 * as synthetic clicks, keys and drag events, or as direct calls on the controller, session or
 * model that the widgets must follow. Timed behaviour depends on the fixture's clock, which a test
 * moves by hand; imports, saves and removals are awaited with test::run or the QTRY macros.
 */
#include "../../GlimpseholdCore/services/tray/TrayFixture.h"

#include "TestMain.h"
#include "TestSupport.h"

#include "services/tray/TrayPresentation.h"
#include "tray/TrayFooter.h"
#include "tray/TrayHeader.h"
#include "tray/TrayHeaderParts.h"
#include "looks/TrayHoverButton.h"
#include "tray/TrayInlineForm.h"
#include "tray/TrayRootView.h"
#include "looks/TraySilhouette.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace glimpsehold;
using namespace std::chrono_literals;
using test::TrayFixture;

namespace {

// Leaves notchSize unset: the island stands free, and its collapsed size is given by itself.
TrayPresentation::Values floating()
{
    TrayPresentation::Values values;
    values.collapsedSize = {44, 44};
    values.isMovable = true;
    return values;
}

// Notch and collapsed size are equal here, so the collapsed tray covers just the notch.
TrayPresentation::Values topCentre()
{
    TrayPresentation::Values values;
    values.notchSize = {140, 24};
    values.collapsedSize = {140, 24};
    values.isArtificialNotch = true;
    return values;
}

/// The root view of an open tray over the fixture's three captures.
struct RootView {
    TrayFixture fixture;
    TrayPresentation presentation;
    TrayView *view = nullptr;
    // Declared last so that it is destroyed first: the view is built on references to the
    // fixture's tray and to the presentation, and both must still exist when the window goes.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    explicit RootView(TrayPresentation::Values values = topCentre())
    {
        // The values are set before the view is built, so its first layout already has the right
        // notch or floating form.
        presentation.setValues(values);
        fixture.open();
        view = new TrayView(*fixture.tray, presentation, new QWidget, {}, window.get());
        view->resize(480, 300);
        window->resize(480, 300);
        // Shown for real, because isVisible() is true for a child only when its window is shown
        // too, and the tests ask for it.
        window->show();
    }
    TrayController &tray() const { return *fixture.tray; }

    /// Drops `urls` on the view; whether it took them.
    bool drop(const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        // Qt sends no drop to a widget that refused the enter event, so the helper stops here as
        // well. A false result therefore means refused at either step.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &drop);
        return drop.isAccepted();
    }
};

// Puts the image in the fixture's own library folder and returns its full path, ready for a file
// URL or an import.
QString writtenImage(const TrayFixture &fixture, const QString &name)
{
    const QString path = fixture.library.dir.path() + u'/' + name;
    test::LibraryFixture::writeImage(path);
    return path;
}

} // namespace

// The class holds no state: each test builds what it needs, so the tests can run alone or in any
// order. Qt Test pairs gripMarkStandsInsideTheOutline with its _data slot by name and runs it once
// for each row.
class tst_TrayViews : public QObject {
    Q_OBJECT
private slots:
    void headersFollowTheInboxAndThePin();
    void closedPlainHeaderOpensTheTrayExceptFloating();

    void formNamesOneOrSeveral();
    void nameFieldIsBoundBothWaysWithoutMovingTheCaret();
    void returnSavesAndEscapeGoesBack();
    void formSavesSeveralUnderOneNumberedName();
    void editorTakesNoInputWhileAFolderIsChosen();
    void folderListGrowsToThreeRowsAndChecksTheDestination();

    void footerShowsMessageUndoAndConfirmation();

    void layersFollowCollapseAndTheForm();
    void gripMarkStandsInsideTheOutline_data();
    void gripMarkStandsInsideTheOutline();
    void dropsImportInDropOrder();
    void droppedFileNamesKeepTheirBytes();
    void dropsAreRefusedUnderTheFormButHighlighted();
    void newCapturesPulseTheFloatingIsland();
};

// --- headers

void tst_TrayViews::headersFollowTheInboxAndThePin()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    TrayPresentation presentation;
    // The last argument picks the header's form: false for the open tray, true for the closed one.
    TrayPlainHeader open(tray, presentation, false);
    QCOMPARE(open.pinButton()->accessibleName(), u"Pin open"_qs);
    open.pinButton()->click();
    QVERIFY(tray.isPinned());
    QCOMPARE(open.pinButton()->accessibleName(), u"Unpin tray"_qs);
    QCOMPARE(open.pinButton()->toolTip(), u"Unpin tray"_qs);

    TrayPlainHeader closed(tray, presentation, true);
    // The count is part of the accessible name. Emptying the inbox below must change the name of
    // this same header, not just of one built later.
    QCOMPARE(closed.accessibleName(), u"Glimpsehold, 3 ready to share"_qs);
    (void)test::run(fixture.model().moveToTrash({TrayFixture::id(1), TrayFixture::id(2), TrayFixture::id(3)},
                                                LibraryModel::RemovalReason::user));
    QCOMPARE(closed.accessibleName(), u"Glimpsehold, Ready to capture"_qs);
}

void tst_TrayViews::closedPlainHeaderOpensTheTrayExceptFloating()
{
    TrayFixture fixture;
    // make() with show() gives a collapsed tray, which a press on the closed header can then open;
    // the other tests call open() to start expanded.
    TrayController &tray = fixture.make();
    tray.show();
    QVERIFY(tray.isCollapsed());
    TrayPresentation presentation;
    TrayPlainHeader closed(tray, presentation, true);
    closed.resize(250, TrayPlainHeader::height);
    QTest::mouseClick(&closed, Qt::LeftButton, {}, QPoint(120, 20));
    QVERIFY(!tray.isCollapsed());

    // Floating, presses go on to the panel, which moves or opens the island.
    tray.toggleCollapsed();
    // Set while the header exists: it has to heed the new values without being rebuilt.
    presentation.setValues(floating());
    // Built by hand instead of with QTest::mouseClick, because the test must read the accepted
    // flag afterwards. A mouse event starts out accepted, so finding it unaccepted shows that the
    // header ignored it and left it to its parent.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(120, 20), QPointF(120, 20), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&closed, &press);
    QVERIFY(!press.isAccepted());
    QVERIFY(tray.isCollapsed());
}

// --- the inline form

void tst_TrayViews::formNamesOneOrSeveral()
{
    // Four captures instead of the usual three, so that the title's count below is the number
    // passed in and not the fixture's default.
    TrayFixture fixture(4);
    TrayController &tray = fixture.open();
    tray.nameAndSave(QList{TrayFixture::id(1)});
    {
        // The inner scope destroys this form before its session is cancelled and the next one
        // begins.
        TraySaveView form(tray.saveSession(), fixture.model(), {});
        QCOMPARE(form.nameField()->placeholderText(), u"Screenshot name"_qs);
        QCOMPARE(form.nameField()->accessibleName(), u"Screenshot name"_qs);
        QVERIFY(std::ranges::any_of(form.findChildren<QLabel *>(),
                                    [](QLabel *label) { return label->text() == u"Save screenshot"_qs; }));
    }
    tray.cancelInlineSave();
    tray.nameAndSave(QList{TrayFixture::id(1), TrayFixture::id(2), TrayFixture::id(3), TrayFixture::id(4)});
    TraySaveView form(tray.saveSession(), fixture.model(), {});
    QCOMPARE(form.nameField()->placeholderText(), u"Shared name, e.g. Login flow"_qs);
    QCOMPARE(form.nameField()->accessibleName(), u"Shared screenshot name"_qs);
    QVERIFY(std::ranges::any_of(form.findChildren<QLabel *>(),
                                [](QLabel *label) { return label->text() == u"Save 4 screenshots"_qs; }));
    // With no destination yet, the button says that saving will ask for a folder first. Once a
    // folder is chosen it reads just "Save", as editorTakesNoInputWhileAFolderIsChosen checks.
    QCOMPARE(form.saveButton()->text(), u"Choose folder & Save"_qs);
}

// Typing changes the session, and the session's change comes back to the field. The return trip
// must not set the same text again, since QLineEdit::setText puts the caret at the end.
void tst_TrayViews::nameFieldIsBoundBothWaysWithoutMovingTheCaret()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    tray.nameAndSave(QList{TrayFixture::id(1)});
    const QSharedPointer<TraySaveSession> session = tray.saveSession();
    TraySaveView form(session, fixture.model(), {});
    QLineEdit *field = form.nameField();

    QTest::keyClicks(field, u"Recipt"_qs);
    QCOMPARE(session->name(), u"Recipt"_qs);
    // Position 3 is after "Rec"; typing "e" there gives "Receipt" with the caret at 4. A field
    // rewritten by its own change would report 7.
    field->setCursorPosition(3);
    QTest::keyClicks(field, u"e"_qs);
    QCOMPARE(session->name(), u"Receipt"_qs);
    QCOMPARE(field->cursorPosition(), 4); // where the typing left it

    // The other direction: a name set on the session must reach the field, and with a name there
    // the save button is enabled.
    session->setName(u"Invoice"_qs);
    QCOMPARE(field->text(), u"Invoice"_qs);
    QCOMPARE(form.saveButton()->isEnabled(), true);
}

void tst_TrayViews::returnSavesAndEscapeGoesBack()
{
    RootView root;
    TrayController &tray = root.tray();
    tray.nameAndSave(QList{TrayFixture::id(1)});
    TraySaveView *form = root.view->saveForm();
    QVERIFY(form);
    root.window->activateWindow();
    // Keyboard focus takes effect only in the active window, and activation is up to the window
    // system, so the test waits for it before setFocus().
    QVERIFY(QTest::qWaitForWindowActive(root.window.get()));
    form->nameField()->setFocus();
    QTest::keyClicks(form->nameField(), u"Receipt"_qs);
    // Takes the calls recorded so far, so that the list compared below holds just what Return
    // causes.
    root.fixture.calls();

    // No folder yet: Return asks for one first.
    QTest::keyClick(form->nameField(), Qt::Key_Return);
    QCOMPARE(root.fixture.calls(), QStringList{u"choose folder"_qs});
    // Answers with no folder, as when the user cancels. The chooser has to be answered before
    // Escape is tried, because the form ignores Escape while a folder is being chosen.
    root.fixture.panel->answerChooser(std::nullopt);

    QTest::keyClick(form->nameField(), Qt::Key_Escape);
    QVERIFY(!tray.saveSession());
    QVERIFY(!root.view->saveForm());
}

// Return with a name but no folder opens the chooser, and its answer carries the save through
// without a second Return.
void tst_TrayViews::formSavesSeveralUnderOneNumberedName()
{
    RootView root;
    TrayController &tray = root.tray();
    tray.nameAndSave(QList{TrayFixture::id(2), TrayFixture::id(1)});
    TraySaveView *form = root.view->saveForm();
    QTest::keyClicks(form->nameField(), u"Receipt"_qs);
    QTest::keyClick(form->nameField(), Qt::Key_Return);
    root.fixture.panel->answerChooser(root.fixture.shots()); // then it saves

    const QString shots = root.fixture.shots();
    // The files are written asynchronously, so success is polled for. The file checks come after
    // it, when both must be on disk.
    QTRY_VERIFY(form->showsSuccess());
    QVERIFY(QFile::exists(shots + u"/Receipt 01.png"_qs));
    QVERIFY(QFile::exists(shots + u"/Receipt 02.png"_qs));
    // Three captures less the two saved leaves one in the inbox.
    QCOMPARE(root.fixture.model().inboxRecords().size(), 1);
    // Moves the fixture's clock past the time the success message stays, so the form closes at
    // once and the test needs no real wait. The form pointer must not be used after this.
    root.fixture.library.clock.advance(TrayController::savedFormDuration);
    QVERIFY(!root.view->saveForm());
    QVERIFY(root.view->content()->isVisible());
}

void tst_TrayViews::editorTakesNoInputWhileAFolderIsChosen()
{
    RootView root;
    TrayController &tray = root.tray();
    tray.nameAndSave(QList{TrayFixture::id(1)});
    TraySaveView *form = root.view->saveForm();
    root.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(root.window.get()));
    form->nameField()->setFocus();
    // Opens the chooser without a press of the save button; until it is answered the whole editor
    // is disabled.
    tray.chooseInlineSaveFolder(false);
    QVERIFY(!form->nameField()->isEnabled());
    QVERIFY(!form->backButton()->isEnabled());
    QVERIFY(!form->saveButton()->isEnabled());
    // Sent to the form itself, since a disabled field takes no key events.
    QTest::keyClick(form, Qt::Key_Escape);
    QVERIFY(tray.saveSession()); // Back is disabled, and so is Escape

    root.fixture.panel->answerChooser(root.fixture.shots());
    QVERIFY(form->nameField()->isEnabled());
    // Qt takes focus away from a widget when it is disabled, so the form has to give it back to
    // the field once the chooser closes.
    QVERIFY(form->nameField()->hasFocus()); // typing goes on where it stopped
    QCOMPARE(form->saveButton()->text(), u"Save"_qs);
}

void tst_TrayViews::folderListGrowsToThreeRowsAndChecksTheDestination()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    tray.nameAndSave(QList{TrayFixture::id(1)});
    const QSharedPointer<TraySaveSession> session = tray.saveSession();
    TraySaveView form(session, fixture.model(), {});
    QVERIFY(form.folderList()->isHidden()); // the "Choose a folder" button stands there
    // Expected height after one, two, three and four folders. The second row adds 36 (34 to 70),
    // the third just 18 (70 to 88) and the fourth nothing, though folderRows() still counts all
    // four.
    const QList<int> heights{34, 70, 88, 88};
    for (int n = 0; n < heights.size(); ++n) {
        const QString folder = fixture.library.dir.path() + u"/Folder %1"_qs.arg(n);
        QDir().mkpath(folder);
        session->chooseDestination(folder);
        QCOMPARE(form.folderList()->height(), heights[n]);
        QCOMPARE(form.folderRows().size(), n + 1);
    }
    // Newest first; the destination alone is checked.
    QList<bool> checked;
    // The folders were chosen in the order 0 to 3, so Folder 3 is the first row and the one
    // checked.
    for (const TrayFolderRow *row : form.folderRows())
        checked << row->isSelected();
    QCOMPARE(checked, (QList<bool>{true, false, false, false}));
    // Clicks Folder 0, the oldest. The rows are fetched again after the click: Folder 0 must still
    // be last, so picking an old folder checks it without moving it to the front.
    form.folderRows().last()->click();
    QCOMPARE(session->destinationURL(), form.folderRows().last()->folder());
    QVERIFY(form.folderRows().last()->isSelected());
}

// --- the footer

void tst_TrayViews::footerShowsMessageUndoAndConfirmation()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    TrayFooterView footer(tray);
    // The footer is not shown in this test, so isVisible() would be false for every part.
    // isVisibleTo() tells whether a part would be seen if the footer were.
    QVERIFY(!footer.message()->isVisibleTo(&footer));
    QVERIFY(footer.clearAllButton()->isEnabled());

    tray.flash(u"Something short."_qs);
    QCOMPARE(footer.message()->text(), u"Something short."_qs);
    QVERIFY(footer.message()->isVisibleTo(&footer));
    QVERIFY(!footer.undoButton()->isVisibleTo(&footer));

    // Lets the first message run out, so the text read next can come only from the removal.
    fixture.library.clock.advance(TrayController::messageDuration);
    (void)test::run(fixture.model().moveToTrash({TrayFixture::id(1)}, LibraryModel::RemovalReason::user));
    QCOMPARE(footer.message()->text(), u"Screenshots moved to the Trash."_qs);
    QVERIFY(footer.undoButton()->isVisibleTo(&footer));

    // Asked through the tray, a removal waits for confirmation and keeps its ids pending; the
    // model's moveToTrash above acted at once. The question takes the place of the footer's usual
    // buttons until it is answered.
    tray.moveToTrash(QList{TrayFixture::id(2)});
    QVERIFY(!footer.inboxButton()->isVisibleTo(&footer));
    QVERIFY(footer.confirmation()->isVisibleTo(&footer));
    QCOMPARE(footer.question()->text(), u"Move 1 screenshot to the Trash?"_qs);
    footer.cancelButton()->click();
    QVERIFY(tray.pendingTrashIDs().isEmpty());
    QVERIFY(footer.inboxButton()->isVisibleTo(&footer));

    // The button leads to the library by way of the router, which is where the chosen section can
    // be read.
    footer.inboxButton()->click();
    QCOMPARE(fixture.router.librarySection(), LibrarySection::inbox);
}

// --- the root view

void tst_TrayViews::layersFollowCollapseAndTheForm()
{
    RootView root;
    TrayController &tray = root.tray();
    QVERIFY(root.view->expandedLayer()->isVisible());
    QVERIFY(root.view->compactLayer()->isHidden());

    tray.nameAndSave(QList{TrayFixture::id(1)});
    // The form stands in for the content and the footer, so both must be hidden while it exists
    // and come back when it is cancelled.
    QVERIFY(root.view->saveForm()->isVisible());
    QVERIFY(root.view->content()->isHidden());
    QVERIFY(root.view->footer()->isHidden());
    tray.cancelInlineSave();
    QVERIFY(!root.view->saveForm());
    QVERIFY(root.view->content()->isVisible());
    QVERIFY(root.view->footer()->isVisible());

    // The pointer leaves: a tray that is not pinned and has no form open collapses, and the two
    // layers change places.
    tray.hoverChanged(false);
    QVERIFY(tray.isCollapsed());
    QVERIFY(root.view->expandedLayer()->isHidden());
    QVERIFY(root.view->compactLayer()->isVisible());
}

// A notch of 0 by 0 stands for the floating outline. The small sizes matter most, as they leave
// the least room for the mark.
void tst_TrayViews::gripMarkStandsInsideTheOutline_data()
{
    QTest::addColumn<QSizeF>("notch");
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("floating") << QSizeF(0, 0) << QSizeF(480, 300);
    QTest::newRow("floating, narrow and short") << QSizeF(0, 0) << QSizeF(380, 150);
    // Below a notch the outline's sides stand inside the window's, by its ears.
    QTest::newRow("top centre") << QSizeF(140, 22) << QSizeF(480, 350);
    QTest::newRow("top centre, wide") << QSizeF(140, 22) << QSizeF(720, 560);
    QTest::newRow("top centre, short") << QSizeF(140, 22) << QSizeF(380, 120);
}

void tst_TrayViews::gripMarkStandsInsideTheOutline()
{
    QFETCH(QSizeF, notch);
    QFETCH(QSizeF, size);
    const TraySilhouette outline{notch};
    const QRectF bounds(QPointF(0, 0), size);
    const QPointF centre = outline.cornerMarkCentre(bounds, 9, 6);
    const QPainterPath drawn = outline.path(bounds);
    // The 9-point mark is drawn whole (the window is cut to the outline)…
    const QRectF mark(centre - QPointF(4.5, 4.5), QSizeF(9, 9));
    for (const QPointF &corner : {mark.topLeft(), mark.topRight(), mark.bottomLeft(), mark.bottomRight()})
        QVERIFY2(drawn.contains(corner), qPrintable(u"%1, %2"_qs.arg(corner.x()).arg(corner.y())));
    // …and still in the bottom trailing corner.
    QVERIFY(centre.x() > size.width() - 40);
    QVERIFY(centre.y() > size.height() - 30);
}

void tst_TrayViews::dropsImportInDropOrder()
{
    RootView root;
    // "b" is dropped before "a", so an import that sorted by name would fail the comparison below.
    const QString b = writtenImage(root.fixture, u"b.png"_qs);
    const QString a = writtenImage(root.fixture, u"a.png"_qs);
    QVERIFY(!root.drop({QUrl(u"https://example.com/c.png"_qs)})); // no file: not even highlighted
    QVERIFY(!root.tray().isDropTargeted());

    // The web address between the two files is passed over without spoiling the drop: three
    // captures and two imports make five.
    QVERIFY(root.drop({QUrl::fromLocalFile(b), QUrl(u"https://example.com/c.png"_qs), QUrl::fromLocalFile(a)}));
    QTRY_COMPARE(root.fixture.model().inboxRecords().size(), 5);
    QStringList imported;
    // Captures from the fixture carry no import path, so the list holds just the dropped files, in
    // the model's order.
    for (const ScreenshotRecord &record : root.fixture.model().records()) {
        if (record.origin.importedFromPath)
            imported << *record.origin.importedFromPath;
    }
    QCOMPARE(imported, (QStringList{b, a}));
    // The drop counts as an interaction while its import runs; the count must return to zero
    // afterwards.
    QTRY_COMPARE(root.tray().interactionCount(), 0);
}

// A name made under another encoding comes as percent escapes of its bytes:
// the file it names is the one imported.
void tst_TrayViews::droppedFileNamesKeepTheirBytes()
{
    RootView root;
    // The byte E9 is é in Latin-1, but in UTF-8 it opens a longer sequence that the dot after it
    // breaks. A QString cannot carry such a name, so the test keeps it as bytes throughout.
    const QByteArray name = QFile::encodeName(root.fixture.library.dir.path()) + "/Caf\xe9.png";
    // QTemporaryDir cannot remove a name that is no UTF-8.
    const auto removeName = qScopeGuard([&name] { ::unlink(name.constData()); });
    QByteArray png;
    QBuffer buffer(&png);
    // The image is encoded into memory because QImage::save takes its file name as a QString; the
    // plain system calls below then write it under the raw name.
    QVERIFY(buffer.open(QIODevice::WriteOnly) && QImage(4, 3, QImage::Format_RGB32).save(&buffer, "PNG"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, png.constData(), size_t(png.size())), png.size());
    ::close(fd);

    // The slashes stay as they are and the odd byte becomes %E9, so the URL holds the exact bytes
    // of the name.
    QVERIFY(root.drop({QUrl::fromEncoded("file://" + name.toPercentEncoding("/"))}));
    QTRY_COMPARE(root.fixture.model().inboxRecords().size(), 4);
    QTRY_COMPARE(root.tray().interactionCount(), 0);
    QVERIFY(!root.fixture.model().presentedError());
    const auto imported = std::find_if(root.fixture.model().records().cbegin(), root.fixture.model().records().cend(),
                                       [](const ScreenshotRecord &record) { return record.origin.importedFromPath; });
    // The shown name has the replacement character for the byte that cannot be decoded, and leaves
    // out the extension.
    QCOMPARE(imported->name, u"Caf\uFFFD"_qs); // as a person reads it
}

void tst_TrayViews::dropsAreRefusedUnderTheFormButHighlighted()
{
    RootView root;
    TrayController &tray = root.tray();
    tray.nameAndSave(QList{TrayFixture::id(1)});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(writtenImage(root.fixture, u"a.png"_qs))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The events are sent one at a time instead of through root.drop(), because the highlight has
    // to be checked between enter and drop.
    QApplication::sendEvent(root.view, &enter);
    QVERIFY(tray.isDropTargeted());
    QVERIFY(root.view->showsDropHighlight());
    tray.setDraggingCount(1); // the tray's own tiles over it: no outline
    QVERIFY(!root.view->showsDropHighlight());
    tray.setDraggingCount(0);

    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(root.view, &drop);
    // Refused under the form: no interaction begins and the inbox keeps its three captures.
    QVERIFY(!drop.isAccepted());
    QCOMPARE(tray.interactionCount(), 0);
    QCOMPARE(root.fixture.model().inboxRecords().size(), 3);
}

void tst_TrayViews::newCapturesPulseTheFloatingIsland()
{
    RootView root(floating());
    const QString path = writtenImage(root.fixture, u"a.png"_qs);
    (void)test::run(root.fixture.model().importImages({path}));
    // The fixture's clock stands still during the import, so the pulse has its whole duration left
    // here.
    QVERIFY(root.view->isCapturePulsing());
    // Checks both sides of the end: still pulsing one millisecond before the duration is over, and
    // done exactly when it is.
    root.fixture.library.clock.advance(TrayView::pulseDuration - 1ms);
    QVERIFY(root.view->isCapturePulsing());
    root.fixture.library.clock.advance(1ms);
    QVERIFY(!root.view->isCapturePulsing());

    // Removing captures does not pulse.
    (void)test::run(root.fixture.model().moveToTrash({TrayFixture::id(1)}, LibraryModel::RemovalReason::user));
    QVERIFY(!root.view->isCapturePulsing());
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
GLIMPSEHOLD_TEST_MAIN(tst_TrayViews)
#include "tst_trayviews.moc"
