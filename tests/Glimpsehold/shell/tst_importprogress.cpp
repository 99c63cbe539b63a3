/*
 * Checks when the progress window of an image import appears and goes, and how its text counts.
 * The library and the view share one virtual clock, so the delay passes only when the test
 * advances it.
 */
#include "TestMain.h"
#include "TestSupport.h"

#include "persistence/PreferenceStore.h"
#include "platform/files/FileTrasher.h"
#include "platform/settings/MemoryUserDefaults.h"
#include "services/library/LibraryModel.h"
#include "shell/ImportProgressView.h"

#include <QImage>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;
using namespace std::chrono_literals;

namespace {

class NoTrash final : public FileTrasher {
public:
    std::optional<QString> trash(const QString &) override { return std::nullopt; }
};

} // namespace

class tst_ImportProgress : public QObject {
    Q_OBJECT
private slots:
    void aLongImportShowsItsProgress();
    void wording();
};

// Only an import still running after the delay shows the window; it goes when the import ends.
void tst_ImportProgress::aLongImportShowsItsProgress()
{
    QTemporaryDir folder;
    VirtualClock clock;
    auto defaults = std::make_shared<MemoryUserDefaults>();
    LibraryModel library(std::make_shared<NoTrash>(), LibraryDirectory(folder.filePath(u"Library"_qs)),
                         PreferenceStore(defaults), clock);
    library.load();
    QStringList paths;
    for (int n = 1; n <= 3; ++n) {
        paths << folder.filePath(u"%1.png"_qs.arg(n));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(paths.last()));
    }
    ImportProgressView view(library, clock);

    // Kept in a variable and not awaited yet, so the dialog can be checked while the import is
    // under way.
    QCoro::Task<QList<ScreenshotRecord>> import = library.importImages(paths);
    // One millisecond short of the delay and then exactly on it, to pin the boundary.
    clock.advance(ImportProgressView::delay - 1ms);
    QVERIFY(!view.dialog());
    clock.advance(1ms);
    QVERIFY(view.dialog());
    QCOMPARE(view.dialog()->labelText(), u"Importing image 1 of 3…"_qs);
    QCOMPARE(view.dialog()->maximum(), 3);

    QCOMPARE(test::run(std::move(import)).size(), 3);
    QVERIFY(!view.dialog());

    // A quick one never shows it.
    QCOMPARE(test::run(library.importImages({paths.first()})).size(), 1);
    // A timer left over from the finished import would open the window now.
    clock.advance(ImportProgressView::delay);
    QVERIFY(!view.dialog());
}

void tst_ImportProgress::wording()
{
    // The first number counts finished images and the text names the one in progress: 0 gives 1
    // and 19 gives 20. At 20 of 20 it stays at 20 rather than reaching 21.
    QCOMPARE(ImportProgressView::text({0, 20}), u"Importing image 1 of 20…"_qs);
    QCOMPARE(ImportProgressView::text({19, 20}), u"Importing image 20 of 20…"_qs);
    QCOMPARE(ImportProgressView::text({20, 20}), u"Importing image 20 of 20…"_qs);
}

GLIMPSEHOLD_TEST_MAIN(tst_ImportProgress)
#include "tst_importprogress.moc"
