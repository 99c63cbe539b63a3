#pragma once

#include "platform/files/FileCalls.h"

#include <QString>

namespace glimpsehold {

/// Gives a finished file its final name without ever replacing a file that
/// is already there. The atomic rename comes first; on a file system that
/// refuses it, a hard link and the removal of the old name; where hard links
/// are refused too, a copy into a newly created file. The method a file system
/// refused is not tried again by the same mover, so a loop over candidate
/// names costs one call per name.
///
/// The caller writes `from` with FileCalls::writeNewFile (which syncs it), so
/// the final name never points at data that a crash could still lose, and
/// removes `from` itself when it gives up.
class ExclusiveRename {
public:
    enum class Status {
        moved,     // the file is at `to`, and `from` is gone
        nameTaken, // something is at `to`; nothing changed
        failed,    // see `error`; `from` is still there and nothing is at `to`
    };
    struct Outcome {
        Status status = Status::failed;
        int error = 0; // the errno of a failure
    };
    /// The way the file reaches its name; later ones only when the file system refuses earlier ones.
    enum class Method { rename, link, copy };

    explicit ExclusiveRename(FileCalls &calls = FileCalls::system()) : m_calls(calls) {}

    Outcome move(const QString &from, const QString &to);

    /// The method the next move starts with.
    [[nodiscard]] Method method() const { return m_method; }

private:
    Outcome copy(const QByteArray &from, const QByteArray &to);

    FileCalls &m_calls;
    Method m_method = Method::rename;
};

} // namespace glimpsehold
