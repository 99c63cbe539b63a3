#pragma once

#include <QAbstractButton>

namespace glimpsehold {

/// A plain button that reads like a link: a symbol and one line of text in
/// the theme's accent, read when it paints, so a theme change recolours it
/// at once. The text gives way at its end when space is short: the button
/// never asks for more room than its symbol.
class LinkButton final : public QAbstractButton {
    Q_OBJECT
public:
    LinkButton(const QString &symbol, const QString &text, QWidget *parent = nullptr);

    /// What fits now.
    [[nodiscard]] QString shownText() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] int textLeft() const;

    QString m_symbol;
};

} // namespace glimpsehold
