/*
 * Declares the trayLog() accessor, so several sources share one logging category.
 */
#pragma once

#include <QLoggingCategory>

namespace glimpsehold {
Q_DECLARE_LOGGING_CATEGORY(trayLog)
} // namespace glimpsehold
