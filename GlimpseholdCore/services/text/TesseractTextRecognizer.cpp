#include "services/text/TesseractTextRecognizer.h"

#include "models/GlimpseholdError.h"
#include "platform/process/MemoryArenas.h"
#include "platform/time/QuietTimer.h"
#include "services/app/Detached.h"
#include "services/images/ImageInfo.h"
#include "services/text/LineWords.h"
#include "services/text/RecognitionImage.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QScopeGuard>
#include <QStringList>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/publictypes.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace glimpsehold {

namespace {

const char *const language = "eng";

// Tesseract's OpenMP build starts a team of threads per text line that spin
// while they wait: on a busy machine that is ten times slower than one
// thread, and it is no background work. OMP_THREAD_LIMIT is read only when
// the OpenMP runtime loads, which is before main(); allowing no nested level
// of parallelism has the same effect at run time. Looked up, not linked, so a
// Tesseract built without OpenMP needs nothing.
void keepOpenMPToOneThread()
{
    using SetMaxActiveLevels = void (*)(int);
    static const auto setMaxActiveLevels =
        reinterpret_cast<SetMaxActiveLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (setMaxActiveLevels)
        setMaxActiveLevels(0);
}

// The image upright, in grey, dark text on white.
QImage recognitionImage(const QString &path)
{
    const ImageInfo::Reader reader = ImageInfo::openReader(path);
    QImage grey = reader ? RecognitionImage::greyOnWhite(reader->read()) : QImage();
    if (grey.isNull())
        throw GlimpseholdError::unreadableImage(path);
    grey = RecognitionImage::textOnWhite(std::move(grey));
    const int textHeight = RecognitionImage::textHeight(grey);
    grey = RecognitionImage::openFilledShapes(std::move(grey), textHeight);
    return RecognitionImage::clearDotsInZeros(std::move(grey), textHeight);
}

} // namespace

class TesseractTextRecognizer::Engine {
public:
    explicit Engine(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}
    ~Engine()
    {
        if (m_api)
            m_api->End();
    }

    /// `stopping` (when given) is asked between steps and for every word;
    /// once it says yes, WorkCancelled is thrown.
    QString recognize(const QString &path, const WorkPool *stopping = nullptr)
    {
        const std::lock_guard lock(m_mutex);
        tesseract::TessBaseAPI &api = started();
        const auto giveUpIfStopping = [stopping, &api] {
            if (stopping && stopping->isStopping()) {
                api.Clear(); // lets go of the page it holds
                throw WorkCancelled();
            }
        };
        giveUpIfStopping();
        QImage image = recognitionImage(path);
        giveUpIfStopping();
        keepOpenMPToOneThread();
        // The engine copies what it is given, so each copy of ours goes as
        // soon as the engine has it: while the engine lays out and reads, its
        // own copies are all that is held. The first layout is at the scale
        // our own measure of the lines expects to read at, and Recognize()
        // reuses it when the layout's measure agrees; only where it does not
        // is the image read again and laid out a second time, the first
        // layout's page let go before.
        double scale = RecognitionImage::layoutScale(image);
        const QSize size = image.size();
        QSize readSize;
        {
            const QImage first = atScale(image, scale);
            if (scale != 1)
                image = QImage();
            setImage(api, first, scale);
            readSize = first.size();
        }
        const QList<int> heights = textLineHeights(api);
        if (double wanted = RecognitionImage::readingScale(heights, scale, size); wanted != scale) {
            api.Clear();
            if (image.isNull()) {
                giveUpIfStopping();
                image = recognitionImage(path);
                // Changed meanwhile: within the limits for its own size.
                if (image.size() != size)
                    wanted = RecognitionImage::readingScale(heights, scale, image.size());
            }
            const QImage read = atScale(image, wanted);
            image = QImage();
            setImage(api, read, wanted);
            readSize = read.size();
        }
        image = QImage();
        giveUpIfStopping();
        tesseract::ETEXT_DESC monitor;
        monitor.cancel = [](void *pool, int) { return static_cast<const WorkPool *>(pool)->isStopping(); };
        monitor.cancel_this = const_cast<WorkPool *>(stopping);
        if (m_recognitionStarted)
            m_recognitionStarted();
        const int recognized = api.Recognize(stopping ? &monitor : nullptr);
        // Words cut short by the stop are not the image's text.
        giveUpIfStopping();
        if (recognized != 0) {
            api.Clear();
            // Not an empty result: that would mark the image as holding no text.
            throw std::runtime_error(
                (u"The text of “"_qs + QFileInfo(path).fileName() + u"” could not be recognised."_qs).toStdString());
        }
        // The engine's black and white page shows where a word holds a wide
        // blank gap.
        const std::unique_ptr<Pix, void (*)(Pix *)> binary(api.GetThresholdedImage(),
                                                            [](Pix *pix) { pixDestroy(&pix); });
        PageText page = pageText(api, binary.get());
        // The layout takes some dense columns of text (a listing's dates and
        // times) for pictures and skips them: small pictures that hold lines
        // are read again.
        QList<int> reread = RecognitionImage::picturesToReread(page.pictures, readSize);
        if (!reread.isEmpty()) {
            reread.removeIf([&](int index) {
                return !RecognitionImage::holdsLinesOfText(inkedRows(binary.get(), page.pictures[index]));
            });
        }
        for (const int index : std::as_const(reread)) {
            page.pictureLines[index] = pictureText(api, page.pictures[index], stopping ? &monitor : nullptr);
            giveUpIfStopping();
        }
        api.Clear();
        QStringList lines = page.parts.first();
        for (qsizetype index = 0; index < page.pictures.size(); ++index)
            lines << page.pictureLines[index] << page.parts[index + 1];
        return lines.join(u'\n');
    }

