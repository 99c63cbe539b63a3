#pragma once

#include "platform/FileTrasher.h"

namespace glimpsehold {

/// The desktop's Trash through GIO (the freedesktop.org Trash, home and
/// per-volume folders made as needed), as the file manager does it.
/// Not QFile::moveToTrash: Qt 6.4 reports success after writing the Trash
/// into the current folder when ~/.local/share is missing.
class SystemTrasher final : public FileTrasher {
public:
    std::optional<QString> trash(const QString &path) override;
};

} // namespace glimpsehold
