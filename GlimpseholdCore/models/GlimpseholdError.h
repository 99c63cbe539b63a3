#pragma once

#include "models/UserFacingError.h"

#include <QSize>
#include <QString>
#include <QUuid>

#include <optional>

namespace glimpsehold {

/// The one error of the library and capture operations. Each kind carries the
/// paths, names or reasons it needs; message() is the exact sentence the user
/// reads, shown as plain text wherever it appears.
class GlimpseholdError : public UserFacingError {
public:
    enum class Kind {
        sourceMissing,            // path
        notAnImage,               // path
        unreadableImage,          // path
        imageTooLarge,            // path, name (the size, "20000 × 15000")
        copyFailed,               // path, reason
        libraryReadOnly,          // reason
        saveFailed,               // reason
        writeFailed,              // path, reason
        captureFailed,            // reason
        captureNotRecorded,       // path, reason
        invalidFilename,          // reason
        destinationMissing,       // path
        destinationNotFolder,     // path
        destinationNotWritable,   // path
        exportNotRecorded,        // path, reason
        trashFailed,              // name, reason
        exportMissing,            // name
        notAnImageFile,           // path
        screenRecordingDenied,
        captureTargetUnavailable,
        emptyCapture,
        recordUnavailable,
        alreadySaving,
        clipboardFailed,
    };

    [[nodiscard]] static GlimpseholdError sourceMissing(const QString &path);
    [[nodiscard]] static GlimpseholdError notAnImage(const QString &path);
    [[nodiscard]] static GlimpseholdError unreadableImage(const QString &path);
    [[nodiscard]] static GlimpseholdError imageTooLarge(const QString &path, QSize size);
    [[nodiscard]] static GlimpseholdError copyFailed(const QString &path, const QString &reason);
    [[nodiscard]] static GlimpseholdError libraryReadOnly(const QString &reason);
    [[nodiscard]] static GlimpseholdError saveFailed(const QString &reason);
    [[nodiscard]] static GlimpseholdError writeFailed(const QString &path, const QString &reason);
    [[nodiscard]] static GlimpseholdError captureFailed(const QString &reason);
    [[nodiscard]] static GlimpseholdError captureNotRecorded(const QString &path, const QString &reason);
    [[nodiscard]] static GlimpseholdError invalidFilename(const QString &reason);
    [[nodiscard]] static GlimpseholdError destinationMissing(const QString &path);
    [[nodiscard]] static GlimpseholdError destinationNotFolder(const QString &path);
    [[nodiscard]] static GlimpseholdError destinationNotWritable(const QString &path);
    [[nodiscard]] static GlimpseholdError exportNotRecorded(const QString &path, const QString &reason);
    [[nodiscard]] static GlimpseholdError trashFailed(const QString &name, const QString &reason);
    [[nodiscard]] static GlimpseholdError exportMissing(const QString &name);
    [[nodiscard]] static GlimpseholdError notAnImageFile(const QString &path);
    [[nodiscard]] static GlimpseholdError screenRecordingDenied();
    [[nodiscard]] static GlimpseholdError captureTargetUnavailable();
    [[nodiscard]] static GlimpseholdError emptyCapture();
    [[nodiscard]] static GlimpseholdError recordUnavailable();
    [[nodiscard]] static GlimpseholdError alreadySaving();
    [[nodiscard]] static GlimpseholdError clipboardFailed();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] const QString &reason() const { return m_reason; }

    /// The user-facing message: a fixed text with the payload filled in.
    [[nodiscard]] QString message() const override;
    /// The message as UTF-8, for logs and std::exception users.
    [[nodiscard]] const char *what() const noexcept override;

    friend bool operator==(const GlimpseholdError &a, const GlimpseholdError &b)
    {
        return a.m_kind == b.m_kind && a.m_path == b.m_path && a.m_name == b.m_name
            && a.m_reason == b.m_reason;
    }

private:
    GlimpseholdError(Kind kind, QString path, QString name, QString reason);

    Kind m_kind;
    QString m_path;
    QString m_name;
    QString m_reason;
    QByteArray m_what;
};

/// A titled message for an alert. Every value has its own id, so two alerts
/// with the same words are still two alerts.
struct PresentableError {
    QUuid id = QUuid::createUuid();
    QString title;
    QString message;
    /// False for a report about the settings files alone: the library itself
    /// is sound.
    bool isAboutLibrary = true;

    PresentableError() = default;
    PresentableError(QString title, QString message, bool isAboutLibrary = true)
        : title(std::move(title)), message(std::move(message)), isAboutLibrary(isAboutLibrary)
    {
    }
    friend bool operator==(const PresentableError &, const PresentableError &) = default;
};

/// Whether the library needs the user's attention at start-up: it opened
/// read-only, or holds a report about itself for the user.
[[nodiscard]] bool libraryNeedsAttention(bool isReadOnly, const std::optional<PresentableError> &report);

} // namespace glimpsehold