    /// Ends the engine; the next image starts it again.
    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_api)
                return;
            m_api->End();
            m_api.reset();
        }
        MemoryArenas::releaseFreeMemory();
    }

    [[nodiscard]] bool isStarted()
    {
        const std::lock_guard lock(m_mutex);
        return m_api != nullptr;
    }

    void setRecognitionStarted(std::function<void()> told)
    {
        const std::lock_guard lock(m_mutex);
        m_recognitionStarted = std::move(told);
    }

private:
    static void setImage(tesseract::TessBaseAPI &api, const QImage &image, double scale)
    {
        api.SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
        // Screens are near 96 dots per inch; Tesseract refines it from the text itself.
        api.SetSourceResolution(qRound(96 * scale));
    }

    // The image smoothly scaled, or as it is when `scale` is 1 or memory runs
    // short for the copy; `scale` is then set to 1.
    static QImage atScale(const QImage &image, double &scale)
    {
        if (scale != 1) {
            QImage copy = RecognitionImage::scaledGrey(
                image, QSize(qRound(image.width() * scale), qRound(image.height() * scale)));
            if (!copy.isNull())
                return copy;
            scale = 1;
        }
        return image;
    }

    // What the engine read, in its reading order, and the pictures its layout
    // skipped: pictures[i] lies between parts[i] and parts[i + 1].
    struct PageText {
        QList<QStringList> parts{QStringList()};
        QList<QRect> pictures;
        QList<QStringList> pictureLines; // what was read again of each picture
    };

    // A text line's text, spaces and line breaks trimmed at both ends, its
    // words parted where `page` (the engine's black and white page, when
    // given) shows a wide blank gap inside one, a lone zero between numbers
    // read as one.
    static QString lineText(const tesseract::ResultIterator &line, Pix *page)
    {
        const std::unique_ptr<char[]> text(line.GetUTF8Text(tesseract::RIL_TEXTLINE));
        // Tesseract ends each line with a line break.
        const QString read = text ? QString::fromUtf8(text.get()).trimmed() : QString();
        if (!page || pixGetDepth(page) != 1 || read.isEmpty())
            return read;
        const QList<LineWords::Word> words = lineWords(line);
        const QStringList parted =
            LineWords::partedWords(words, [page](const QRect &gap) { return isBlank(page, gap); });
        const QStringList mended = LineWords::withZerosBetweenNumbers(parted);
        return parted.size() > words.size() || mended != parted ? mended.join(u' ') : read;
    }

    // The words of a text line, each glyph with its box; a word whose glyphs
    // do not spell it is one glyph.
    static QList<LineWords::Word> lineWords(const tesseract::ResultIterator &line)
    {
        QList<LineWords::Word> words;
        tesseract::ResultIterator word(line);
        do {
            const std::unique_ptr<char[]> wordText(word.GetUTF8Text(tesseract::RIL_WORD));
            if (!wordText)
                continue;
            LineWords::Word glyphs;
            QString spelt;
            tesseract::ResultIterator glyph(word);
            do {
                const std::unique_ptr<char[]> glyphText(glyph.GetUTF8Text(tesseract::RIL_SYMBOL));
                glyphs.append({glyphText ? QString::fromUtf8(glyphText.get()) : QString(),
                               boxOf(glyph, tesseract::RIL_SYMBOL)});
                spelt += glyphs.last().text;
            } while (!glyph.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL)
                     && glyph.Next(tesseract::RIL_SYMBOL));
            if (const QString text = QString::fromUtf8(wordText.get()); spelt != text)
                glyphs = {{text, boxOf(word, tesseract::RIL_WORD)}};
            words.append(glyphs);
        } while (!word.IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD)
                 && word.Next(tesseract::RIL_WORD));
        return words;
    }

    static QRect boxOf(const tesseract::ResultIterator &item, tesseract::PageIteratorLevel level)
    {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!item.BoundingBox(level, &left, &top, &right, &bottom))
            return {};
        return {QPoint(left, top), QPoint(right - 1, bottom - 1)}; // the engine's right and bottom are past the box
    }

    // Whether `area` of the engine's black and white page holds no black pixel.
    static bool isBlank(Pix *page, const QRect &area)
    {
        const QRect inside = area & QRect(0, 0, int(pixGetWidth(page)), int(pixGetHeight(page)));
        const l_uint32 *data = pixGetData(page);
        const l_int32 wordsPerLine = pixGetWpl(page);
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const l_uint32 *row = data + qsizetype(y) * wordsPerLine;
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (GET_DATA_BIT(row, x) != 0)
                    return false;
        }
        return true;
    }

    static PageText pageText(tesseract::TessBaseAPI &api, Pix *binaryPage)
    {
        PageText page;
        if (const std::unique_ptr<tesseract::ResultIterator> line(api.GetIterator()); line) {
            do {
                if (PTIsImageType(line->BlockType())) {
                    int left = 0, top = 0, right = 0, bottom = 0;
                    if (line->IsAtBeginningOf(tesseract::RIL_BLOCK)
                        && line->BoundingBox(tesseract::RIL_BLOCK, &left, &top, &right, &bottom)) {
                        page.pictures.append(QRect(left, top, right - left, bottom - top));
                        page.pictureLines.append(QStringList());
                        page.parts.append(QStringList());
                    }
                } else if (const QString text = lineText(*line, binaryPage); !text.isEmpty()) {
                    page.parts.last().append(text);
                }
            } while (line->Next(tesseract::RIL_TEXTLINE));
        }
        return page;
    }

    // Each row of `picture` in the engine's black and white page: whether it
    // holds a black pixel. None without that page.
    static QList<bool> inkedRows(Pix *page, const QRect &picture)
    {
        QList<bool> rows;
        if (!page || pixGetDepth(page) != 1)
            return rows;
        const QRect inside = picture & QRect(0, 0, int(pixGetWidth(page)), int(pixGetHeight(page)));
        const l_uint32 *data = pixGetData(page);
        const l_int32 wordsPerLine = pixGetWpl(page);
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const l_uint32 *line = data + qsizetype(y) * wordsPerLine;
            bool inked = false;
            for (int x = inside.left(); x <= inside.right() && !inked; ++x)
                inked = GET_DATA_BIT(line, x) != 0;
            rows.append(inked);
        }
        return rows;
    }

    // The lines of `picture` read as one block of text, those the engine is
    // sure of. The page's own results are gone afterwards.
    static QStringList pictureText(tesseract::TessBaseAPI &api, const QRect &picture, tesseract::ETEXT_DESC *monitor)
    {
        api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        const auto backToPages = qScopeGuard([&api] { api.SetPageSegMode(tesseract::PSM_AUTO); });
        api.SetRectangle(picture.x(), picture.y(), picture.width(), picture.height());
        QStringList lines;
        if (api.Recognize(monitor) != 0)
            return lines;
        if (const std::unique_ptr<tesseract::ResultIterator> line(api.GetIterator()); line) {
            do {
                // Its own black and white page is the picture's alone, not the page's.
                if (const QString text = lineText(*line, nullptr);
                    RecognitionImage::isRereadLineText(text, line->Confidence(tesseract::RIL_TEXTLINE)))
                    lines.append(text);
            } while (line->Next(tesseract::RIL_TEXTLINE));
        }
        return lines;
    }

    static QList<int> textLineHeights(tesseract::TessBaseAPI &api)
    {
        QList<int> heights;
        if (const std::unique_ptr<tesseract::PageIterator> line(api.AnalyseLayout()); line) {
            do {
                int left = 0, top = 0, right = 0, bottom = 0;
                if (line->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                    heights.append(bottom - top);
            } while (line->Next(tesseract::RIL_TEXTLINE));
        }
        return heights;
    }

    tesseract::TessBaseAPI &started()
    {
        if (m_unavailable)
            throw TextRecognizerUnavailable(*m_unavailable);
        if (m_api)
            return *m_api;
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        const QByteArray folder = QFile::encodeName(m_dataFolder);
        if (api->Init(m_dataFolder.isEmpty() ? nullptr : folder.constData(), language, tesseract::OEM_LSTM_ONLY) != 0) {
            m_unavailable = u"Text recognition is unavailable: Tesseract’s English language data (eng.traineddata) could not be loaded."_qs;
            throw TextRecognizerUnavailable(*m_unavailable);
        }
        api->SetPageSegMode(tesseract::PSM_AUTO);
        // Its diagnostics are for its own developers, not for our log.
        api->SetVariable("debug_file", "/dev/null");
        // Images arrive as dark text on white (RecognitionImage); the engine's
        // own retry of a doubtful line inverted stays on for what that misses,
        // and costs nothing on lines read with confidence.
        m_api = std::move(api);
        return *m_api;
    }

    std::mutex m_mutex; // one image at a time: the engine is not reentrant
    QString m_dataFolder;
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    std::optional<QString> m_unavailable;
    std::function<void()> m_recognitionStarted;
};

