#include "services/images/PNGWriter.h"

#include "models/GlimpseholdError.h"
#include "platform/files/ExclusiveRename.h"
#include "platform/process/MemoryArenas.h"
#include "platform/files/SystemErrors.h"
#include "platform/files/TemporaryNames.h"
#include "services/images/PNGEncoder.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>

namespace glimpsehold::PNGWriter {

namespace {

// The reason shown when the hidden file cannot be made or filled.
QString writeProblem(int error)
{
    if (error == EACCES || error == EPERM || error == EROFS)
        return u"The folder is not writable."_qs;
    return SystemErrors::sentence(error);
}

} // namespace

void write(const QImage &image, const QString &destination, FileCalls &files)
{
    auto png = PNGEncoder::encodePieces(image);
    if (!png)
        throw GlimpseholdError::writeFailed(destination, u"The image could not be encoded."_qs);
    // The encoding's memory goes back to the system once the file is written.
    const auto releaseAfterwards = qScopeGuard([&png] {
        png.reset();
        MemoryArenas::releaseFreeMemory();
    });

    const QString temporary = QFileInfo(destination).path() + u'/' + TemporaryNames::make({});
    const QByteArray temporaryName = QFile::encodeName(temporary);
    // Captures live in the library: private to the user, as everything there.
    if (const int error = files.writeNewFile(temporaryName, *png, FileCalls::privateFile); error != 0)
        throw GlimpseholdError::writeFailed(destination, writeProblem(-error));

    const ExclusiveRename::Outcome outcome = ExclusiveRename(files).move(temporary, destination);
    // After a move nothing is left under the temporary name; otherwise it goes now.
    files.unlink(temporaryName);
    switch (outcome.status) {
    case ExclusiveRename::Status::moved:
        return;
    case ExclusiveRename::Status::nameTaken:
        throw GlimpseholdError::writeFailed(destination, SystemErrors::sentence(EEXIST));
    case ExclusiveRename::Status::failed:
        throw GlimpseholdError::writeFailed(destination, SystemErrors::sentence(outcome.error));
    }
}

} // namespace glimpsehold::PNGWriter
