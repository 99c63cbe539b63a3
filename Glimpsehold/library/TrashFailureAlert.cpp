/*
 * Shows the failures in an alert worded by the Inbox's actions, with OK as its only button.
 */
#include "library/TrashFailureAlert.h"

#include "library/InboxActions.h"
#include "shared/FileDialogs.h"

namespace glimpsehold::TrashFailureAlert {

void show(const QStringList &failures)
{
    FileDialogs::runAlert({InboxActions::trashFailedTitle(), InboxActions::trashFailedMessage(failures), {u"OK"_qs}});
}

} // namespace glimpsehold::TrashFailureAlert
