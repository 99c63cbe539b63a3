/*
 * Checks how AppRouter ties the library section, the selected record and the window requests
 * together, by counting its signals. A real change of section drops the selection, while setting
 * an equal value leaves both the state and the listeners alone. showLibrary() sets the section
 * first, then asks for a window, then for activation.
 */
#include "services/app/AppRouter.h"

#include "TestMain.h"

#include <QSignalSpy>
#include <QTest>

using namespace glimpsehold;

class tst_AppRouter : public QObject {
    Q_OBJECT
private slots:
    void switchingSectionClearsSelection();
    void showLibraryOpensThenActivates_data();
    void showLibraryOpensThenActivates();
    void showLibraryWithoutWindowOnlyActivates();
    void equalValuesNotifyNobody();
};

void tst_AppRouter::switchingSectionClearsSelection()
{
    AppRouter router;
    QSignalSpy sections(&router, &AppRouter::librarySectionChanged);
    QSignalSpy selections(&router, &AppRouter::selectedRecordIDChanged);

    router.setLibrarySection(LibrarySection::saved); // nothing selected: only the section tells
    QCOMPARE(sections.count(), 1);
    QCOMPARE(selections.count(), 0);

    router.setSelectedRecordID(QUuid::createUuid());
    // The section is already saved, so the record set above survives; an unconditional clear would
    // lose it here.
    router.setLibrarySection(LibrarySection::saved); // same section keeps the selection
    QVERIFY(router.selectedRecordID().has_value());
    router.setLibrarySection(LibrarySection::inbox);
    QCOMPARE(router.selectedRecordID(), std::nullopt);
    // One signal for setting the record and one for clearing it: setting the same section in
    // between added none.
    QCOMPARE(selections.count(), 2);
}

void tst_AppRouter::showLibraryOpensThenActivates_data()
{
    QTest::addColumn<LibrarySection>("shown");
    QTest::addColumn<bool>("selectionKept");
    QTest::newRow("other section") << LibrarySection::saved << false;
    // A new router starts in the inbox, which makes this row the unchanged case.
    QTest::newRow("same section") << LibrarySection::inbox << true;
}

void tst_AppRouter::showLibraryOpensThenActivates()
{
    QFETCH(LibrarySection, shown);
    QFETCH(bool, selectionKept);
    QStringList calls;
    AppRouter router;
    // Connected in the reverse of the expected order, so the list shows the order in which the
    // router emits, not the order of connection.
    connect(&router, &AppRouter::activationRequested, &router, [&] { calls << u"activate"_qs; });
    connect(&router, &AppRouter::libraryWindowRequested, &router, [&] {
        calls << u"open"_qs;
        // Checked inside the slot, since after showLibrary() returns it would be too late to tell
        // whether the section was set before the signal.
        QCOMPARE(router.librarySection(), shown); // the window opens on the new section
    });
    router.setSelectedRecordID(QUuid::createUuid());

    router.showLibrary(shown);

    QCOMPARE(calls, (QStringList{u"open"_qs, u"activate"_qs}));
    QCOMPARE(router.selectedRecordID().has_value(), selectionKept);
}

void tst_AppRouter::showLibraryWithoutWindowOnlyActivates()
{
    int activations = 0;
    AppRouter router;
    connect(&router, &AppRouter::activationRequested, &router, [&] { ++activations; });
    // Nothing is connected to libraryWindowRequested here; the section must still change and the
    // activation still go out.
    router.showLibrary(LibrarySection::saved);
    QCOMPARE(router.librarySection(), LibrarySection::saved);
    QCOMPARE(activations, 1);
}

void tst_AppRouter::equalValuesNotifyNobody()
{
    AppRouter router;
    QSignalSpy reveals(&router, &AppRouter::revealFolderPathChanged);
    router.setRevealFolderPath(u"/home/ana/Shots"_qs);
    router.setRevealFolderPath(u"/home/ana/Shots"_qs);
    QCOMPARE(reveals.count(), 1);
    // No path differs from a stored path, so clearing it counts as a change and brings the second
    // signal.
    router.setRevealFolderPath(std::nullopt);
    QCOMPARE(reveals.count(), 2);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_AppRouter)
#include "tst_approuter.moc"
