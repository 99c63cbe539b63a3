#pragma once

#include "models/ColorScheme.h"

#include <QObject>

namespace glimpsehold {

/// The desktop's own light or dark setting, which the app follows when the
/// user chose "System" under the native theme.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual ColorScheme colorScheme() const = 0;

signals:
    /// The desktop's setting changed (as far as the desktop tells).
    void colorSchemeChanged();
};

} // namespace glimpsehold
