#include "platform/SystemTrasher.h"

#include <QFile>

// GIO names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <stdexcept>

namespace glimpsehold {

std::optional<QString> SystemTrasher::trash(const QString &path)
{
    GFile *file = g_file_new_for_path(QFile::encodeName(path).constData());
    GError *error = nullptr;
    const bool trashed = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (!trashed) {
        const std::string reason = error ? error->message : "The file couldn’t be moved to the Trash.";
        g_clear_error(&error);
        throw std::runtime_error(reason);
    }
    // GIO does not say where the item went.
    return std::nullopt;
}

} // namespace glimpsehold
