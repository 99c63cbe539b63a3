// Text recognition: what a user waits for before a new screenshot's text can
// be copied, and what the index costs the interface. In one run:
//   - a 3840×2160 HiDPI screenshot with about 40 lines of UI text, and a
//     2880×1800 dark-mode one: the time to recognise each (median of several
//     runs, on a background thread as in the app but at normal priority) and
//     the share of the drawn words read back exactly;
//   - a 5,000-entry index: how long the GUI thread is held by one save (the
//     write itself runs on the writer's thread), and how long that write takes;
//   - a relaunch over 5,000 unchanged images: how long start() holds the GUI
//     thread, how many images it recognises and whether it rewrites the index.
//
// Run a Release build: build/release/bench/text_recognition [runs]

#include "persistence/TextIndexStore.h"
#include "platform/MemoryArenas.h"
#include "persistence/TextIndexWriter.h"
#include "platform/MemoryUserDefaults.h"
#include "services/library/ExportWriter.h"
#include "services/images/PNGWriter.h"
#include "services/text/TesseractTextRecognizer.h"
#include "services/text/TextRecognitionCoordinator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

using namespace glimpsehold;

namespace {

const QStringList uiLines = {
    u"File Edit View Window Help"_qs, u"Inbox Saved Recent Folders"_qs, u"Screenshot 2026-01-12 at 09.41.07"_qs,
    u"Name Screenshot"_qs, u"Save to Desktop"_qs, u"Choose another folder"_qs,
    u"The quick brown fox jumps over the lazy dog"_qs, u"Quarterly revenue grew by twelve percent"_qs,
    u"Meeting notes for Tuesday afternoon"_qs, u"Open in File Manager"_qs, u"Copy Text"_qs, u"Move to Trash"_qs,
    u"Undo removal"_qs, u"Settings General Appearance Shortcuts"_qs, u"Recognize text in screenshots"_qs,
    u"Keyboard shortcut Ctrl Alt Super"_qs, u"Terminal build finished without errors"_qs,
    u"Downloads Documents Pictures Music"_qs, u"Project status: on track"_qs, u"Last updated yesterday at noon"_qs,
    u"Search folders and files"_qs, u"Invoice number 48213 due March"_qs, u"Please review the attached report"_qs,
    u"Deploy the release candidate tonight"_qs, u"Battery charging ninety percent"_qs,
    u"Wireless network connected"_qs, u"Calendar reminder dentist appointment"_qs,
    u"Weather forecast sunny and warm"_qs, u"Commit message fix crash on launch"_qs,
    u"Pull request approved by reviewer"_qs, u"Temperature sensor reading stable"_qs,
    u"Customer support ticket closed"_qs, u"Library window status bar"_qs, u"Export finished successfully"_qs,
    u"Welcome back to your workspace"_qs, u"Volume muted brightness high"_qs, u"Shared album vacation photos"_qs,
    u"Storage almost full delete files"_qs, u"Password changed two minutes ago"_qs, u"Sign out of this account"_qs,
};

// A window with a sidebar and 13-point text at twice the scale, as a HiDPI
// screen shows it.
QImage screenshot(int width, int height, bool isDark)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(isDark ? QColor(30, 30, 32) : QColor(246, 246, 248));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(u"DejaVu Sans"_qs);
    font.setPixelSize(26);
    p.setFont(font);
    p.fillRect(0, 0, width / 5, height, isDark ? QColor(44, 44, 48) : QColor(228, 228, 232));
    const int step = height / int(uiLines.size() + 2);
    for (int i = 0; i < uiLines.size(); ++i) {
        const int x = i % 3 == 0 ? 26 : width / 5 + 52 + (i % 2) * width / 3;
        const bool isLink = i % 7 == 3;
        p.setPen(isLink ? (isDark ? QColor(120, 170, 255) : QColor(0, 90, 200))
                        : (isDark ? QColor(230, 230, 230) : QColor(20, 20, 20)));
        p.drawText(x, 52 + i * step, uiLines[i]);
    }
    return image;
}

// Drawn words found in the text, each found word used once.
int wordsReadBack(const QString &text, int &drawn)
{
    QHash<QString, int> found;
    for (const QString &word : text.split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts))
        ++found[word];
    int matched = 0;
    for (const QString &line : uiLines) {
        for (const QString &word : line.split(u' ', Qt::SkipEmptyParts)) {
            ++drawn;
            if (found.value(word) > 0) {
                --found[word];
                ++matched;
            }
        }
    }
    return matched;
}

// CPU time of this thread: what the work costs whatever else the machine runs.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

TextIndexEntry entry(const QUuid &id, int index, qint64 size, const QDateTime &modifiedAt, const QString &sha256)
{
    const QDateTime day(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    return {id, TextIndexEntry::State::done,
            uiLines[index % uiLines.size()] + u'\n' + uiLines[(index + 7) % uiLines.size()] + u'\n'
                + uiLines[(index + 13) % uiLines.size()],
            size, modifiedAt, sha256, TesseractTextRecognizer::currentRevision, 1, std::nullopt, day.addSecs(index)};
}

class CountingRecognizer final : public TextRecognizer {
public:
    int calls = 0;
    int revision() const override { return TesseractTextRecognizer::currentRevision; }
    QCoro::Task<QString> recognizeText(QString) override
    {
        ++calls;
        co_return QString();
    }
};

} // namespace

