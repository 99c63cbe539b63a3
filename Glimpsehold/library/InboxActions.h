#pragma once

#include "library/CardAction.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace glimpsehold {

/// The commands the Inbox offers on one screenshot, and the words of its
/// trash confirmation and failure alert.
namespace InboxActions {

/// What the Inbox's commands do to the record they are built for.
struct Commands {
    std::function<void()> nameAndSave; // none: not offered
    std::function<void()> copyImage;
    std::function<void(const QString &text)> copyText;
    std::function<void()> askToTrash;
};

/// "Name & Save…" (while a naming window can open), "Copy Image", "Copy Text" (only when recognised text
/// exists, copying the text known now) and the destructive "Move to Trash…".
[[nodiscard]] QList<CardAction> actions(const std::optional<QString> &recognizedText, const Commands &commands);

/// "Move “Report” to the Trash?": the name the user sees, also for an
/// unnamed capture.
[[nodiscard]] QString trashConfirmationTitle(const QString &displayName);
[[nodiscard]] QString trashConfirmationMessage();
[[nodiscard]] QString trashButton();

/// "Couldn’t Move to Trash".
[[nodiscard]] QString trashFailedTitle();
/// The failures of a removal that went partly wrong, one a line.
[[nodiscard]] QString trashFailedMessage(const QStringList &failures);

/// The empty Inbox's words.
[[nodiscard]] QString emptyTitle();
[[nodiscard]] QString emptyDescription();
[[nodiscard]] QString importButton();

} // namespace InboxActions
} // namespace glimpsehold
