#pragma once

#include "looks/ThemeLook.h"

#include <QLabel>
#include <QWidget>

#include <functional>

class QPainter;

namespace glimpsehold {

/// The naming panel's form look: the card around each section, the label
/// above a field, and labels coloured by a theme token.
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

/// A label whose text colour is a theme token, read again whenever the theme
/// or the window's light or dark look changes.
class ToneLabel : public QLabel {
    Q_OBJECT
public:
    using Tone = std::function<QColor(const ThemeLook &)>;
    ToneLabel(const QString &text, Tone tone, QWidget *parent = nullptr);
    void setTone(Tone tone);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTone();

    Tone m_tone;
    bool m_applying = false;
};

/// One line of text in a theme colour that gives way when space is short,
/// shortened at its end or in its middle (paths).
class ElidedLabel final : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(Qt::TextElideMode mode, ToneLabel::Tone tone, QWidget *parent = nullptr);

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
    ToneLabel::Tone m_tone;
};

/// A symbol in a theme colour, fitted into the widget.
class SymbolView final : public QWidget {
    Q_OBJECT
public:
    SymbolView(QString symbol, int side, ToneLabel::Tone tone, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    ToneLabel::Tone m_tone;
};

/// The title above a field ("NAME", "SAVE TO"): caption, semibold, the
/// secondary colour, in upper case.
[[nodiscard]] ToneLabel *label(const QString &text, QWidget *parent);

// The colours of the form's text.
[[nodiscard]] QColor secondary(const ThemeLook &look);
[[nodiscard]] QColor text(const ThemeLook &look);
[[nodiscard]] QColor destructive(const ThemeLook &look);
[[nodiscard]] QColor accent(const ThemeLook &look);

} // namespace NamingForm
} // namespace glimpsehold
