#pragma once

#include <QString>

#include <optional>

namespace glimpsehold {

/// What the open tray's footer shows: the message row with Undo, and below it
/// the trash confirmation or the standing "Inbox" and "Clear all…" buttons.
/// There is no footer while the inline form is open.
namespace TrayFooterRules {

struct MessageRow {
    QString text;
    bool showsUndo = false;
    friend bool operator==(const MessageRow &, const MessageRow &) = default;
};

/// The tray's message, or while only a removal can be undone, the removal's
/// own line; none when there is neither.
[[nodiscard]] std::optional<MessageRow> messageRow(const std::optional<QString> &message, bool hasUndoableRemoval);
/// "Move 1 screenshot to the Trash?", "Move 3 screenshots to the Trash?".
[[nodiscard]] QString trashQuestion(qsizetype count);
/// "Clear all…" has something to clear.
[[nodiscard]] bool isClearAllEnabled(int inboxCount);

} // namespace TrayFooterRules

} // namespace glimpsehold
