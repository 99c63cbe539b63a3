#pragma once

#include <QAbstractButton>

namespace glimpsehold {

class ThemeLook;

/// The library window's small icon buttons (top bar, activity rail, the
/// Saved view's folder buttons): no bezel, the symbol in the secondary
/// colour, and a soft rounded fill under the pointer, twice as strong while
/// pressed. The whole frame takes clicks.
class ShellIconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 6;

    /// `frame` is the button's size; the symbol is `symbolSide` pixels square, centred.
    ShellIconButton(const QString &symbol, QSize frame, int symbolSide, QWidget *parent = nullptr);

    [[nodiscard]] const QString &symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    /// Sets the tooltip and the name assistive technology reads.
    void setHelp(const QString &help);

    [[nodiscard]] bool isHovered() const { return m_hovered; }

    /// The fill behind the label: the hover colour at twice its opacity
    /// while pressed, the hover colour under the pointer, else none.
    [[nodiscard]] static QColor fill(bool pressed, bool hovered, const QColor &hover);

    [[nodiscard]] QSize sizeHint() const override { return m_frame; }
    [[nodiscard]] QSize minimumSizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

    /// The symbol's colour; subclasses colour their own content.
    [[nodiscard]] virtual QColor labelColor(const ThemeLook &look) const;
    /// Paints the label over the fill; by default the symbol, centred.
    virtual void paintLabel(QPainter &painter, const ThemeLook &look);
    [[nodiscard]] QRectF symbolFrame() const;

private:
    void setHovered(bool hovered);

    QString m_symbol;
    QSize m_frame;
    int m_symbolSide;
    bool m_hovered = false;
};

} // namespace glimpsehold
