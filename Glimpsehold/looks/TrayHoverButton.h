#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

namespace glimpsehold {

/// The tray's small text and icon buttons: a quiet label that lights up with
/// a soft fill under the pointer and dims while pressed.
class TrayHoverButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TrayHoverButton(const QString &text, QWidget *parent = nullptr);

    /// Without motion the hover fill switches at once.
    void setReduceMotion(bool on) { m_reduceMotion = on; }
    /// A label in this colour whatever the pointer does (Undo's accent).
    void setTint(const QColor &tint)
    {
        m_tint = tint;
        update();
    }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool isHovered() const { return m_hovered; }

    // The fill reaches this far beyond the label.
    static constexpr int horizontalInset = 5;
    static constexpr int verticalInset = 3;
    /// Between the symbol and the title of a button that shows both.
    static constexpr int iconSpacing = 5;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);

    bool m_hovered = false;
    bool m_reduceMotion = false;
    qreal m_fill = 0;
    QColor m_tint;
    QVariantAnimation m_fillAnimation;
};

} // namespace glimpsehold
