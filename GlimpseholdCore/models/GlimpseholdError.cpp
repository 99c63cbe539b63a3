/*
 * Builds the errors of the library and capture operations and words each one for the user. A
 * static factory per kind fills the payload fields that kind uses and leaves the others empty; the
 * private constructor then composes message() once and keeps its UTF-8 form for what(). The
 * factories and message() must agree on which field holds what. libraryNeedsAttention() stands
 * apart: it weighs a PresentableError report together with the read-only state.
 */
#include "models/GlimpseholdError.h"

#include "models/PathNames.h"

namespace glimpsehold {

namespace {

// The text goes between typographic quotes unchanged; an empty text gives an empty pair of quotes.
QString quoted(const QString &text)
{
    return u"“"_qs + text + u"”"_qs;
}

} // namespace

GlimpseholdError::GlimpseholdError(Kind kind, QString path, QString name, QString reason)
    : m_kind(kind), m_path(std::move(path)), m_name(std::move(name)), m_reason(std::move(reason))
{
    // Runs in the body, once the kind and payload that message() reads are set. message() is
    // virtual, but called from a constructor it resolves to this class's version. The bytes are
    // stored because what() returns a bare pointer, which needs a buffer that outlives the call.
    m_what = message().toUtf8();
}

// The braces in these factories fill the private constructor in the order kind, path, name,
// reason. The last three are all QString, so a swapped pair would still compile and put the wrong
// text into the message.
GlimpseholdError GlimpseholdError::sourceMissing(const QString &path) { return {Kind::sourceMissing, path, {}, {}}; }
GlimpseholdError GlimpseholdError::notAnImage(const QString &path) { return {Kind::notAnImage, path, {}, {}}; }
GlimpseholdError GlimpseholdError::unreadableImage(const QString &path) { return {Kind::unreadableImage, path, {}, {}}; }
GlimpseholdError GlimpseholdError::imageTooLarge(const QString &path, QSize size)
{
    // The size travels as finished text in the name field, width first, and message() puts it in
    // front of "pixels".
    return {Kind::imageTooLarge, path, u"%1 × %2"_qs.arg(size.width()).arg(size.height()), {}};
}
GlimpseholdError GlimpseholdError::copyFailed(const QString &path, const QString &reason) { return {Kind::copyFailed, path, {}, reason}; }
GlimpseholdError GlimpseholdError::libraryReadOnly(const QString &reason) { return {Kind::libraryReadOnly, {}, {}, reason}; }
GlimpseholdError GlimpseholdError::saveFailed(const QString &reason) { return {Kind::saveFailed, {}, {}, reason}; }
GlimpseholdError GlimpseholdError::writeFailed(const QString &path, const QString &reason) { return {Kind::writeFailed, path, {}, reason}; }
GlimpseholdError GlimpseholdError::captureFailed(const QString &reason) { return {Kind::captureFailed, {}, {}, reason}; }
GlimpseholdError GlimpseholdError::captureNotRecorded(const QString &path, const QString &reason) { return {Kind::captureNotRecorded, path, {}, reason}; }
GlimpseholdError GlimpseholdError::invalidFilename(const QString &reason) { return {Kind::invalidFilename, {}, {}, reason}; }
GlimpseholdError GlimpseholdError::destinationMissing(const QString &path) { return {Kind::destinationMissing, path, {}, {}}; }
GlimpseholdError GlimpseholdError::destinationNotFolder(const QString &path) { return {Kind::destinationNotFolder, path, {}, {}}; }
GlimpseholdError GlimpseholdError::destinationNotWritable(const QString &path) { return {Kind::destinationNotWritable, path, {}, {}}; }
GlimpseholdError GlimpseholdError::exportNotRecorded(const QString &path, const QString &reason) { return {Kind::exportNotRecorded, path, {}, reason}; }
// Carries a name instead of a path: path() stays empty, and message() quotes the name as given,
// without taking its last component.
GlimpseholdError GlimpseholdError::trashFailed(const QString &name, const QString &reason) { return {Kind::trashFailed, {}, name, reason}; }
GlimpseholdError GlimpseholdError::exportMissing(const QString &name) { return {Kind::exportMissing, {}, name, {}}; }
GlimpseholdError GlimpseholdError::notAnImageFile(const QString &path) { return {Kind::notAnImageFile, path, {}, {}}; }
GlimpseholdError GlimpseholdError::screenRecordingDenied() { return {Kind::screenRecordingDenied, {}, {}, {}}; }
GlimpseholdError GlimpseholdError::captureTargetUnavailable() { return {Kind::captureTargetUnavailable, {}, {}, {}}; }
GlimpseholdError GlimpseholdError::emptyCapture() { return {Kind::emptyCapture, {}, {}, {}}; }
GlimpseholdError GlimpseholdError::recordUnavailable() { return {Kind::recordUnavailable, {}, {}, {}}; }
GlimpseholdError GlimpseholdError::alreadySaving() { return {Kind::alreadySaving, {}, {}, {}}; }
GlimpseholdError GlimpseholdError::clipboardFailed() { return {Kind::clipboardFailed, {}, {}, {}}; }

QString GlimpseholdError::message() const
{
    // Computed before the switch for every kind. Kinds without a path call lastComponent() with an
    // empty text and leave the result unused.
    const QString file = quoted(PathNames::lastComponent(m_path));
    switch (m_kind) {
    case Kind::sourceMissing:
        return file + u" could not be found."_qs;
    case Kind::notAnImage:
        return file + u" is not an image file."_qs;
    case Kind::unreadableImage:
        return file + u" could not be read as an image."_qs;
    case Kind::imageTooLarge:
        return file + u" is "_qs + m_name + u" pixels, larger than the 200 megapixels Glimpsehold can import."_qs;
    case Kind::copyFailed:
        return file + u" could not be copied into the library. "_qs + m_reason;
    case Kind::libraryReadOnly:
        return u"The library is read-only. "_qs + m_reason;
    case Kind::saveFailed:
        return u"The library could not be saved. "_qs + m_reason;
    case Kind::writeFailed:
        return file + u" could not be written. "_qs + m_reason;
    case Kind::captureFailed:
        return u"The screenshot could not be taken. "_qs + m_reason;
    case Kind::captureNotRecorded:
        // Quotes the full path, not just the last component, so that the user can find the file;
        // exportNotRecorded does the same.
        return u"The screenshot was saved to "_qs + quoted(m_path)
            + u" but could not be added to the library. It will be recovered into the Inbox the next time Glimpsehold opens. "_qs
            + m_reason;
    // The reason is already the complete sentence, such as "Enter a name." from FilenameRules, so
    // nothing is added around it.
    case Kind::invalidFilename:
        return m_reason;
    case Kind::destinationMissing:
        return u"The folder "_qs + file + u" no longer exists. Choose another folder."_qs;
    case Kind::destinationNotFolder:
        return file + u" is not a folder."_qs;
    case Kind::destinationNotWritable:
        return u"Glimpsehold can’t write to "_qs + file + u". Choose another folder."_qs;
    case Kind::exportNotRecorded:
        return u"The image was written to "_qs + quoted(m_path)
            + u", but the library could not be updated, so it is still in the Inbox. Saving again will reuse that file. "_qs
            + m_reason;
    case Kind::trashFailed:
        return quoted(m_name) + u" couldn’t be moved to the Trash. "_qs + m_reason;
    case Kind::exportMissing:
        return quoted(m_name) + u" can’t be found. It may have been moved or deleted; use Locate… to find it."_qs;
    case Kind::notAnImageFile:
        return file + u" isn’t an image Glimpsehold can use."_qs;
    case Kind::screenRecordingDenied:
        return u"Glimpsehold doesn’t have Screen Recording permission."_qs;
    case Kind::captureTargetUnavailable:
        return u"The screen or window is no longer available."_qs;
    case Kind::emptyCapture:
        return u"The captured window has no visible content. It may be an invisible overlay; try another window or Selected Area."_qs;
    case Kind::recordUnavailable:
        return u"This screenshot is no longer in the Inbox."_qs;
    case Kind::alreadySaving:
        return u"This screenshot is already being saved."_qs;
    case Kind::clipboardFailed:
        return u"The image could not be copied to the clipboard."_qs;
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators can point to
    // a new Kind without a sentence. Until it has one, its message is empty.
    return {};
}

const char *GlimpseholdError::what() const noexcept
{
    // The pointer belongs to m_what: it is good only while this error exists and isn't assigned
    // to.
    return m_what.constData();
}

bool libraryNeedsAttention(bool isReadOnly, const std::optional<PresentableError> &report)
{
    // A report with isAboutLibrary unset doesn't count, so one about the settings files alone
    // gives false unless the library is also read-only.
    return isReadOnly || (report && report->isAboutLibrary);
}

} // namespace glimpsehold
