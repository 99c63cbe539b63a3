#pragma once

#include <QString>

namespace glimpsehold::PathNames {

/// The file's or folder's own name: "/a/Shots/" and "/a/Shots" both give
/// "Shots"; the root stays "/".
[[nodiscard]] QString lastComponent(const QString &path);

/// The own name without its last extension: "/a/Report (2).png" gives
/// "Report (2)"; a leading dot starts no extension (".hidden" stays).
[[nodiscard]] QString baseName(const QString &path);

/// The form paths are stored in: absolute (a relative path is taken from the
/// current folder), "." and ".." resolved, no doubled or trailing slash.
/// Links are not resolved.
[[nodiscard]] QString standardized(const QString &path);

/// The standardized folder that holds `path`: "/a/Shots/Report.png" gives
/// "/a/Shots"; a file directly in the root gives "/".
[[nodiscard]] QString parentFolder(const QString &path);

/// `path` as people read it, the home folder written "~": "/home/ana/Shots"
/// gives "~/Shots". Only whole components match, so "/home/anabel" stays as
/// it is; a home of "/" abbreviates nothing.
[[nodiscard]] QString abbreviatingHome(const QString &path, const QString &home);

} // namespace glimpsehold::PathNames
