#pragma once

#include "services/text/TextRecognizer.h"

#include <memory>

namespace glimpsehold {

/// Text recognition with Tesseract: its LSTM engine with the English model,
/// automatic page segmentation, on a greyscale copy of the image with its
/// text made dark on white, scaled so that its text lines are about 20
/// pixels high (RecognitionImage): what revision 3 means here. One engine,
/// made on first use and kept, works on the one idle-priority background
/// thread.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    static constexpr int currentRevision = 3;

    /// `dataFolder`: where "eng.traineddata" is; empty for Tesseract's own.
    explicit TesseractTextRecognizer(QString dataFolder = {});
    ~TesseractTextRecognizer() override;

    [[nodiscard]] int revision() const override { return currentRevision; }
    /// Runs recognizeNow() on the background thread.
    QCoro::Task<QString> recognizeText(QString path) override;

    /// The same work on the calling thread, which it blocks. Throws
    /// GlimpseholdError unreadableImage, TextRecognizerUnavailable, or
    /// std::runtime_error when Tesseract fails on a readable image.
    [[nodiscard]] QString recognizeNow(const QString &path) const;

    class Engine;

private:
    std::shared_ptr<Engine> m_engine;
};

} // namespace glimpsehold
