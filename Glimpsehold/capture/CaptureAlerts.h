#pragma once

#include <QString>

class QMessageBox;

namespace glimpsehold {

/// The two alerts of a capture, used when start-up has installed no other
/// reporting. Both come to the front and block the app's other windows, but
/// return at once: the capture that failed is already over.
namespace CaptureAlerts {

/// "Screen Recording Permission Needed": the session does not let the app
/// read the screen. The desktop has no settings page that grants it, so the
/// alert offers none: it only says so, with "OK".
QMessageBox *showPermissionNeeded();
/// "Screenshot Failed" with the failure's message.
QMessageBox *showError(const QString &message);

} // namespace CaptureAlerts
} // namespace glimpsehold