TesseractTextRecognizer::TesseractTextRecognizer(QString dataFolder, WorkPool *pool, Clock &clock)
    : m_engine(std::make_shared<Engine>(std::move(dataFolder))), m_pool(pool),
      m_quiet(std::make_shared<QuietTimer>(
          releaseWhenQuiet,
          // On the pool, after the image in hand; a stopping pool skips it.
          [engine = m_engine, pool] { pool->start([engine] { engine->release(); }); }, &clock))
{
}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

QCoro::Task<QString> TesseractTextRecognizer::recognizeText(QString path)
{
    // The engine stays alive with the work even if this recognizer goes first
    // (its awaiter is then never resumed).
    // Named, not a temporary of the co_await: g++ 12 destroys such temporaries twice.
    // A quit stops the pool: the image in hand is given up, not finished.
    auto work = [engine = m_engine, path, pool = m_pool] { return engine->recognize(path, pool); };
    const std::shared_ptr<QuietTimer> quiet = m_quiet;
    quiet->touch();
    // The quiet starts when the image is read, however long that took.
    const auto touchWhenDone = qScopeGuard([quiet] { quiet->touch(); });
    co_return co_await detached(m_workOwner, m_pool, std::move(work));
}

QString TesseractTextRecognizer::recognizeNow(const QString &path) const
{
    return m_engine->recognize(path);
}

bool TesseractTextRecognizer::holdsEngine() const
{
    return m_engine->isStarted();
}

void TesseractTextRecognizer::setRecognitionStarted(std::function<void()> told)
{
    m_engine->setRecognitionStarted(std::move(told));
}

} // namespace glimpsehold
