#pragma once

#include <QStringList>

namespace glimpsehold {

/// The one alert for a removal from the library window that failed in whole
/// or in part: "Couldn’t Move to Trash" with every failure, one a line.
/// Modal; the Inbox and the inspector show it.
namespace TrashFailureAlert {

void show(const QStringList &failures);

} // namespace TrashFailureAlert
} // namespace glimpsehold
