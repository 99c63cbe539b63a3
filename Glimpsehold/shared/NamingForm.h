#pragma once

#include "looks/ThemedLabel.h"

#include <QWidget>

class QPainter;

namespace glimpsehold {

/// The naming panel's form look: the card around each section, the label
/// above a field, and text that gives way.
namespace NamingForm {

inline constexpr int cardPadding = 12;
inline constexpr double cardCornerRadius = 12;

/// A rounded rectangle filled with `fill` (none with Qt::NoBrush) and a
/// 1-pixel `edge` drawn inside its border, smoothed; the painter is left antialiased.
void paintRoundedBox(QPainter &painter, const QRectF &box, double radius, const QBrush &fill, const QColor &edge);

/// The card around one form section: 12 of padding, as wide as it may be, the
/// group fill in a rounded rectangle with the group border inside its edge.
/// Lay the section out in layout().
class Card final : public QWidget {
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

/// One line of text in a theme colour that gives way when space is short,
/// shortened at its end or in its middle (paths).
class ElidedLabel final : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(Qt::TextElideMode mode, ThemedLabel::Tone tone, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    /// What fits now.
    [[nodiscard]] QString shownText() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Qt::TextElideMode m_mode;
    ThemedLabel::Tone m_tone;
};

/// The title above a field ("NAME", "SAVE TO"): caption, semibold, the
/// secondary colour, in upper case.
[[nodiscard]] ThemedLabel *label(const QString &text, QWidget *parent);

} // namespace NamingForm
} // namespace glimpsehold
