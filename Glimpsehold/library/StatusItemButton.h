#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

#include <optional>

namespace glimpsehold {

class ThemeLook;

/// A button of the library window's status bar: a symbol and a text 5
/// pixels apart in the bar's font and colour, optionally with a count in
/// front of the text. Subclasses give it a background.
class StatusItemButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int spacing = 5;
    static constexpr int chipHeight = 19;
    static constexpr int chipPadding = 7;

    StatusItemButton(const QString &symbol, const QString &text, QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    /// A number drawn semibold in the text colour, before the text.
    void setCount(std::optional<qsizetype> count);
    [[nodiscard]] std::optional<qsizetype> count() const { return m_count; }
    /// Space left and right of the content; none for a plain button.
    void setHorizontalPadding(int padding);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

    /// The status bar's font: the system font at 11 pixels.
    [[nodiscard]] static QFont barFont();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    /// The symbol's and the text's colour: the bar's status text.
    [[nodiscard]] virtual QColor contentColor(const ThemeLook &look) const;
    virtual void paintBackground(QPainter &painter, const ThemeLook &look);

private:
    /// Space left and right of the content: the padding, and at least room for the focus ring.
    [[nodiscard]] int contentInset() const;
    [[nodiscard]] QFont countFont() const;
    [[nodiscard]] QString countText() const;

    QString m_symbol;
    std::optional<qsizetype> m_count;
    int m_padding = 0;
};

/// One of the status bar's two section chips: "3 to name", "12 saved". It
/// lights up under the pointer and is checked while its section shows,
/// which only assistive technology hears; the two chips look alike.
class StatusChip final : public StatusItemButton {
    Q_OBJECT
public:
    StatusChip(const QString &symbol, const QString &label, const QString &help, QWidget *parent = nullptr);

    void setCountShown(qsizetype count);
    void setSelected(bool selected) { setChecked(selected); }
    [[nodiscard]] bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void nextCheckState() override {} // the router decides what is shown
    void paintBackground(QPainter &painter, const ThemeLook &look) override;

private:
    void setHovered(bool hovered);

    QString m_label;
    bool m_hovered = false;
    qreal m_hover = 0; // 0 at rest, 1 under the pointer
    QVariantAnimation m_hoverAnimation;
};

} // namespace glimpsehold
