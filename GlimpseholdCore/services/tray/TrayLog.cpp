/*
 * Defines the category whose name string logging filter rules match.
 */
#include "services/tray/TrayLog.h"

namespace glimpsehold {
Q_LOGGING_CATEGORY(trayLog, "local.glimpsehold.native.tray")
} // namespace glimpsehold
