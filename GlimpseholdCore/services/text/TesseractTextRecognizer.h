#pragma once

#include "platform/time/Clock.h"
#include "services/app/WorkPools.h"
#include "services/text/TextRecognizer.h"

#include <QObject>

#include <functional>
#include <memory>

namespace glimpsehold {

class QuietTimer;

/// Text recognition with Tesseract: its LSTM engine with the English model,
/// automatic page segmentation, on a greyscale copy of the image with its
/// text made dark on white, scaled so that its text lines are about 20
/// pixels high (RecognitionImage): what revision 3 means here. One engine,
/// made on first use, works on one thread (WorkPools::utility()); it is let
/// go once no image has come for a while.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    static constexpr int currentRevision = 3;

    /// The app waits in the tray for days: after this long without an image
    /// the engine is let go and its memory returned (about 20 MB, and it
    /// grows a little with every image). Starting it again takes about 0.2 s.
    /// Longer than a backlog waits for its turn on a busy machine (10 s), so
    /// a backlog read slowly keeps its engine.
    static constexpr Duration releaseWhenQuiet = std::chrono::seconds(30);

    /// `dataFolder`: where "eng.traineddata" is; empty for Tesseract's own.
    /// `pool`: where recognizeText() runs; once it stops, the image in hand
    /// is given up and the awaiter gets WorkCancelled. `clock` times the
    /// quiet after which the engine is let go.
    explicit TesseractTextRecognizer(QString dataFolder = {}, WorkPool *pool = WorkPools::utility(),
                                     Clock &clock = Clock::shared());
    ~TesseractTextRecognizer() override;

    [[nodiscard]] int revision() const override { return currentRevision; }
    /// Runs recognizeNow() on the pool.
    QCoro::Task<QString> recognizeText(QString path) override;

    /// The same work on the calling thread, which it blocks. Throws
    /// GlimpseholdError unreadableImage, TextRecognizerUnavailable, or
    /// std::runtime_error when Tesseract fails on a readable image.
    [[nodiscard]] QString recognizeNow(const QString &path) const;

    /// Whether the engine is loaded now; waits for an image in hand.
    [[nodiscard]] bool holdsEngine() const;

    /// Tests: `told` runs on the pool's thread each time the engine starts
    /// reading an image's words, its layout done.
    void setRecognitionStarted(std::function<void()> told);

    class Engine;

private:
    std::shared_ptr<Engine> m_engine;
    WorkPool *m_pool;
    // Shared with the recognitions in flight, which touch it when they end.
    std::shared_ptr<QuietTimer> m_quiet;
    QObject m_workOwner; // of the readings awaited: a recognizer that is gone resumes none
};

} // namespace glimpsehold
