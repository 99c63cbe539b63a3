/*
 * Puts together the menu of actions for an inbox card and the fixed texts of the inbox and its
 * trash dialogs. It keeps no state: the caller passes in the commands, and each action carries its
 * own copy of what it runs.
 */
#include "library/InboxActions.h"

namespace glimpsehold::InboxActions {

QList<CardAction> actions(const std::optional<QString> &recognizedText, const Commands &commands)
{
    QList<CardAction> list;
    // Only this command may be left unset; the others are listed without a check.
    if (commands.nameAndSave)
        list << CardAction{u"Name & Save…"_qs, CardAction::Role::normal, commands.nameAndSave};
    list << CardAction{u"Copy Image"_qs, CardAction::Role::normal, commands.copyImage};
    if (recognizedText && !recognizedText->isEmpty()) {
        // The text is captured by value, since the action can outlive the argument. Missing and
        // empty text both leave the entry out.
        list << CardAction{u"Copy Text"_qs, CardAction::Role::normal,
                           [copy = commands.copyText, text = *recognizedText] { copy(text); }};
    }
    list << CardAction{u"Move to Trash…"_qs, CardAction::Role::destructive, commands.askToTrash};
    return list;
}

QString trashConfirmationTitle(const QString &displayName)
{
    return u"Move “"_qs + displayName + u"” to the Trash?"_qs;
}

QString trashConfirmationMessage()
{
    return u"Glimpsehold’s copy goes to the Trash, and you can undo for a few seconds. Files you imported from "
           u"elsewhere aren’t affected."_qs;
}

QString trashButton()
{
    return u"Move to Trash"_qs;
}

QString trashFailedTitle()
{
    return u"Couldn’t Move to Trash"_qs;
}

QString trashFailedMessage(const QStringList &failures)
{
    return failures.join(u'\n');
}

QString emptyTitle()
{
    return u"Inbox Is Empty"_qs;
}

QString emptyDescription()
{
    return u"Screenshots you haven’t saved to a folder appear here."_qs;
}

QString importButton()
{
    return u"Import Images…"_qs;
}

} // namespace glimpsehold::InboxActions
