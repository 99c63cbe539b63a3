/*
 * Declares the factory that start-up calls to get the notices as a shared NoticePlace; the
 * services arrive by reference or shared pointer, so forward declarations are enough and this
 * header pulls in none of their definitions.
 */
#pragma once

#include "shared/NoticePlace.h"

#include <functional>
#include <memory>

namespace glimpsehold {

class CapturePlace;
class LibraryModel;
class ShortcutCenter;
class TrayPlace;
class UserDefaults;

/// The status notices in their place in start-up.
[[nodiscard]] std::shared_ptr<NoticePlace> makeNotchNoticePlace(ShortcutCenter &shortcuts, LibraryModel &library,
                                                                CapturePlace &capture, TrayPlace &tray,
                                                                std::function<void()> openLibrary,
                                                                std::shared_ptr<UserDefaults> defaults);

} // namespace glimpsehold
