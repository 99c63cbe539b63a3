/*
 * Tests a least-recently-used image cache by itself, then the loader that answers from such a
 * cache before it reads a file. The loader is reached two ways: its member call goes through the
 * cache, while the static quickThumbnail reads the file afresh. To tell a cached answer from a new
 * read, tests replace the picture at a path and look at the colour, size or cacheKey that comes
 * back. One temporary folder serves the whole class, so the tests keep to file names of their own.
 */
#include "platform/time/Clock.h"
#include "services/images/PNGEncoder.h"
#include "services/images/ThumbnailCache.h"
#include "services/images/ThumbnailLoader.h"

#include "ImageFixtures.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stop_token>

using namespace glimpsehold;
using namespace glimpsehold::fixtures;

namespace {

// The encoder's result is dereferenced unchecked, so the image must be one that can be encoded.
void writePng(const QString &path, const QImage &image)
{
    writeFile(path, *PNGEncoder::encode(image));
}

// Runs the load to its end, so that successive calls never overlap. The default token has no stop
// source and never asks for a stop.
std::optional<QImage> thumbnail(ThumbnailLoader &loader, const QString &path, int size,
                                std::stop_token giveUp = {})
{
    return test::run(loader.thumbnail(path, size, std::move(giveUp)));
}

} // namespace

class tst_Thumbnails : public QObject {
    Q_OBJECT
private slots:
    void cacheGivesUpTheLeastRecentlyUsed();
    void cacheHoldsToItsByteBound();

    void thumbnailsFitTheSizeUpright_data();
    void thumbnailsFitTheSizeUpright();
    void photographsAreTurnedUpright();
    void thumbnailsAreCachedByPathAndSize();
    void failuresAreNotCached();
    void aLoadGivenUpBeforeItsTurnReadsNothing();
    void cacheIsGivenUpOnceNoneIsAskedFor();
    void an8KScreenshotStillDecodes();

private:
    QTemporaryDir m_folder;
};

void tst_Thumbnails::cacheGivesUpTheLeastRecentlyUsed()
{
    // A megabyte is far more than these tiny images need, so the count of 2 alone decides what
    // leaves.
    ThumbnailCache cache(2, 1 << 20);
    cache.insert(u"a"_qs, filled(1, 1));
    cache.insert(u"b"_qs, filled(1, 1));
    QVERIFY(cache.find(u"a"_qs)); // now the most recent
    cache.insert(u"c"_qs, filled(1, 1));
    QVERIFY(cache.find(u"a"_qs));
    QVERIFY(!cache.find(u"b"_qs));
    QVERIFY(cache.find(u"c"_qs));
    QCOMPARE(cache.count(), 2);

    // "c" was found last and "a" before it; counted as a third entry, the new "a" would push one
    // out or give a count of 3.
    cache.insert(u"a"_qs, filled(2, 2)); // replacing counts once
    QCOMPARE(cache.count(), 2);
    QCOMPARE(cache.find(u"a"_qs)->size(), QSize(2, 2));
}

void tst_Thumbnails::cacheHoldsToItsByteBound()
{
    const QImage tile = filled(16, 16); // 1 KiB
    // The count of 400 is out of reach, so bytes decide: three tiles fill 3072, and the fourth
    // pushes out "a", the oldest.
    ThumbnailCache cache(400, 3 * tile.sizeInBytes());
    for (const QString &key : {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs})
        cache.insert(key, tile);
    QCOMPARE(cache.count(), 3);
    QCOMPARE(cache.bytes(), 3 * tile.sizeInBytes());
    QVERIFY(!cache.find(u"a"_qs));

    cache.insert(u"huge"_qs, filled(64, 64)); // larger than the whole bound: not kept, nothing lost
    QVERIFY(!cache.find(u"huge"_qs));
    QCOMPARE(cache.count(), 3);
}

void tst_Thumbnails::thumbnailsFitTheSizeUpright_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("maxPixelSize");
    QTest::addColumn<QSize>("thumbnail");
    QTest::newRow("wide, reduced") << QSize(1000, 500) << 256 << QSize(256, 128);
    QTest::newRow("tall, reduced") << QSize(300, 900) << 90 << QSize(30, 90);
    QTest::newRow("small, never enlarged") << QSize(40, 30) << 512 << QSize(40, 30);
    // Scaled by 100/2000, the height of 1 would be 0.05 and round to nothing, so it is held at 1.
    QTest::newRow("thin line keeps a pixel") << QSize(2000, 1) << 100 << QSize(100, 1);
}

void tst_Thumbnails::thumbnailsFitTheSizeUpright()
{
    QFETCH(QSize, stored);
    QFETCH(int, maxPixelSize);
    QFETCH(QSize, thumbnail);
    const QString path = m_folder.filePath(u"fit-%1x%2.png"_qs.arg(stored.width()).arg(stored.height()));
    writePng(path, filled(stored.width(), stored.height()));
    // A failed load becomes a null image, whose size matches no row, so the comparison fails with
    // both sizes shown.
    QCOMPARE(ThumbnailLoader::quickThumbnail(path, maxPixelSize).value_or(QImage()).size(), thumbnail);
}

