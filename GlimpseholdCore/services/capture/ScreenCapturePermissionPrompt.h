#pragma once

#include "platform/settings/UserDefaults.h"

#include <QString>

#include <functional>

namespace glimpsehold {

/// Asks the system for screen-capture access at most once in the life of the
/// stored key, so a user who said no is not asked again on every capture.
class ScreenCapturePermissionPrompt {
public:
    /// Set to true once the system has been asked; nothing clears it.
    static inline const QString requestedKey = u"didRequestScreenCapturePermission"_qs;

    /// `isGranted` answers without a prompt; `requestAccess` may show the
    /// system's prompt and answers whether access is granted.
    ScreenCapturePermissionPrompt(UserDefaults &defaults, std::function<bool()> isGranted,
                                  std::function<bool()> requestAccess);

    /// True when access is granted. Otherwise asks the system, unless it was
    /// asked before, in which case the answer is false at once.
    bool requestPermission();

private:
    UserDefaults &m_defaults;
    std::function<bool()> m_isGranted;
    std::function<bool()> m_requestAccess;
};

} // namespace glimpsehold
