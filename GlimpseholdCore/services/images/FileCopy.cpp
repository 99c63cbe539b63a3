/*
 * Copies a file block by block into a descriptor that the caller opened and still has to close.
 * Reads go straight to the system and report through errno, while writes go through FileCalls and
 * return a negative errno themselves.
 */
#include "services/images/FileCopy.h"

#include "platform/files/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace glimpsehold::FileCopy {

int copyInto(const QString &source, int target, FileCalls &files)
{
    const int input = RegularFile::openDescriptor(source);
    if (input < 0)
        return input;
    int error = 0;
    std::vector<char> buffer(1 << 20);
    while (error == 0) {
        const ssize_t read = ::read(input, buffer.data(), buffer.size());
        if (read == 0)
            break;
        if (read < 0) {
            // An interrupted read leaves `error` at 0, so the loop simply reads again.
            if (errno != EINTR)
                error = -errno;
            continue;
        }
        // A write may take only part of the block: after 4096 of 10000 bytes, the next starts at
        // offset 4096 with 5904 left. A write of 0 bytes becomes -EIO, since retrying it could
        // loop forever.
        for (ssize_t done = 0; error == 0 && done < read;) {
            const ssize_t written = files.write(target, buffer.data() + done, size_t(read - done));
            if (written == -EINTR)
                continue;
            if (written <= 0)
                error = written < 0 ? int(written) : -EIO;
            else
                done += written;
        }
    }
    ::close(input);
    return error;
}

} // namespace glimpsehold::FileCopy
