/*
 * Holds the one notice on show and a timer that ends it. Each show() drops the old timer and any
 * held-back card before it starts anew, and a greeting that ends passes through finishGreeting(),
 * which brings up the held-back card or dismisses. Capturing, being granted permission while a
 * fitting notice shows, or dismissing the welcome card marks the introduction as complete.
 */
#include "services/notices/NotchNoticeState.h"

namespace glimpsehold {

NotchNoticeState::NotchNoticeState(UserDefaults &defaults, Clock &clock, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_dismissal(clock)
{
}

bool NotchNoticeState::didCompleteIntroduction() const
{
    return m_defaults.boolean(introductionKey).value_or(false);
}

void NotchNoticeState::completeIntroduction()
{
    m_defaults.set(introductionKey, true);
}

// By value: the notice may be the held-back card, which is emptied below.
void NotchNoticeState::show(NotchNotice notice)
{
    m_dismissal.cancel();
    m_startupFollowUp.reset();
    // The delay and the kind are read before the notice is moved away below.
    const auto delay = NotchNotice::autoDismissDelay(notice.kind);
    const bool endsGreeting = notice.kind == NotchNotice::Kind::ready;
    setNotice(std::move(notice));
    if (didChange)
        didChange(m_notice);
    if (!delay)
        return;
    // The slot is ours and cancels on destruction, so the timer never outlives this state.
    m_dismissal.startAfter(*delay, [this, endsGreeting] {
        if (endsGreeting)
            finishGreeting();
        else
            dismiss();
    });
}

void NotchNoticeState::showGreeting(std::optional<NotchNotice> followUp)
{
    // Only the greeting shows now; showing the card first would flash it for one frame.
    show(NotchNotice::greeting());
    // Set after show(), which clears the held-back card.
    m_startupFollowUp = std::move(followUp);
}

void NotchNoticeState::finishGreeting()
{
    // The greeting may already have been replaced, and its end must not close another notice.
    if (!m_notice || m_notice->kind != NotchNotice::Kind::ready)
        return;
    if (m_startupFollowUp)
        show(*m_startupFollowUp);
    else
        dismiss();
}

void NotchNoticeState::dismiss()
{
    // Closing the welcome card counts as having met the app.
    if (m_notice && m_notice->kind == NotchNotice::Kind::welcome)
        completeIntroduction();
    m_dismissal.cancel();
    m_startupFollowUp.reset();
    setNotice(std::nullopt);
    if (didChange)
        didChange(m_notice);
}

void NotchNoticeState::captured(int inboxCount)
{
    completeIntroduction();
    show(NotchNotice::capture(inboxCount));
}

void NotchNoticeState::permissionGranted()
{
    if (!m_notice)
        return;
    if (m_notice->kind == NotchNotice::Kind::ready) {
        // A held-back card asking for permission is now pointless; any other still follows the
        // greeting.
        if (m_startupFollowUp && m_startupFollowUp->needsPermission)
            m_startupFollowUp.reset();
        completeIntroduction();
        return;
    }
    if (m_notice->needsPermission) {
        completeIntroduction();
        show(NotchNotice::greeting());
    }
}

void NotchNoticeState::setNotice(std::optional<NotchNotice> notice)
{
    if (notice == m_notice)
        return;
    m_notice = std::move(notice);
    emit noticeChanged();
}

} // namespace glimpsehold
