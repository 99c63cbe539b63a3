/*
 * Pins the user-facing text that GlimpseholdError builds, then checks when errors compare equal
 * and when the library counts as needing attention. Qt Test pairs message_data() with message() by
 * name: the table supplies an error and its sentence, and the test body runs once per row. The
 * remaining slots keep no shared state, so they can run in any order.
 */
#include "models/GlimpseholdError.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;
using Error = GlimpseholdError;

class tst_Errors : public QObject {
    Q_OBJECT
private slots:
    void message_data();
    void message();
    void equality();
    void presentableErrorsAreDistinct();
    void onlyTheLibrarysOwnReportsNeedAttention();
};

void tst_Errors::message_data()
{
    QTest::addColumn<Error>("error");
    QTest::addColumn<QString>("message");
    // {file} is the last component; a trailing slash does not hide it
    QTest::newRow("file name") << Error::sourceMissing(u"/Users/ana/Desktop/shot.png"_qs)
                               << u"“shot.png” could not be found."_qs;
    // Taking the text after the last slash would give an empty name here, because the path ends in
    // one.
    QTest::newRow("trailing slash") << Error::sourceMissing(u"/Users/ana/Desktop/Folder/"_qs)
                                    << u"“Folder” could not be found."_qs;
    QTest::newRow("folder") << Error::destinationNotWritable(u"/srv/Shots"_qs)
                            << u"Glimpsehold can’t write to “Shots”. Choose another folder."_qs;
    // a reason follows the fixed text's trailing space, empty or not
    QTest::newRow("empty reason") << Error::saveFailed({}) << u"The library could not be saved. "_qs;
    // The reason is appended as given, with no punctuation added; rows below that pass "R" end in
    // a bare "R".
    QTest::newRow("reason") << Error::saveFailed(u"Disk full."_qs)
                            << u"The library could not be saved. Disk full."_qs;
    // The reason is the whole message here, with no fixed text around it, which lets the file name
    // tests compare message() directly with a rule's sentence.
    QTest::newRow("invalid filename") << Error::invalidFilename(u"Enter a name."_qs) << u"Enter a name."_qs;
    // only these two show the whole path
    QTest::newRow("capture not recorded")
        << Error::captureNotRecorded(u"/lib/Originals/A.png"_qs, u"R"_qs)
        << u"The screenshot was saved to “/lib/Originals/A.png” but could not be added to the library. It will be recovered into the Inbox the next time Glimpsehold opens. R"_qs;
    QTest::newRow("export not recorded")
        << Error::exportNotRecorded(u"/x/Shot.png"_qs, u"R"_qs)
        << u"The image was written to “/x/Shot.png”, but the library could not be updated, so it is still in the Inbox. Saving again will reuse that file. R"_qs;
    QTest::newRow("trash failed") << Error::trashFailed(u"Shot.png"_qs, u"No."_qs)
                                  << u"“Shot.png” couldn’t be moved to the Trash. No."_qs;
    QTest::newRow("export missing")
        << Error::exportMissing(u"Shot.png"_qs)
        << u"“Shot.png” can’t be found. It may have been moved or deleted; use Locate… to find it."_qs;
    QTest::newRow("record unavailable") << Error::recordUnavailable()
                                        << u"This screenshot is no longer in the Inbox."_qs;
}

void tst_Errors::message()
{
    QFETCH(Error, error);
    QFETCH(QString, message);
    QCOMPARE(error.message(), message);
    // what() has to carry the same sentence as UTF-8, since the curly quotes in the expected texts
    // don't exist in Latin-1.
    QCOMPARE(QString::fromUtf8(error.what()), message);
}

void tst_Errors::equality()
{
    QVERIFY(Error::recordUnavailable() == Error::recordUnavailable());
    // Kind and path agree and only the reason differs, so the reason takes part in equality; the
    // next check varies the kind alone.
    QVERIFY(!(Error::writeFailed(u"/a"_qs, u"x"_qs) == Error::writeFailed(u"/a"_qs, u"y"_qs)));
    QVERIFY(!(Error::destinationMissing(u"/a"_qs) == Error::destinationNotFolder(u"/a"_qs)));
}

void tst_Errors::presentableErrorsAreDistinct()
{
    const PresentableError a(u"T"_qs, u"M"_qs), b(u"T"_qs, u"M"_qs);
    // Equal title and text don't make two notices the same one, while a notice still equals
    // itself.
    QVERIFY(!(a == b));
    QVERIFY(a == a);
}

void tst_Errors::onlyTheLibrarysOwnReportsNeedAttention()
{
    QVERIFY(!libraryNeedsAttention(false, std::nullopt));
    QVERIFY(libraryNeedsAttention(true, std::nullopt));
    // Without a third argument a notice counts as the library's own; passing false exempts it.
    QVERIFY(libraryNeedsAttention(false, PresentableError(u"Library Notice"_qs, u"Recovered 1."_qs)));
    // A damaged settings file set aside says nothing about the library.
    QVERIFY(!libraryNeedsAttention(false, PresentableError(u"Settings Notice"_qs, u"Set aside."_qs, false)));
    // The flag decides by itself: true still asks for attention when the notice is exempt.
    QVERIFY(libraryNeedsAttention(true, PresentableError(u"Settings Notice"_qs, u"Set aside."_qs, false)));
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_Errors)
#include "tst_errors.moc"
