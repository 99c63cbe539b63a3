#pragma once

#include <QLoggingCategory>

namespace glimpsehold {

/// The global shortcut's log: registrations, changes and presses.
Q_DECLARE_LOGGING_CATEGORY(lcShortcut)

} // namespace glimpsehold
