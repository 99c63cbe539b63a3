#include "looks/ThemeRuntime.h"
#include "looks/ThumbnailView.h"
#include "looks/WindowPalettes.h"
#include "models/Theme.h"

#include "TestMain.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;

namespace {

// A loader whose answers the test hands out, in any order.
class Answers : public QObject {
    Q_OBJECT
public:
    QList<std::pair<QString, int>> asked;

    ThumbnailView::Loader loader()
    {
        return [this](QString path, int maxPixelSize, std::stop_token) {
            asked.append({path, maxPixelSize});
            return waitFor(this, std::move(path));
        };
    }
    void answer(const QString &path, const std::optional<QImage> &image) { emit answered(path, image); }
    /// Whether a load still waits for its answer.
    [[nodiscard]] bool isAwaited() const { return isSignalConnected(QMetaMethod::fromSignal(&Answers::answered)); }

signals:
    void answered(const QString &path, const std::optional<QImage> &image);

private:
    static QCoro::Task<std::optional<QImage>> waitFor(Answers *answers, QString path)
    {
        for (;;) {
            const auto [answeredPath, image] = co_await qCoro(answers, &Answers::answered);
            if (answeredPath == path)
                co_return image;
        }
    }
};

QImage filled(QSize size, QColor top, QColor bottom)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(bottom);
    for (int y = 0; y < size.height() / 2; ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, top);
    return image;
}

QSet<QRgb> colorsIn(QWidget &view)
{
    const QImage image = view.grab().toImage();
    QSet<QRgb> colors;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colors.insert(image.pixel(x, y) | 0xFF000000u);
    return colors;
}

const QRgb backdrop = DynamicColor::white(0.93).rgb();
const QColor red(Qt::red), blue(Qt::blue);

} // namespace

class tst_ThumbnailView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void loadsOnShowAndOnlyForANewFile();
    void keepsTheOldImageUntilTheNewAnswer();
    void dropsAnAnswerForAFileNoLongerShown();
    void missingFileShowsTheWarning();
    void fillingKeepsTheTopEdge();
    void answerAfterTheViewIsGoneIsHarmless();
};

void tst_ThumbnailView::init()
{
    ThemeRuntime::shared().setSelected(AppTheme::native);
    QApplication::setPalette(WindowPalettes::forScheme(ColorScheme::light));
}

void tst_ThumbnailView::loadsOnShowAndOnlyForANewFile()
{
    Answers answers;
    ThumbnailView view(u"/lib/Originals/A.png"_qs, 500, false, nullptr, answers.loader());
    view.resize(80, 60);
    QVERIFY(answers.asked.isEmpty()); // not before it is shown
    QCOMPARE(colorsIn(view), QSet<QRgb>{backdrop});
    view.show();
    QCOMPARE(answers.asked, (QList<std::pair<QString, int>>{{u"/lib/Originals/A.png"_qs, 500}}));

    // size and fill alone do not reload; the next load uses the new size
    view.setMaxPixelSize(200);
    view.setFill(true);
    view.setPath(u"/lib/Originals/A.png"_qs);
    view.hide();
    view.show();
    QCOMPARE(answers.asked.size(), 1);
    view.setPath(u"/lib/Originals/B.png"_qs);
    QCOMPARE(answers.asked.last(), std::make_pair(u"/lib/Originals/B.png"_qs, 200));
}

void tst_ThumbnailView::keepsTheOldImageUntilTheNewAnswer()
{
    Answers answers;
    ThumbnailView view(u"A"_qs, 500, false, nullptr, answers.loader());
    view.resize(40, 40);
    view.show();
    answers.answer(u"A"_qs, filled({40, 40}, red, red));
    QTRY_VERIFY(view.hasImage());
    QCOMPARE(colorsIn(view), QSet<QRgb>{red.rgb()});

    view.setPath(u"B"_qs);
    QCOMPARE(colorsIn(view), QSet<QRgb>{red.rgb()}); // still A while B loads
    answers.answer(u"B"_qs, filled({40, 40}, blue, blue));
    QTRY_COMPARE(colorsIn(view), QSet<QRgb>{blue.rgb()});

    // a missing file replaces the image with the warning
    view.setPath(u"gone"_qs);
    answers.answer(u"gone"_qs, std::nullopt);
    QTRY_VERIFY(view.isFailed());
    QVERIFY(!view.hasImage());
    QCOMPARE(view.toolTip(), u"Image file is missing"_qs);
}

