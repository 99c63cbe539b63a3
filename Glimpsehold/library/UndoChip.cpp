/*
 * Paints a rounded chip with a symbol and a message, and lays an Undo button over its right end.
 * The button and the keyboard shortcut both lead to undo(), which starts a coroutine on the
 * library and does not wait for it. showRemoval() supplies the symbol and the words, and has to be
 * called before the chip has anything to say. The size hint, the button's placement and the
 * painting use the same paddings and widths, so a change to one must be carried to the others.
 */
#include "library/UndoChip.h"

#include "library/LibraryWindowRules.h"
#include "library/StatusBarTexts.h"
#include "library/StatusItemButton.h"
#include "looks/FocusRing.h"
#include "looks/Symbols.h"
#include "looks/ThemeLook.h"
#include "models/SystemColors.h"
#include "models/Theme.h"
#include "models/UserFacingError.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShortcut>

namespace glimpsehold {

namespace {

constexpr int undoChipPadding = 8;
constexpr int undoChipSpacing = 6;
constexpr int undoSymbolSide = 12;
constexpr qreal undoChipRadius = 5;

QFont undoButtonFont()
{
    QFont font = StatusItemButton::barFont();
    font.setWeight(QFont::DemiBold);
    return font;
}

// "Undo" in the accent colour, without a bezel.
class UndoButton final : public QAbstractButton {
public:
    explicit UndoButton(QWidget *parent) : QAbstractButton(parent)
    {
        setText(u"Undo"_qs);
        setAccessibleName(text());
        // sizeHint() measures with the widget's own font, so the heavier weight must be set here
        // and not just while painting.
        setFont(undoButtonFont());
        // Reached with the Tab key only; a click does not take the focus from where it was.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        // Room for the focus ring beside the word.
        return {fontMetrics().horizontalAdvance(text()) + 2 * focusRoom, StatusItemButton::chipHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const ThemeLook look(this);
        QColor color = look.color(&ThemePalette::accent, SystemColors::accent());
        // Scales the colour's own alpha, so a translucent accent dims in proportion: 0.5 becomes
        // 0.35 while the button is held down.
        if (isDown())
            color.setAlphaF(color.alphaF() * 0.7f);
        painter.setPen(color);
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (FocusRing::isShown(this))
            FocusRing::paint(painter, QRectF(rect()), undoChipRadius, look);
    }

private:
    static constexpr int focusRoom = 4;
};

// Never awaited: it owns its own failure.
QCoro::Task<> undoReportingFailure(QPointer<LibraryModel> library)
{
    try {
        QCoro::Task<bool> undoing = library->undoLastRemoval();
        co_await std::move(undoing);
    } catch (const std::exception &error) {
        // The library may have been destroyed while the undo was awaited. The QPointer, kept by
        // value in the coroutine, is null then and the failure is dropped.
        if (library)
            library->setPresentedError(PresentableError(StatusBarTexts::undoFailedTitle(), userFacingText(error)));
    }
}

} // namespace

UndoChip::UndoChip(LibraryModel &library, QWidget *parent) : QWidget(parent), m_library(library)
{
    // messageWidth() and the painter both take the widget's font, so the measured and the drawn
    // text agree.
    setFont(StatusItemButton::barFont());
    m_undo = new UndoButton(this);
    connect(m_undo, &QAbstractButton::clicked, this, [this] { undo(m_library); });
    // Only while the chip is on screen: a hidden widget's shortcut is inert.
    auto *shortcut = new QShortcut(QKeySequence(LibraryWindowRules::undoRemovalKey), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { undo(m_library); });
}

void UndoChip::undo(LibraryModel &library)
{
    // The returned task is dropped on purpose: a QCoro task starts running when called and carries
    // on to its end without its handle.
    undoReportingFailure(QPointer(&library));
}

void UndoChip::showRemoval(const LibraryModel::RemovalBatch &removal)
{
    m_symbol = StatusBarTexts::undoSymbol(removal.reason);
    m_message = StatusBarTexts::undoMessage(removal.count(), removal.reason);
    setToolTip(StatusBarTexts::undoHelp(removal.reason));
    setAccessibleName(m_message);
    // The size hint follows the message's length, so the layout has to ask for it again; a repaint
    // alone would keep the old width.
    updateGeometry();
    update();
}

int UndoChip::messageWidth() const
{
    return fontMetrics().horizontalAdvance(m_message);
}

QSize UndoChip::sizeHint() const
{
    // The fixed parts add up to 40 pixels: a message of 150 and a button of 38 give 228. The
    // message then spans 26 to 176 and the button starts at 182.
    const int width = undoChipPadding + undoSymbolSide + undoChipSpacing + messageWidth() + undoChipSpacing +
                      m_undo->sizeHint().width() + undoChipPadding;
    return {width, StatusItemButton::chipHeight};
}

void UndoChip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int buttonWidth = m_undo->sizeHint().width();
    // Anchored to the right edge, so width beyond the hint opens up between the message and the
    // button.
    m_undo->setGeometry(width() - undoChipPadding - buttonWidth, 0, buttonWidth, height());
}

void UndoChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeLook look(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), undoChipRadius, undoChipRadius);
    painter.fillPath(shape, look(Theme::Shell::hover));

    const QColor color = look(Theme::Shell::statusText);
    // Dividing by 2.0 keeps the half pixel: at a height of 19 the symbol starts at 3.5.
    const QRectF symbol(undoChipPadding, (height() - undoSymbolSide) / 2.0, undoSymbolSide, undoSymbolSide);
    Symbols::paint(painter, symbol, m_symbol, color);
    painter.setPen(color);
    const QRectF message(symbol.right() + undoChipSpacing, 0, messageWidth(), height());
    painter.drawText(message, Qt::AlignLeft | Qt::AlignVCenter, m_message);
}

} // namespace glimpsehold
