#pragma once

#include "models/AppearancePreference.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;

namespace glimpsehold {

class AppearanceController;

/// The segmented "Native appearance" picker: System, Light and Dark side by
/// side, the controller's preference checked. Off while a palette theme,
/// which brings its own look, is selected.
class AppearancePicker final : public QWidget {
    Q_OBJECT
public:
    explicit AppearancePicker(AppearanceController &appearance, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void showState();
    void tintSymbols();

    QPointer<AppearanceController> m_appearance;
    QButtonGroup *m_segments;
};

} // namespace glimpsehold