int main(int argc, char **argv)
{
    MemoryArenas::useOneArena(); // as the app does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;

    // Recognition.
    TesseractTextRecognizer recognizer;
    const QString warmUp = dir.filePath(u"warm-up.png"_qs);
    PNGWriter::write(screenshot(400, 200, false), warmUp);
    (void)recognizer.recognizeNow(warmUp); // loads the model once, as the app does
    int drawnTotal = 0, matchedTotal = 0;
    const struct {
        const char *figure;
        int width, height;
        bool isDark;
    } screens[] = {{"ocr_4k_ms", 3840, 2160, false}, {"ocr_dark_ms", 2880, 1800, true}};
    for (const auto &screen : screens) {
        const QString path = dir.filePath(QString::fromLatin1(screen.figure) + u".png"_qs);
        PNGWriter::write(screenshot(screen.width, screen.height, screen.isDark), path); // as captures are stored
        std::vector<double> times, cpuTimes;
        QString text;
        std::thread background([&] {
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer timer;
                timer.start();
                const double cpuStart = threadCpuMs();
                text = recognizer.recognizeNow(path);
                cpuTimes.push_back(threadCpuMs() - cpuStart);
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
        });
        background.join();
        int drawn = 0;
        const int matched = wordsReadBack(text, drawn);
        drawnTotal += drawn;
        matchedTotal += matched;
        std::printf("%dx%d%s: %.0f ms (%.0f ms of CPU), %d of %d drawn words read back\n", screen.width,
                    screen.height, screen.isDark ? " dark" : "", median(times), median(cpuTimes), matched, drawn);
        std::printf("figure: %s %.0f\n", screen.figure, median(times));
    }
    std::printf("figure: ocr_word_accuracy_pct %.1f\n", 100.0 * matchedTotal / drawnTotal);

    // One save of a 5,000-entry index.
    constexpr int entryCount = 5000;
    {
        QTemporaryDir library;
        const TextIndexStore store{LibraryDirectory(library.path())};
        TextIndexStore::Index index;
        const QDateTime modified(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
        for (int i = 0; i < entryCount; ++i) {
            const QUuid id = QUuid::createUuid();
            index.insert(id, entry(id, i, 400'000 + i, modified, QString(64, u'c')));
        }
        VirtualClock clock;
        TextIndexWriter writer(store, clock);
        std::vector<double> blocked, written;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            writer.save(index);                         // the change
            clock.advance(TextIndexWriter::defaultInterval); // its write starts
            const QUuid id = QUuid::createUuid();         // the next result detaches the shared index
            index.insert(id, entry(id, run, 1, modified, QString(64, u'd')));
            blocked.push_back(double(timer.nsecsElapsed()) / 1e6);
            writer.waitForWrites();
            written.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("5,000-entry index (%lld bytes): GUI thread held %.2f ms, written in %.0f ms off it\n",
                    QFileInfo(store.file()).size(), median(blocked), median(written));
        std::printf("figure: index_save_block_ms %.2f\n", median(blocked));
    }

    // A relaunch over 5,000 unchanged images.
    {
        QTemporaryDir folder;
        const LibraryDirectory directory(folder.path());
        directory.createIfNeeded();
        QList<ScreenshotRecord> records;
        TextIndexStore::Index index;
        for (int i = 0; i < entryCount; ++i) {
            ScreenshotRecord record;
            record.id = QUuid::createUuid();
            record.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addSecs(i);
            record.storedFilename = record.id.toString(QUuid::WithoutBraces) + u".png"_qs;
            const QString path = directory.originalURL(record);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write(QByteArray::number(i).repeated(100));
            file.close();
            const QFileInfo info(path);
            index.insert(record.id, entry(record.id, i, info.size(), info.lastModified().toUTC(),
                                          ExportWriter::sha256OfFile(path).value()));
            records.append(record);
        }
        const TextIndexStore store{directory};
        store.save(index);
        const QDateTime indexWritten = QFileInfo(store.file()).lastModified();
        auto counting = std::make_shared<CountingRecognizer>();
        VirtualClock clock;
        TextRecognitionCoordinator coordinator(
            {[&] { return records; },
             [&](const QUuid &id) -> std::optional<ScreenshotRecord> {
                 const auto found = std::find_if(records.cbegin(), records.cend(),
                                                 [&](const ScreenshotRecord &r) { return r.id == id; });
                 return found == records.cend() ? std::nullopt : std::optional(*found);
             },
             directory},
            counting, PreferenceStore(std::make_shared<MemoryUserDefaults>()), clock);
        QElapsedTimer timer;
        timer.start();
        coordinator.start();
        const double startMs = double(timer.nsecsElapsed()) / 1e6;
        while (coordinator.pendingCount() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        clock.advance(std::chrono::minutes(1));
        coordinator.finishWriting();
        const bool rewritten = QFileInfo(store.file()).lastModified() != indexWritten;
        std::printf("relaunch over 5,000 unchanged images: start() %.0f ms, %d recognised, index %s\n", startMs,
                    counting->calls, rewritten ? "rewritten" : "not rewritten");
        std::printf("figure: relaunch_5000_start_ms %.0f\n", startMs);
        std::printf("figure: relaunch_5000_recognised %d\n", counting->calls);
        std::printf("figure: relaunch_5000_index_rewrites %d\n", rewritten ? 1 : 0);
    }
    return 0;
}
