#include "persistence/LibraryDirectory.h"

#include "models/ScreenshotRecord.h"
#include "persistence/LibraryFileError.h"
#include "platform/files/FileCalls.h"

#include <QDir>
#include <QStringList>
#include <QStandardPaths>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimpsehold {

namespace {

QString standardized(const QString &path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// The home folder of `user`, or none when there is no such user.
std::optional<QString> homeOf(const QString &user)
{
    const QByteArray name = user.toLocal8Bit();
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray buffer(size > 0 ? size : 16384, Qt::Uninitialized);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return QFile::decodeName(found->pw_dir);
}

// "~" and "~/x" → the home folder; "~user" and "~user/x" → that user's; any
// other text, an unknown user included, stays as it is.
QString expandingTilde(const QString &path)
{
    if (!path.startsWith(u'~'))
        return path;
    const qsizetype slash = path.indexOf(u'/');
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const std::optional<QString> home = user.isEmpty() ? std::optional(QDir::homePath()) : homeOf(user);
    if (!home)
        return path;
    return slash < 0 ? *home : *home + path.mid(slash);
}

} // namespace

LibraryDirectory::LibraryDirectory(const QString &root) : m_root(standardized(root)) {}

LibraryDirectory LibraryDirectory::defaultDirectory(const QProcessEnvironment &environment)
{
    const QString override = environment.value(overrideEnvironmentKey.toString());
    if (!override.isEmpty())
        return LibraryDirectory(expandingTilde(override));
    return LibraryDirectory(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            + u'/' + applicationSupportFolderName.toString());
}

QString LibraryDirectory::child(const QString &name) const
{
    // Only the root folder itself ends in a slash.
    return m_root.endsWith(u'/') ? m_root + name : m_root + u'/' + name;
}

QString LibraryDirectory::originals() const
{
    return child(u"Originals"_qs);
}

QString LibraryDirectory::trashing() const
{
    return child(u"Trashing"_qs);
}

QString LibraryDirectory::libraryFile() const
{
    return child(documentFileName.toString());
}

QString LibraryDirectory::lockFile() const
{
    return child(lockFileName.toString());
}

const QStringList &LibraryDirectory::fileNames()
{
    static const QStringList names{documentFileName.toString(), journalFileName.toString(),
                                   textIndexFileName.toString(), importJournalFileName.toString()};
    return names;
}

QString LibraryDirectory::originalURL(const ScreenshotRecord &record) const
{
    Q_ASSERT(isValidStoredFilename(record.storedFilename));
    return originals() + u'/' + record.storedFilename;
}

void LibraryDirectory::createIfNeeded() const
{
    // Private to the user: others could otherwise plant entries or links here.
    QString failed;
    if (const int error = FileCalls::system().makeFolders(originals(), FileCalls::privateFolder, &failed); error != 0)
        throw LibraryFileError(LibraryFileError::Operation::createFolder, failed, -error);
}

std::optional<QString> LibraryDirectory::makePrivate() const
{
    const uid_t user = ::getuid();
    QStringList problems;
    // Narrows what is ours and wider than private; tells what it cannot narrow.
    const auto narrow = [&](const QString &path, bool isFolder) {
        const QByteArray encoded = QFile::encodeName(path);
        struct stat status {};
        if (::lstat(encoded.constData(), &status) != 0 || (isFolder ? !S_ISDIR(status.st_mode) : !S_ISREG(status.st_mode)))
            return; // missing, or not ours to judge here (a link is never followed)
        const mode_t wanted = isFolder ? 0700 : 0600;
        if ((status.st_mode & 07777 & ~wanted) == 0)
            return;
        if (status.st_uid == user && ::chmod(encoded.constData(), wanted) == 0)
            return;
        problems << path;
    };
    for (const QString &folder : {m_root, originals(), trashing()})
        narrow(folder, true);
    for (const QString &name : fileNames())
        narrow(child(name), false);
    narrow(lockFile(), false);
    if (problems.isEmpty())
        return std::nullopt;
    return u"Other users may read or change these, and Glimpsehold could not make them private to you: "_qs
        + problems.join(u", "_qs) + u'.';
}

} // namespace glimpsehold
