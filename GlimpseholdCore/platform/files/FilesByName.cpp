/*
 * Searches the roots in turn with one FolderWalk shared by all of them, so the limits and the
 * record of folders already read carry over from one root to the next.
 */
#include "platform/files/FilesByName.h"

#include "platform/files/FolderWalk.h"

#include <QFile>

#include <sys/stat.h>

namespace glimpsehold::FilesByName {

QHash<QByteArray, QStringList> below(const QSet<QByteArray> &names, const QStringList &roots, Bounds bounds)
{
    QHash<QByteArray, QStringList> found;
    if (names.isEmpty())
        return found;
    FolderWalk::Bounds walkBounds;
    walkBounds.deadline = bounds.deadline;
    walkBounds.folders = bounds.folders;
    FolderWalk walk(walkBounds);
    for (const QString &root : roots) {
        const QByteArray encodedRoot = QFile::encodeName(root);
        // stat() follows a link, so the device is that of the folder the walk will open; a root
        // that cannot be looked at is skipped.
        struct stat rootInfo {};
        if (::stat(encodedRoot.constData(), &rootInfo) != 0)
            continue;
        walk.below(
            encodedRoot, [&](dev_t device) { return device == rootInfo.st_dev; },
            [&](const FolderWalk::File &file) {
                const QByteArray name(file.name);
                if (names.contains(name))
                    found[name] << QFile::decodeName(FolderWalk::joined(file.folder, file.name));
            },
            [] { return false; });
    }
    return found;
}

} // namespace glimpsehold::FilesByName
