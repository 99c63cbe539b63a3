#pragma once

#include "services/app/WorkPools.h"
#include "services/text/TextRecognizer.h"

#include <memory>

namespace glimpsehold {

/// Text recognition with Tesseract: its LSTM engine with the English model,
/// automatic page segmentation, on a greyscale copy of the image with its
/// text made dark on white, scaled so that its text lines are about 20
/// pixels high (RecognitionImage): what revision 3 means here. One engine,
/// made on first use and kept, works on one thread (WorkPools::utility()).
class TesseractTextRecognizer final : public TextRecognizer {
public:
    static constexpr int currentRevision = 3;

    /// `dataFolder`: where "eng.traineddata" is; empty for Tesseract's own.
    /// `pool`: where recognizeText() runs; once it stops, the image in hand
    /// is given up and the awaiter gets WorkCancelled.
    explicit TesseractTextRecognizer(QString dataFolder = {}, WorkPool *pool = WorkPools::utility());
    ~TesseractTextRecognizer() override;

    [[nodiscard]] int revision() const override { return currentRevision; }
    /// Runs recognizeNow() on the pool.
    QCoro::Task<QString> recognizeText(QString path) override;

    /// The same work on the calling thread, which it blocks. Throws
    /// GlimpseholdError unreadableImage, TextRecognizerUnavailable, or
    /// std::runtime_error when Tesseract fails on a readable image.
    [[nodiscard]] QString recognizeNow(const QString &path) const;

    class Engine;

private:
    std::shared_ptr<Engine> m_engine;
    WorkPool *m_pool;
};

} // namespace glimpsehold
