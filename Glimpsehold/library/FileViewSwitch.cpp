/*
 * Draws two exclusive buttons over a shared rounded track and keeps m_layout in step with the
 * checked one. A click stores the layout and emits layoutChosen(). setChosen() changes the same
 * state silently, because setChecked() does not emit clicked(), the signal the constructor
 * connects to. The switch itself paints only the track; the segments, as its children, paint the
 * pill, the symbol and the focus ring above it.
 */
#include "library/FileViewSwitch.h"

#include "looks/FocusRing.h"
#include "looks/Symbols.h"
#include "looks/ThemeLook.h"
#include "models/SystemColors.h"
#include "models/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace glimpsehold {

namespace {

constexpr qreal switchRadius = 6;
constexpr int segmentInset = 2;
constexpr int segmentSymbolSide = 14;

// One segment: its symbol, on a raised fill while it is the chosen one.
class LayoutSegment final : public QAbstractButton {
public:
    LayoutSegment(const QString &symbol, const QString &help, QWidget *parent)
        : QAbstractButton(parent), m_symbol(symbol)
    {
        setCheckable(true);
        // Among sibling buttons with the same parent, checking one unchecks the other, and a click
        // on the checked one leaves it checked. setChosen() therefore has to check only one
        // segment.
        setAutoExclusive(true);
        setToolTip(help);
        setAccessibleName(help);
        // Tab reaches a segment, but a mouse click does not take the focus from where it was.
        setFocusPolicy(Qt::TabFocus);
    }
    // Half of 72 by 24 is 36 by 24 for a segment, so two of them without spacing fill the switch.
    QSize sizeHint() const override { return {FileViewSwitch::switchSize.width() / 2, FileViewSwitch::switchSize.height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemeLook look(this);
        if (isChecked()) {
            QPainterPath pill;
            const QRectF frame = QRectF(rect()).adjusted(segmentInset, segmentInset, -segmentInset, -segmentInset);
            // The radius shrinks by the inset, 6 - 2 = 4, so the pill's corners run parallel to
            // the track's. In a segment of 36 by 24 the pill measures 32 by 20.
            pill.addRoundedRect(frame, switchRadius - segmentInset, switchRadius - segmentInset);
            painter.fillPath(pill, look(Theme::Shell::field));
            painter.strokePath(pill, QPen(look(Theme::Shell::panelBorder), 1));
        }
        const QColor color = isChecked() ? look.color(&ThemePalette::text, SystemColors::label())
                                         : look.color(&ThemePalette::secondary, SystemColors::secondaryLabel());
        QRectF symbol(0, 0, segmentSymbolSide, segmentSymbolSide);
        // In a segment of 36 by 24 the centre is (18, 12), which puts the 14-pixel symbol at (11,
        // 5).
        symbol.moveCenter(QRectF(rect()).center());
        Symbols::paint(painter, symbol, m_symbol, color);
        if (FocusRing::isShown(this))
            FocusRing::paint(painter, QRectF(rect()), switchRadius, look);
    }

private:
    QString m_symbol;
};

} // namespace

FileViewSwitch::FileViewSwitch(FileLayout layout, QWidget *parent) : QWidget(parent), m_layout(layout)
{
    setFixedSize(switchSize);
    setAccessibleName(u"File view"_qs);
    setToolTip(u"Switch between preview cards and file list"_qs);
    m_cards = new LayoutSegment(u"square.grid.2x2"_qs, u"Preview cards"_qs, this);
    m_list = new LayoutSegment(u"list.bullet"_qs, u"File list"_qs, this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_cards);
    row->addWidget(m_list);
    for (const FileLayout each : {FileLayout::cards, FileLayout::list}) {
        // clicked() also comes when the chosen segment is clicked again, so layoutChosen() can
        // repeat the current layout.
        connect(segment(each), &QAbstractButton::clicked, this, [this, each] {
            m_layout = each;
            emit layoutChosen(each);
        });
    }
    // Comes after both segments exist, because segment() hands out the pointers set above.
    setChosen(layout);
}

QAbstractButton *FileViewSwitch::segment(FileLayout layout) const
{
    switch (layout) {
    case FileLayout::cards:
        return m_cards;
    case FileLayout::list:
        return m_list;
    }
    Q_UNREACHABLE();
}

void FileViewSwitch::setChosen(FileLayout layout)
{
    m_layout = layout;
    segment(layout)->setChecked(true);
}

void FileViewSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeLook look(this);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), switchRadius, switchRadius);
    painter.fillPath(track, look(Theme::Shell::hover));
}

} // namespace glimpsehold
