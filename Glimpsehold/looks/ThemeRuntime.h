#pragma once

#include "models/AppTheme.h"

#include <QObject>

namespace glimpsehold {

/// The one holder of the selected colour theme that every colour look-up
/// reads. GUI thread only. Widgets connect to selectedChanged and repaint; the
/// appearance controller is the only writer in the running app.
class ThemeRuntime : public QObject {
    Q_OBJECT
    Q_PROPERTY(glimpsehold::AppTheme selected READ selected WRITE setSelected NOTIFY selectedChanged)
public:
    explicit ThemeRuntime(QObject *parent = nullptr) : QObject(parent) {}

    /// The process-wide holder, made on first use.
    static ThemeRuntime &shared();

    [[nodiscard]] AppTheme selected() const { return m_selected; }
    /// Tells observers only when the theme differs.
    void setSelected(AppTheme theme);

signals:
    void selectedChanged(glimpsehold::AppTheme theme);

private:
    AppTheme m_selected = AppTheme::native;
};

} // namespace glimpsehold
