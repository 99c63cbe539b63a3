#pragma once

#include <QString>

#include <optional>

namespace glimpsehold {

/// Moves a file or folder to the desktop's Trash. The library model reaches
/// the Trash only through this, so tests give it a fake.
class FileTrasher {
public:
    virtual ~FileTrasher() = default;

    /// Moves what is at `path` to the Trash and returns where it went, when
    /// the system says so (it may not, even on success). Throws an exception
    /// derived from std::exception whose what() is the system's reason in
    /// UTF-8, shown to the user as it is.
    virtual std::optional<QString> trash(const QString &path) = 0;
};

} // namespace glimpsehold
