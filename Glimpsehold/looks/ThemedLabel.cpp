/*
 * Colours a text label or symbol by running its tone function against a fresh ThemeLook. All
 * updates meet in applyTone(), reached from construction, the setters, theme changes and palette
 * changes; an empty symbol name selects the text path.
 */
#include "looks/ThemedLabel.h"

#include "looks/Symbols.h"

#include <QEvent>

namespace glimpsehold {

ThemedLabel::ThemedLabel(const QString &text, TextStyle style, Tone tone, QWidget *parent)
    : QLabel(text, parent), m_tone(std::move(tone))
{
    setFont(TextStyles::font(style, font()));
    connect(&ThemeRuntime::shared(), &ThemeRuntime::selectedChanged, this, &ThemedLabel::applyTone);
    applyTone();
}

ThemedLabel *ThemedLabel::symbol(const QString &name, int side, Tone tone, QWidget *parent)
{
    auto *label = new ThemedLabel(QString(), TextStyle::body, std::move(tone), parent);
    // The side must be set before setSymbol(), which renders the pixmap at that size.
    label->m_symbolSide = side;
    label->setFixedSize(side, side);
    // The tone is passed by value, so the label's own tone is copied before it is assigned back.
    label->setSymbol(name, label->m_tone);
    return label;
}

void ThemedLabel::setSymbol(const QString &name, Tone tone)
{
    m_symbol = name;
    m_tone = std::move(tone);
    applyTone();
}

void ThemedLabel::setTone(Tone tone)
{
    m_tone = std::move(tone);
    applyTone();
}

void ThemedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // The light or dark look arrives through the window's palette.
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyTone();
}

void ThemedLabel::applyTone()
{
    // Setting the palette tells this label of a palette change again.
    m_applying = true;
    const QColor color = m_tone(ThemeLook(this));
    if (m_symbol.isEmpty()) {
        // Starting from the current palette changes only the text role; the window colour, from
        // which ThemeLook tells light from dark, stays as it was.
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, color);
        setPalette(palette);
    } else {
        setPixmap(Symbols::pixmap(m_symbol, m_symbolSide, color, devicePixelRatioF()));
    }
    m_applying = false;
}

} // namespace glimpsehold
