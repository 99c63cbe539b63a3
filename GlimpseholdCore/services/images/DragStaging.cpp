/*
 * Gives each dragged-out image a private folder of its own and later clears them all. stage()
 * builds the file name, makes sure the root exists and belongs to this user, then creates a UUID
 * folder and copies the image into it; purge() empties the root through the same ownership check.
 * Once the root is open, both work relative to open descriptors, so a path swapped for a link
 * meanwhile cannot redirect them. contains() only compares path text. The object holds nothing but
 * the root path, so the folders on disk are the shared state.
 */
#include "services/images/DragStaging.h"

#include "models/FilenameRules.h"
#include "models/GlimpseholdError.h"
#include "services/images/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimpsehold {

namespace {

const QString folderName = u"Glimpsehold Drag"_qs;
const QString fallbackStem = u"Screenshot"_qs;

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The moved-from object is left with -1, so its destructor closes nothing and the descriptor
    // is closed once.
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor &operator=(Descriptor &&) = delete;
    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// O_DIRECTORY makes opening a plain file fail, which removeContents() uses to tell files from
// folders. O_NOFOLLOW refuses a link in the last path component only.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The root, opened without following a link, when it is a folder of this
// user; its mode is tightened to 0700 if an older run left it wider.
Descriptor openOwnRoot(const QByteArray &root)
{
    Descriptor fd(::open(root.constData(), folderFlags));
    struct stat status {};
    // Ownership is read from the open descriptor, not from the path, so the folder checked is the
    // folder used afterwards.
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || status.st_uid != ::geteuid())
        return Descriptor();
    // 077 masks the group and other bits: 0755 leaves 055 and is tightened, 0700 leaves 0 and is
    // not touched.
    if ((status.st_mode & 077) != 0)
        ::fchmod(fd.get(), 0700);
    return fd;
}

// Removes everything inside the open folder. Entries are opened relative to
// their folder and never through a link, so nothing outside it is touched.
void removeContents(int folder)
{
    // closedir() also closes the descriptor given to fdopendir(), so the listing gets a duplicate
    // and `folder` stays open for the unlinkat() calls and for its owner.
    DIR *listing = ::fdopendir(::dup(folder));
    if (!listing)
        return;
    while (const dirent *entry = ::readdir(listing)) {
        const char *name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        // A link or a plain file fails to open with these flags and is unlinked by name; a real
        // folder is emptied first, because AT_REMOVEDIR takes only an empty one.
        const Descriptor child(::openat(folder, name, folderFlags));
        if (child.isOpen()) {
            removeContents(child.get());
            ::unlinkat(folder, name, AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, name, 0);
        }
    }
    ::closedir(listing);
}

} // namespace

// Cleans the path as text without resolving links, so openOwnRoot() can still see and refuse a
// root that is one.
DragStaging::DragStaging(const QString &root)
    : m_root(QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
{
}

QString DragStaging::defaultRoot()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return QDir(runtime).filePath(folderName);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(folderName);
}

QString DragStaging::stage(const QString &original, const QString &name) const
{
    QString stem;
    try {
        stem = FilenameRules::validatedStem(name);
    } catch (const GlimpseholdError &) {
        stem = fallbackStem;
    }
    QString extension = QFileInfo(original).suffix().toLower();
    if (extension.isEmpty())
        extension = u"png"_qs;
    const QString fileName = stem + u'.' + extension;
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString folder = m_root + u'/' + uuid;
    const QString copy = folder + u'/' + fileName;

    const QByteArray rootPath = QFile::encodeName(m_root);
    QDir().mkpath(QFileInfo(m_root).path());
    // An existing entry is accepted here whatever it is; openOwnRoot() then decides whether it may
    // be used.
    if (::mkdir(rootPath.constData(), 0700) != 0 && errno != EEXIST)
        throw GlimpseholdError::writeFailed(folder, qt_error_string(errno));
    const Descriptor root = openOwnRoot(rootPath);
    if (!root.isOpen())
        throw GlimpseholdError::writeFailed(
            folder, u"The drag folder is a link, not a folder, or belongs to another user."_qs);

    const QByteArray uuidName = QFile::encodeName(uuid);
    // Unlike the root, this folder must be new: EEXIST counts as a failure, so a copy never lands
    // in a folder that was already there.
    if (::mkdirat(root.get(), uuidName.constData(), 0700) != 0)
        throw GlimpseholdError::writeFailed(folder, qt_error_string(errno));
    const Descriptor staged(::openat(root.get(), uuidName.constData(), folderFlags));
    const QByteArray encodedName = QFile::encodeName(fileName);
    int error = staged.isOpen() ? 0 : errno;
    if (error == 0) {
        const Descriptor target(::openat(staged.get(), encodedName.constData(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        // copyInto() returns 0 or a negative errno; the sign is turned so that `error` holds a
        // positive errno on both branches, as qt_error_string() expects.
        error = target.isOpen() ? -FileCopy::copyInto(original, target.get(), FileCalls::system()) : errno;
    }
    if (error != 0) {
        // A partly written copy has to go first, or removing its folder would fail as not empty.
        if (staged.isOpen())
            removeContents(staged.get());
        ::unlinkat(root.get(), uuidName.constData(), AT_REMOVEDIR);
        throw GlimpseholdError::writeFailed(copy, qt_error_string(error));
    }
    return copy;
}

bool DragStaging::contains(const QString &path) const
{
    // The added slash keeps siblings out: with root /run/a, /run/a/x matches but /run/ab does not.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(m_root + u'/');
}

void DragStaging::purge() const
{
    const QByteArray rootPath = QFile::encodeName(m_root);
    const Descriptor root = openOwnRoot(rootPath);
    if (!root.isOpen())
        return;
    removeContents(root.get());
    ::rmdir(rootPath.constData());
}

} // namespace glimpsehold
