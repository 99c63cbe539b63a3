#pragma once

#include "looks/ThemePrimaryButtonStyle.h"

#include <QAbstractButton>

namespace glimpsehold {

/// A primary action button in the theme's accent (the tray's trash
/// confirmation, the notices, the library window's actions). The whole
/// rounded shape, padding included, takes clicks.
class ThemePrimaryButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ThemePrimaryButton(const QString &text, QWidget *parent = nullptr);

    [[nodiscard]] ControlSize controlSize() const { return m_controlSize; }
    void setControlSize(ControlSize size);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ControlSize m_controlSize = ControlSize::regular;
};

} // namespace glimpsehold
