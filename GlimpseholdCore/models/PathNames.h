#pragma once

#include <QString>

namespace glimpsehold::PathNames {

/// The file's or folder's own name: "/a/Shots/" and "/a/Shots" both give
/// "Shots"; the root stays "/".
[[nodiscard]] QString lastComponent(const QString &path);

} // namespace glimpsehold::PathNames
