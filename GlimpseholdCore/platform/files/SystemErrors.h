#pragma once

#include <QString>

namespace glimpsehold::SystemErrors {

/// The sentence the user reads for a failed system call's errno, ending in a
/// full stop. A full disk says so in plain words; the rest are the system's
/// own texts ("Permission denied.").
[[nodiscard]] QString sentence(int error);

} // namespace glimpsehold::SystemErrors
