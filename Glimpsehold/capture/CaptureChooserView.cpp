/*
 * Lays out and paints the chooser's card and turns a click on a row into a call of onChoose. The
 * rows are buttons that paint themselves, using the mode's key, symbol and title, while the card
 * paints only its background and hairline. Colours are looked up at each paint, so they follow the
 * theme by themselves; the hint is a plain label and has to be recoloured when the palette
 * changes.
 */
#include "capture/CaptureChooserView.h"

#include "capture/CaptureLooks.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace glimpsehold {

namespace {

using CaptureLooks::Color;
using CaptureLooks::Text;

// One mode: its key letter on a badge, its symbol and its title, across the
// card's whole width.
class ChooserRow final : public QAbstractButton {
public:
    // From the left a row holds badge, gap, symbol and gap, so its title starts at 24 + 10 + 20 +
    // 10 = 64.
    static constexpr int badgeSide = 24;
    static constexpr int symbolWidth = 20;
    static constexpr int spacing = 10;
    static constexpr int verticalPadding = 3;

    ChooserRow(CaptureMode mode, QWidget *parent) : QAbstractButton(parent), m_mode(mode)
    {
        setText(title(mode));
        setAccessibleName(CaptureChooserView::rowAccessibleName(mode));
        // A focused button would take Space for itself; without focus the keyboard stays with the
        // panel, which handles the letters and Escape.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

    [[nodiscard]] CaptureMode mode() const { return m_mode; }

    QSize sizeHint() const override
    {
        // The badge sets the height until the font outgrows it: text 17 high gives 24 + 6 = 30,
        // text 28 high gives 34. The width is only a wish, as the card's margins leave a row 240 -
        // 28 = 212.
        const int textHeight = QFontMetrics(CaptureLooks::font(Text::body)).height();
        return {CaptureChooserView::width, std::max(badgeSide, textHeight) + 2 * verticalPadding};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centred vertically: in a row 30 high the badge starts at y = 3.
        const QRectF badge(0, (height() - badgeSide) / 2.0, badgeSide, badgeSide);
        QPainterPath badgeShape;
        badgeShape.addRoundedRect(badge, 5, 5);
        painter.fillPath(badgeShape, CaptureLooks::color(Color::keyBadge, *this));

        const QColor text = CaptureLooks::color(Color::text, *this);
        painter.setPen(text);
        painter.setFont(CaptureLooks::font(Text::keyLetter));
        painter.drawText(badge, Qt::AlignCenter, QString(key(m_mode)).toUpper());

        const QRectF symbol(badge.right() + spacing, 0, symbolWidth, height());
        // Leaves a 16 × 16 square in the middle of the column: 2 off each side of the 20 wide
        // column, and 7 off top and bottom when the row is 30 high.
        CaptureLooks::paintSymbol(painter, symbol.adjusted(2, (height() - 16) / 2.0, -2, -(height() - 16) / 2.0),
                                  systemImage(m_mode), text);

        painter.setFont(CaptureLooks::font(Text::body));
        const QRectF title(symbol.right() + spacing, 0, width() - symbol.right() - spacing, height());
        painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, this->text());
    }

private:
    CaptureMode m_mode;
};

// A line one pixel high in the middle of a strip of five, which gives it two pixels of air on both
// sides besides the layout's spacing.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(5); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(0, 2, width(), 1), CaptureLooks::color(Color::divider, *this));
    }
};

QLabel *label(const QString &text, Text style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(CaptureLooks::font(style));
    return label;
}

} // namespace

CaptureChooserView::CaptureChooserView(std::optional<QString> shortcut, QWidget *parent)
    : QWidget(parent), m_shortcut(std::move(shortcut))
{
    setFixedWidth(width);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(6);

    QLabel *heading = label(u"Capture"_qs, Text::headline, this);
    heading->setContentsMargins(0, 0, 0, 2);
    stack->addWidget(heading);
    // Rows follow the order of the enum's cases, so a new mode gets its row here without further
    // code.
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        auto *row = new ChooserRow(mode, this);
        // onChoose is looked up at the click, not here, so the owner can set it after the card is
        // built.
        connect(row, &QAbstractButton::clicked, this, [this, mode] {
            if (onChoose)
                onChoose(mode);
        });
        stack->addWidget(row);
    }
    stack->addWidget(new Divider(this));
    m_hint = label(u"Press a letter · Esc to cancel"_qs, Text::caption, this);
    stack->addWidget(m_hint);
    // Needs m_hint, so it comes after the label is created.
    colourHint();
}

void CaptureChooserView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The theme reaches the card through its window's palette.
    if (event->type() == QEvent::PaletteChange)
        colourHint();
}

void CaptureChooserView::colourHint()
{
    // Only the label's palette is changed. Setting the card's own would raise another
    // PaletteChange here and call this again without end.
    QPalette palette = m_hint->palette();
    palette.setColor(QPalette::WindowText, CaptureLooks::color(Color::secondaryText, *this));
    m_hint->setPalette(palette);
}

// Spoken form of what the row paints: the title, then the same upper-case letter that is on the
// badge.
QString CaptureChooserView::rowAccessibleName(CaptureMode mode)
{
    return title(mode) + u", key "_qs + QString(key(mode)).toUpper();
}

void CaptureChooserView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(card, CaptureLooks::color(Color::panel, *this));
    // the hairline lies inside the card's edge
    QPainterPath edge;
    // A pen 1 wide reaches half a pixel to either side of its path, so the path is moved in by
    // 0.5. The radius shrinks from 12 to 11.5 with it, which keeps the two curves concentric.
    edge.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    painter.strokePath(edge, QPen(CaptureLooks::color(Color::panelBorder, *this), 1));
}

} // namespace glimpsehold
