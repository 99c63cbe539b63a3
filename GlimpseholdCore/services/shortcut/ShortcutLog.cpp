/*
 * Defines the logging category that the shortcut code's messages go through.
 */
#include "services/shortcut/ShortcutLog.h"

namespace glimpsehold {

Q_LOGGING_CATEGORY(lcShortcut, "local.glimpsehold.native.shortcut")

} // namespace glimpsehold
