#pragma once

#include "models/ScreenshotRecord.h"

#include <QWidget>

class QLabel;

#include <functional>
#include <optional>

namespace glimpsehold {

/// The chooser's card: "Capture", one row per mode with its key letter,
/// symbol and title, and the hint line. Clicking a row chooses its mode.
class CaptureChooserView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 240;
    static constexpr qreal cornerRadius = 12;

    /// `shortcut` is the capture shortcut's label; the card doesn't show it.
    explicit CaptureChooserView(std::optional<QString> shortcut, QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<QString> &shortcut() const { return m_shortcut; }

    std::function<void(CaptureMode)> onChoose;
    /// The card has no cancel control; Escape and a click outside reach the
    /// chooser through its panel.
    std::function<void()> onCancel;

    /// "Entire Screen, key S": what assistive technology reads for a row.
    [[nodiscard]] static QString rowAccessibleName(CaptureMode mode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void colourHint();

    std::optional<QString> m_shortcut;
    QLabel *m_hint = nullptr;
};

} // namespace glimpsehold
