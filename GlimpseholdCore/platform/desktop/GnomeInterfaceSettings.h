#pragma once

#include <QString>

#include <optional>

namespace glimpsehold::GnomeInterfaceSettings {

/// One key of GNOME's "org.gnome.desktop.interface" settings, read in-process;
/// none where the schema or the key is not installed (or holds another type).
[[nodiscard]] std::optional<bool> boolean(const char *key);
[[nodiscard]] std::optional<QString> string(const char *key);

} // namespace glimpsehold::GnomeInterfaceSettings
