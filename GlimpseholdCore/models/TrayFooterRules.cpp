/*
 * Works out the tray footer's message row, trash question and button state from plain values.
 */
#include "models/TrayFooterRules.h"

namespace glimpsehold::TrayFooterRules {

std::optional<MessageRow> messageRow(const std::optional<QString> &message, bool hasUndoableRemoval)
{
    if (!message && !hasUndoableRemoval)
        return std::nullopt;
    // A message replaces the removal's line, but Undo follows the removal alone, so both can
    // appear together.
    return MessageRow{message.value_or(u"Screenshots moved to the Trash."_qs), hasUndoableRemoval};
}

QString trashQuestion(qsizetype count)
{
    return u"Move %1 screenshot%2 to the Trash?"_qs.arg(count).arg(count == 1 ? QString() : u"s"_qs);
}

bool isClearAllEnabled(int inboxCount)
{
    return inboxCount > 0;
}

} // namespace glimpsehold::TrayFooterRules
