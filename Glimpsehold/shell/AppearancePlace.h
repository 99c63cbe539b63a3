#pragma once

#include "models/AppearancePreference.h"

#include <QString>
#include <QStringList>

namespace glimpsehold {

/// What start-up and the View menu use of the appearance controller; filled
/// by it. Themes are named by their stored raw values, in the themes' order.
class AppearancePlace {
public:
    virtual ~AppearancePlace() = default;
    /// Sets the whole app's light or dark look from the theme and preference.
    virtual void apply() = 0;

    [[nodiscard]] virtual QStringList themes() const = 0;
    [[nodiscard]] virtual QString theme() const = 0;
    virtual void setTheme(const QString &theme) = 0;
    /// The theme that follows the desktop; only under it the preference matters.
    [[nodiscard]] virtual QString nativeTheme() const = 0;

    [[nodiscard]] virtual AppearancePreference preference() const = 0;
    virtual void setPreference(AppearancePreference preference) = 0;
};

} // namespace glimpsehold
