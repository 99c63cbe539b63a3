#pragma once

#include "models/UserFacingError.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace glimpsehold {

/// Turns an image file into text, on the device. The text recognition
/// coordinator knows recognizers only through this interface.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    /// Names the recognition procedure; results of another revision are stale.
    [[nodiscard]] virtual int revision() const = 0;
    /// The lines of text in the image at `path`, joined by "\n"; "" when it
    /// holds none. The caller's thread is never blocked. Throws an exception
    /// with a readable message when the image cannot be read, and
    /// TextRecognizerUnavailable when the recognizer cannot run at all.
    virtual QCoro::Task<QString> recognizeText(QString path) = 0;
};

/// The recognizer itself cannot run (its engine or language data is
/// missing): no fault of any image, so no image is marked as failed for it.
class TextRecognizerUnavailable : public UserFacingError {
public:
    explicit TextRecognizerUnavailable(QString message)
        : m_message(std::move(message)), m_what(m_message.toUtf8())
    {
    }
    [[nodiscard]] QString message() const override { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace glimpsehold
