#pragma once

#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"

#include <QLabel>

#include <functional>

namespace glimpsehold {

/// A label in one text style, or a symbol, whose colour is a theme colour,
/// read again when the theme or the window's light or dark look changes:
///
///     new ThemedLabel(text, TextStyle::caption, &ThemeLook::secondaryText, parent);
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    using Tone = std::function<QColor(const ThemeLook &)>;

    ThemedLabel(const QString &text, TextStyle style, Tone tone, QWidget *parent = nullptr);
    /// A symbol fitted into a square of `side` pixels.
    [[nodiscard]] static ThemedLabel *symbol(const QString &name, int side, Tone tone, QWidget *parent = nullptr);

    /// Another symbol, in another colour.
    void setSymbol(const QString &name, Tone tone);
    /// Another colour.
    void setTone(Tone tone);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTone();

    Tone m_tone;
    QString m_symbol; // empty for text
    int m_symbolSide = 0;
    bool m_applying = false;
};

} // namespace glimpsehold