void tst_ThumbnailView::dropsAnAnswerForAFileNoLongerShown()
{
    Answers answers;
    ThumbnailView view(u"A"_qs, 500, false, nullptr, answers.loader());
    view.resize(40, 40);
    view.show();
    view.setPath(u"B"_qs);
    answers.answer(u"B"_qs, filled({40, 40}, blue, blue));
    QTRY_VERIFY(view.hasImage());
    answers.answer(u"A"_qs, filled({40, 40}, red, red)); // late, for the old file
    QCoreApplication::processEvents();
    QCOMPARE(colorsIn(view), QSet<QRgb>{blue.rgb()});
    QVERIFY(!view.isFailed());
}

void tst_ThumbnailView::missingFileShowsTheWarning()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"deleted.png"_qs);
    ThumbnailView view(path, 500, false); // the shared loader
    view.resize(120, 84);
    view.show();
    QVERIFY(!view.isFailed()); // the backdrop while it loads
    QTRY_VERIFY(view.isFailed());
    QCOMPARE(view.toolTip(), u"Image file is missing"_qs);
    const QSet<QRgb> shown = colorsIn(view);
    QVERIFY(shown.contains(backdrop));
    QVERIFY2(shown.size() > 1, "no warning symbol drawn");

    // once the file is there and the view shows it again, the image replaces the warning
    QVERIFY(filled({30, 20}, red, red).save(path));
    view.setPath(folder.filePath(u"other.png"_qs));
    view.setPath(path);
    QTRY_VERIFY(view.hasImage());
    QVERIFY(!view.isFailed());
    QCOMPARE(view.toolTip(), QString());
}

void tst_ThumbnailView::fillingKeepsTheTopEdge()
{
    Answers answers;
    // a portrait screenshot, red on top and blue below
    const QImage portrait = filled({10, 40}, red, blue);
    ThumbnailView filling(u"P"_qs, 700, true, nullptr, answers.loader());
    filling.resize(40, 40);
    filling.show();
    ThumbnailView fitting(u"P"_qs, 700, false, nullptr, answers.loader());
    fitting.resize(40, 40);
    fitting.show();
    answers.answer(u"P"_qs, portrait);
    QTRY_VERIFY(filling.hasImage() && fitting.hasImage());

    QCOMPARE(colorsIn(filling), QSet<QRgb>{red.rgb()}); // the top part, cropped to the frame
    const QImage fitted = fitting.grab().toImage();
    QCOMPARE(fitted.pixel(20, 5) | 0xFF000000u, red.rgb());
    QCOMPARE(fitted.pixel(20, 35) | 0xFF000000u, blue.rgb());
    QCOMPARE(fitted.pixel(2, 20) | 0xFF000000u, backdrop); // beside the fitted image
}

// The load outlives its view: its answer reaches nothing (the sanitizer
// build runs this), and the load still ends and lets go of what it holds.
void tst_ThumbnailView::answerAfterTheViewIsGoneIsHarmless()
{
    Answers answers;
    auto *view = new ThumbnailView(u"A"_qs, 500, false, nullptr, answers.loader());
    view->show();
    QCOMPARE(answers.asked.size(), 1);
    delete view;
    QVERIFY(answers.isAwaited()); // the load goes on without its view

    answers.answer(u"A"_qs, filled({4, 4}, red, red));
    QCoreApplication::processEvents();
    QVERIFY(!answers.isAwaited());
}

GLIMPSEHOLD_TEST_MAIN(tst_ThumbnailView)
#include "tst_thumbnailView.moc"
