/*
 * Reads the user's kglobalshortcutsrc whole as UTF-8; a file that can't be opened gives the same
 * result as an empty one.
 */
#include "platform/desktop/KdeGlobalShortcuts.h"

#include <QFile>
#include <QStandardPaths>

namespace glimpsehold::KdeGlobalShortcuts {

QString configText()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
               + u"/kglobalshortcutsrc"_qs);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace glimpsehold::KdeGlobalShortcuts
