/*
 * Redirects the XDG folders and the library into one temporary folder through environment
 * variables, which must be set before anything reads them.
 */
#include "TestSupport.h"

#include <QDir>

namespace glimpsehold::test {

std::unique_ptr<QTemporaryDir> useTemporaryHome()
{
    auto home = std::make_unique<QTemporaryDir>();
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home->filePath(QString::fromLatin1(variable));
        QDir().mkpath(folder);
        // A runtime folder has to be accessible to its owner alone; the others get the same.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(variable, folder.toUtf8());
    }
    qputenv("GLIMPSEHOLD_DATA_DIR", home->filePath(u"Library"_qs).toUtf8());
    return home;
}

} // namespace glimpsehold::test
