#pragma once

#include "models/UserFacingError.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace glimpsehold {

/// A file operation on the library folder that the system refused: creating a
/// folder, reading the document, setting it aside, taking the library for
/// this process. message() is the sentence the user reads, with the system's
/// own reason.
class LibraryFileError : public UserFacingError {
public:
    enum class Operation {
        createFolder,
        read,
        setAside,
        lock, // another Glimpsehold has the library; `path` is the library folder
    };

    LibraryFileError(Operation operation, QString path, QString reason);
    /// The same for a failed system call's errno.
    LibraryFileError(Operation operation, QString path, int error);

    [[nodiscard]] Operation operation() const { return m_operation; }
    [[nodiscard]] const QString &path() const { return m_path; }
    /// "The folder “Originals” couldn’t be created. Not a directory."
    [[nodiscard]] QString message() const override;
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

    /// The system's sentence for an errno, ending in a full stop.
    [[nodiscard]] static QString reason(int error);

private:
    Operation m_operation;
    QString m_path;
    QString m_reason;
    QByteArray m_what;
};

} // namespace glimpsehold
