#pragma once

#include "models/TrayMode.h"

#include <QDebug>
#include <QString>

#include <chrono>
#include <optional>

namespace glimpsehold {

/// One status card at the top of a screen. At most one shows at a time.
struct NotchNotice {
    enum class Kind { welcome, ready, permission, capture, failure };

    Kind kind = Kind::ready;
    QString title;
    QString detail;
    /// Inbox records when the notice was made; 0 where the notice shows none.
    int count = 0;
    /// The capture shortcut as people read it, while the shortcut is registered.
    std::optional<QString> shortcut;
    bool needsPermission = false;

    friend bool operator==(const NotchNotice &, const NotchNotice &) = default;

    /// The notices the app makes.
    [[nodiscard]] static NotchNotice greeting();
    [[nodiscard]] static NotchNotice welcome(std::optional<QString> shortcut, int inboxCount, TrayMode trayMode);
    [[nodiscard]] static NotchNotice permission(std::optional<QString> shortcut, int inboxCount);
    [[nodiscard]] static NotchNotice storage(int inboxCount);
    [[nodiscard]] static NotchNotice capture(int inboxCount);
    [[nodiscard]] static NotchNotice captureFailure(const QString &message);

    /// How long a notice of `kind` stays before it ends by itself; none for
    /// the cards that wait for the user.
    [[nodiscard]] static std::optional<std::chrono::milliseconds> autoDismissDelay(Kind kind);
};

QDebug operator<<(QDebug debug, const NotchNotice &notice);

} // namespace glimpsehold