void tst_Thumbnails::photographsAreTurnedUpright()
{
    // Stored 40 × 30, red on the left; orientation 6 turns it a quarter to the right.
    const QString path = writeFile(m_folder.filePath(u"turned.jpg"_qs), jpegWithOrientation(6));
    const auto upright = ThumbnailLoader::quickThumbnail(path, 20);
    QVERIFY(upright);
    // Upright the picture is 30 × 40; halved to fit 20 it is 15 × 20.
    QCOMPARE(upright->size(), QSize(15, 20));
    // Sampled near the ends, away from the colour edge, and against a threshold because JPEG is
    // lossy.
    QVERIFY(upright->pixelColor(7, 2).red() > 200);  // red now on top
    QVERIFY(upright->pixelColor(7, 17).blue() > 200);
}

void tst_Thumbnails::thumbnailsAreCachedByPathAndSize()
{
    ThumbnailLoader loader;
    const QString path = m_folder.filePath(u"cached.png"_qs);
    writePng(path, filled(800, 600, Qt::red));
    const auto first = thumbnail(loader, path, 256);
    const auto larger = thumbnail(loader, path, 512);
    QVERIFY(first && larger);
    QCOMPARE(thumbnail(loader, path, 256)->cacheKey(), first->cacheKey()); // the same image, not a new one
    QCOMPARE(larger->size(), QSize(512, 384));

    // A file replaced at the same path keeps its thumbnails, at both sizes.
    QFile::remove(path);
    writePng(path, filled(100, 100, Qt::blue));
    QCOMPARE(thumbnail(loader, path, 256)->cacheKey(), first->cacheKey());
    // A fresh read would give 100 × 100, since small pictures are not enlarged.
    QCOMPARE(thumbnail(loader, path, 512)->size(), QSize(512, 384));
    // Uncached, the new picture shows.
    QCOMPARE(ThumbnailLoader::quickThumbnail(path, 256)->pixelColor(0, 0), QColor(Qt::blue));
}

void tst_Thumbnails::failuresAreNotCached()
{
    ThumbnailLoader loader;
    const QString path = m_folder.filePath(u"later.png"_qs);
    QVERIFY(!thumbnail(loader, path, 128)); // missing
    QFile text(path);
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not an image"));
    // Closing flushes the buffered text, so the loader finds it in the file.
    text.close();
    QVERIFY(!thumbnail(loader, path, 128));
    QVERIFY(!ThumbnailLoader::quickThumbnail(path, 128));

    QFile::remove(path);
    writePng(path, filled(64, 32));
    QCOMPARE(thumbnail(loader, path, 128).value_or(QImage()).size(), QSize(64, 32));
}

void tst_Thumbnails::aLoadGivenUpBeforeItsTurnReadsNothing()
{
    ThumbnailLoader loader;
    const QString path = m_folder.filePath(u"scrolled-past.png"_qs);
    writePng(path, filled(64, 32));
    std::stop_source givenUp;
    givenUp.request_stop();
    // The stop is requested before the load begins, so the outcome does not depend on timing.
    QVERIFY(!thumbnail(loader, path, 128, givenUp.get_token()));
    // Skipping is no failure: asked again, the file is read.
    const auto read = thumbnail(loader, path, 128);
    QVERIFY(read);
    // What the cache holds is answered however the load ends.
    QCOMPARE(thumbnail(loader, path, 128, givenUp.get_token()).value_or(QImage()).cacheKey(), read->cacheKey());
}

void tst_Thumbnails::cacheIsGivenUpOnceNoneIsAskedFor()
{
    // Declared before the loader, so it is destroyed after it.
    VirtualClock clock;
    ThumbnailLoader loader(ThumbnailLoader::countLimit, ThumbnailLoader::byteLimit, clock);
    const QString path = m_folder.filePath(u"quiet.png"_qs);
    writePng(path, filled(80, 60, Qt::red));
    const auto first = thumbnail(loader, path, 64);
    QVERIFY(first);
    QFile::remove(path);
    writePng(path, filled(80, 60, Qt::blue));

    // Asked for again and again, well past the quiet time in all, it stays.
    for (int i = 0; i < 3; ++i) {
        clock.advance(ThumbnailLoader::releaseWhenQuiet - std::chrono::seconds(1));
        // Each request starts the quiet time anew; counted from the first load, it would run out
        // during this loop.
        QCOMPARE(thumbnail(loader, path, 64)->cacheKey(), first->cacheKey());
    }
    // Left alone that long, it goes: the file's new picture shows.
    clock.advance(ThumbnailLoader::releaseWhenQuiet);
    QCOMPARE(thumbnail(loader, path, 64)->pixelColor(0, 0), QColor(Qt::blue));
}

void tst_Thumbnails::an8KScreenshotStillDecodes()
{
    // 8192 × 4320 × 4 bytes is above Qt's default allocation limit.
    const QString path = m_folder.filePath(u"8k.png"_qs);
    writePng(path, filled(8192, 4320, Qt::darkCyan));
    const auto small = ThumbnailLoader::quickThumbnail(path, 256);
    QVERIFY(small);
    // 4320 × 256 / 8192 is exactly 135.
    QCOMPARE(small->size(), QSize(256, 135));
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_Thumbnails)
#include "tst_thumbnails.moc"
