#pragma once

#include <QString>

/// The desktop's file manager.
namespace glimpsehold::FileManager {

/// Opens the folder that holds `path` in the file manager with `path`
/// selected (org.freedesktop.FileManager1). Where no file manager answers
/// that call, opens the folder itself instead, unselected. Returns at once;
/// nothing is reported either way.
void showItem(const QString &path);

} // namespace glimpsehold::FileManager
