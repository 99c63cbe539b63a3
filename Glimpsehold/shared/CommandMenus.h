#pragma once

class QMenu;

namespace glimpsehold {

class AppearanceController;
class CapturePlace;
class LibraryModel;

/// Menus and commands offered in more than one place: the window's menu bar
/// and the library window's own controls.
namespace CommandMenus {

/// One checkable item per colour theme, in menu order, the current one
/// checked; choosing one sets the theme. Fill again each time it opens.
void fillThemeMenu(QMenu *menu, AppearanceController &appearance);
/// "System", "Light" and "Dark", the current one checked; the whole menu is
/// disabled while a palette fixes the look. Fill again each time it opens.
void fillAppearanceMenu(QMenu *menu, AppearanceController &appearance);
/// One item per capture mode, each disabled while a capture runs.
void addCaptureItems(QMenu *menu, CapturePlace &capture);
/// Asks for images and imports the chosen ones (none when cancelled);
/// failures reach the library's error alert.
void importImages(LibraryModel &library);

} // namespace CommandMenus
} // namespace glimpsehold
