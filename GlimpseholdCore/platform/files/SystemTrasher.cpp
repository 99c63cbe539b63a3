#include "platform/files/SystemTrasher.h"

#include <QFile>

// GIO names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <stdexcept>
#include <string>

namespace glimpsehold {

std::optional<QString> SystemTrasher::trash(const QString &path)
{
    // Not QFile::moveToTrash: without ~/.local/share it writes its own
    // "files" and "info" folders under the current folder and reports success.
    GFile *file = g_file_new_for_path(QFile::encodeName(path).constData());
    GError *error = nullptr;
    const gboolean trashed = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (trashed)
        return std::nullopt;
    const std::string reason = error ? error->message : "The Trash could not be reached.";
    g_clear_error(&error);
    throw std::runtime_error(reason);
}

} // namespace glimpsehold
