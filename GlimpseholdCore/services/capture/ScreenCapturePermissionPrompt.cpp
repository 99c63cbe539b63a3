/*
 * Puts a stored flag in front of the system's access request: an existing grant answers first,
 * whatever the flag says, and only without one does the flag decide whether the request callback
 * runs.
 */
#include "services/capture/ScreenCapturePermissionPrompt.h"

namespace glimpsehold {

ScreenCapturePermissionPrompt::ScreenCapturePermissionPrompt(UserDefaults &defaults, std::function<bool()> isGranted,
                                                             std::function<bool()> requestAccess)
    : m_defaults(defaults), m_isGranted(std::move(isGranted)), m_requestAccess(std::move(requestAccess))
{
}

bool ScreenCapturePermissionPrompt::requestPermission()
{
    if (m_isGranted())
        return true;
    // Read through object(): anything but a stored true means "never asked".
    const QVariant asked = m_defaults.object(requestedKey);
    if (asked.typeId() == QMetaType::Bool && asked.toBool())
        return false;
    // Stored before the call, so a request that throws still counts as asked.
    m_defaults.set(requestedKey, true);
    return m_requestAccess();
}

} // namespace glimpsehold
