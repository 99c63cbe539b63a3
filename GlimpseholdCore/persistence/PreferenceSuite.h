#pragma once

#include "platform/settings/UserDefaults.h"

#include <QProcessEnvironment>

#include <memory>

/// Which defaults the settings that follow the data folder use. The environment
/// is always a QProcessEnvironment; start-up passes the process's own.
namespace glimpsehold::PreferenceSuite {

/// The suite that keeps a separate data folder's settings apart from the user's.
inline const QString isolatedSuiteName = u"local.glimpsehold.native.isolated"_qs;
inline const QString dataFolderVariable = u"GLIMPSEHOLD_DATA_DIR"_qs;

/// GLIMPSEHOLD_DATA_DIR is set and not empty (spaces are not empty).
[[nodiscard]] bool isIsolated(const QProcessEnvironment &environment);

/// The isolated suite when isIsolated(environment), else the standard defaults.
[[nodiscard]] std::shared_ptr<UserDefaults> forEnvironment(const QProcessEnvironment &environment);

} // namespace glimpsehold::PreferenceSuite
