#pragma once

#include "platform/files/FileTrasher.h"

namespace glimpsehold {

/// The desktop's Trash through GIO (the freedesktop.org Trash: the home
/// Trash, or a volume's own Trash folder, created when missing). Stateless.
class SystemTrasher final : public FileTrasher {
public:
    /// Never says where the item went: GIO does not tell. Throws
    /// std::runtime_error with GIO's message when the item stays where it was.
    std::optional<QString> trash(const QString &path) override;
};

} // namespace glimpsehold
