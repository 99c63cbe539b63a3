#pragma once

#include "models/NotchNotice.h"
#include "persistence/Preferences.h"
#include "platform/time/TaskSlot.h"
#include "platform/settings/UserDefaults.h"

#include <QObject>

#include <functional>
#include <optional>

namespace glimpsehold {

/// The one status notice on show, how long it stays, and the card held back
/// while the start-up greeting runs. GUI thread only.
class NotchNoticeState : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<glimpsehold::NotchNotice> notice READ notice NOTIFY noticeChanged)

public:
    /// Set once the user has met the app with capture allowed; only ever set to true.
    static inline const QString &introductionKey = Preferences::didCompleteNotchIntroduction.key;

    explicit NotchNoticeState(UserDefaults &defaults, Clock &clock = Clock::shared(), QObject *parent = nullptr);

    [[nodiscard]] const std::optional<NotchNotice> &notice() const { return m_notice; }
    [[nodiscard]] const std::optional<NotchNotice> &startupFollowUp() const { return m_startupFollowUp; }
    [[nodiscard]] bool didCompleteIntroduction() const;
    void completeIntroduction();

    /// Told of every show and every dismissal, also when an equal notice
    /// shows again (noticeChanged fires only for an unequal one).
    std::function<void(const std::optional<NotchNotice> &)> didChange;

    /// Replaces whatever shows (dropping its timer and any held-back card)
    /// and starts the new notice's own timer.
    void show(NotchNotice notice);
    /// Shows the greeting and holds `followUp` back until the greeting ends.
    void showGreeting(std::optional<NotchNotice> followUp);
    /// Ends the greeting: shows the held-back card, or dismisses. Does nothing
    /// unless the greeting is on show.
    void finishGreeting();
    void dismiss();
    /// A capture went to the Inbox, which now holds `inboxCount` records.
    void captured(int inboxCount);
    /// Capture has just been seen allowed while the app was waiting for it.
    void permissionGranted();

signals:
    void noticeChanged();

private:
    void setNotice(std::optional<NotchNotice> notice);

    UserDefaults &m_defaults;
    std::optional<NotchNotice> m_notice;
    std::optional<NotchNotice> m_startupFollowUp;
    TaskSlot m_dismissal;
};

} // namespace glimpsehold
