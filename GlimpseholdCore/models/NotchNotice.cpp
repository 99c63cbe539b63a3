/*
 * Makes the status cards, each as a complete value with its kind, texts, inbox count, shortcut and
 * permission flag. The kind alone decides how long a card stays, so cards that share a kind share
 * a delay. The braces fill the fields by position, so their order must follow the struct's
 * declaration.
 */
#include "models/NotchNotice.h"

namespace glimpsehold {

using namespace std::chrono_literals;

NotchNotice NotchNotice::greeting()
{
    return {Kind::ready, u"Glimpsehold"_qs, QString(), 0, std::nullopt, false};
}

// The text only says whether a shortcut exists; the shortcut itself travels in its own field. It
// is moved out in the last statement, after the test that picks the sentence.
NotchNotice NotchNotice::welcome(std::optional<QString> shortcut, int inboxCount, TrayMode trayMode)
{
    QString detail = shortcut ? u"Capture with your shortcut, then S, W or A. Hover over the "_qs
                              : u"Capture from the menu bar. Hover over the "_qs;
    detail += trayMode == TrayMode::notch ? u"black notch"_qs : u"island"_qs;
    detail += u" to open your tray."_qs;
    return {Kind::welcome, u"Welcome to Glimpsehold"_qs, detail, inboxCount, std::move(shortcut), true};
}

NotchNotice NotchNotice::permission(std::optional<QString> shortcut, int inboxCount)
{
    return {Kind::permission, u"Screen capture needs permission"_qs,
            u"This desktop session doesn’t let Glimpsehold read the screen. Sign in to a session that allows "
            u"screen capture, then open Glimpsehold again."_qs,
            inboxCount, std::move(shortcut), true};
}

NotchNotice NotchNotice::storage(int inboxCount)
{
    return {Kind::failure, u"Inbox needs attention"_qs, u"Open the library to resolve the storage issue."_qs,
            inboxCount, std::nullopt, false};
}

NotchNotice NotchNotice::capture(int inboxCount)
{
    // Only a count of exactly 1 drops the "s": 0 gives "0 images in Inbox", 1 gives "1 image in
    // Inbox".
    const QString detail = u"%1 image%2 in Inbox"_qs.arg(inboxCount).arg(inboxCount == 1 ? u""_qs : u"s"_qs);
    return {Kind::capture, u"Added to Inbox"_qs, detail, inboxCount, std::nullopt, false};
}

NotchNotice NotchNotice::captureFailure(const QString &message)
{
    return {Kind::failure, u"Screenshot wasn’t saved"_qs, message, 0, std::nullopt, false};
}

// Storage trouble and a failed capture are both Kind::failure, so both leave after five seconds.
// An empty result means no timer at all, which is different from a delay of zero.
std::optional<std::chrono::milliseconds> NotchNotice::autoDismissDelay(Kind kind)
{
    switch (kind) {
    case Kind::ready:
        return 4500ms;
    case Kind::capture:
        return 1500ms;
    case Kind::failure:
        return 5000ms;
    case Kind::welcome:
    case Kind::permission:
        return std::nullopt;
    }
    return std::nullopt;
}

QDebug operator<<(QDebug debug, const NotchNotice &notice)
{
    // Puts the caller's stream settings back on return, so nospace() does not leak into what is
    // logged next.
    QDebugStateSaver saver(debug);
    debug.nospace() << "NotchNotice(" << int(notice.kind) << ", " << notice.title << ", " << notice.detail << ", "
                    << notice.count << ", " << notice.shortcut.value_or(u"-"_qs) << ", " << notice.needsPermission
                    << ')';
    return debug;
}

} // namespace glimpsehold
