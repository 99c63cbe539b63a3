#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace glimpsehold::test {

/// A small tmpfs of its own, for real full-disk tests. Mounting needs root
/// (CI runs as root); elsewhere isMounted() is false and the test skips,
/// leaving its seam-based twin to run.
class SmallFileSystem {
public:
    explicit SmallFileSystem(qint64 bytes = 256 * 1024)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        m_mounted = m_folder.isValid()
            && ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       options.constData())
                == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    [[nodiscard]] bool isMounted() const { return m_mounted; }
    [[nodiscard]] QString path() const { return m_folder.path(); }

    /// Takes every free byte with a file of its own; false when it could not.
    bool fill() const
    {
        const int fd = ::open(QFile::encodeName(path() + u"/.filler"_qs).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        static const char zeros[64 * 1024] = {};
        bool full = false;
        // Smaller and smaller writes take the last pages, down to single bytes.
        for (size_t chunk = sizeof zeros; chunk > 0;) {
            if (::write(fd, zeros, chunk) >= 0)
                continue;
            if (errno != ENOSPC)
                break;
            full = true;
            chunk /= 2;
        }
        ::close(fd);
        return full;
    }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

} // namespace glimpsehold::test
