/*
 * Builds the folder finder's card and ties its widgets to the shared model. Typed text goes to the
 * model as the query; the listing made from it comes back through m_rows and sets which parts show
 * and how tall the card is. Keys are caught on their way to the field, which keeps the focus, and
 * they move the model's selection or run a callback, while the mouse does the same through the
 * list's signals. Showing and hiding start from the model's isShown: m_shown drives the card's
 * position and the window's opacity, and m_rowsCascade drives the rows. Both end in the state that
 * settle() sets at once.
 */
#include "library/FolderFinderView.h"

#include "library/FolderFinderDelegate.h"
#include "library/SoftShadow.h"
#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "models/SystemColors.h"
#include "models/Theme.h"
#include "services/folderfinder/FolderFinderKeys.h"
#include "services/folderfinder/FolderFinderModel.h"
#include "services/folderfinder/FolderFinderStyle.h"

#include <QBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace glimpsehold {

namespace {

// Names kept apart from other files': the library compiles in unity batches.
struct FinderCardMetrics {
    static constexpr int fieldRowHeight = 52;
    static constexpr int footerHeight = 30;
};

// The card's fill and edge, in the selected theme.
class FinderCardFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeLook look(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards puts the middle of the 1 px pen on pixel centres, so the edge is
        // not cut off at the widget's border.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const int radius = FolderFinderView::cornerRadius;
        painter.setPen(QPen(look(Theme::Shell::panelBorder), 1));
        painter.setBrush(look(Theme::Shell::panel));
        painter.drawRoundedRect(frame, radius, radius);
    }
};

// A symbol in the theme's accent colour.
class FinderSymbol final : public QWidget {
public:
    FinderSymbol(QStringView symbol, int side, QWidget *parent) : QWidget(parent), m_symbol(symbol)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeLook look(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(rect()), m_symbol, look.color(&ThemePalette::accent, SystemColors::accent()));
    }

private:
    // A view, not a copy: the characters must outlive the widget, as a string literal's do.
    QStringView m_symbol;
};

// A thin line at 60 % of the separator's strength.
class FinderDivider final : public QWidget {
public:
    explicit FinderDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeLook look(this);
        QColor line = look(DynamicColor(DynamicColor::blackAlpha(0.1), DynamicColor::whiteAlpha(0.1)));
        // Scales the alpha the colour already has: 0.1 becomes 0.06.
        line.setAlphaF(line.alphaF() * 0.6f);
        QPainter(this).fillRect(rect(), line);
    }
};

// The list, inset on every side so the highlighted row's fill keeps clear of the card's edge.
class FinderList final : public QListView {
public:
    // setViewportMargins() is protected in Qt, which is why the list needs a class of its own.
    explicit FinderList(QWidget *parent) : QListView(parent)
    {
        const int inset = FolderFinderListing::listPadding;
        setViewportMargins(inset, inset, inset, inset);
    }
};

// The key hints under the list.
class FinderFooter final : public QWidget {
public:
    explicit FinderFooter(QWidget *parent) : QWidget(parent) { setFixedHeight(FinderCardMetrics::footerHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        struct Hint {
            QString key;
            QString label;
        };
        // Key names as the desktop writes them; the last hint sits at the far end.
        const Hint hints[] = {{u"Enter"_qs, u"Open"_qs},
                              {u"Ctrl+Enter"_qs, u"Show in File Manager"_qs},
                              {u"↑↓"_qs, u"Choose"_qs}};
        const Hint close{u"Esc"_qs, u"Close"_qs};
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        qreal x = 16;
        // paintHint() returns the right end of what it drew, so each hint starts 14 px after the
        // one before, whatever its text measures.
        for (const Hint &hint : hints)
            x = paintHint(painter, x, hint.key, hint.label) + 14;
        paintHint(painter, width() - 16 - hintWidth(close.key, close.label), close.key, close.label);
    }

private:
    [[nodiscard]] QFont keyFont() const
    {
        // The local variable hides the widget's font() from its own initialiser on, hence
        // `this->`.
        QFont font = TextStyles::font(TextStyle::caption2, this->font());
        font.setWeight(QFont::DemiBold);
        font.setStyleHint(QFont::Monospace);
        font.setFamily(u"monospace"_qs);
        return font;
    }
    [[nodiscard]] QFont labelFont() const { return TextStyles::font(TextStyle::caption2, font()); }
    [[nodiscard]] qreal hintWidth(const QString &key, const QString &label) const
    {
        // Has to add up the same parts as paintHint(): 10 px of padding in the pill and 5 px
        // between pill and label. A change to one without the other moves the last hint off its
        // margin.
        return QFontMetricsF(keyFont()).horizontalAdvance(key) + 10 + 5 +
               QFontMetricsF(labelFont()).horizontalAdvance(label);
    }
    qreal paintHint(QPainter &painter, qreal x, const QString &key, const QString &label) const
    {
        const ThemeLook look(this);
        const QColor secondary = look.color(&ThemePalette::secondary, SystemColors::secondaryLabel());
        const QFontMetricsF keyMetrics(keyFont());
        const QRectF pill(x, (height() - keyMetrics.height() - 2) / 2, keyMetrics.horizontalAdvance(key) + 10,
                          keyMetrics.height() + 2);
        QPainterPath shape;
        shape.addRoundedRect(pill, 4, 4);
        QColor primary = look(SystemColors::label());
        primary.setAlphaF(0.06f);
        painter.fillPath(shape, look.color(&ThemePalette::hover, primary));
        painter.setPen(secondary);
        painter.setFont(keyFont());
        painter.drawText(pill, Qt::AlignCenter, key);
        painter.setFont(labelFont());
        const QRectF text(pill.right() + 5, 0, QFontMetricsF(labelFont()).horizontalAdvance(label) + 1, height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, label);
        return text.right();
    }
};

} // namespace

// The members are initialised in the order they are declared, and that order matters: m_rows and
// m_delegate read from m_options after the argument was moved into it, and the card must exist
// before the widgets parented to it.
FolderFinderView::FolderFinderView(FolderFinderModel &model, LibraryModel &library, Options options, QWidget *parent)
    : QWidget(parent), m_model(model), m_options(std::move(options)), m_rows(library, model, m_options.home),
      m_delegate(new FolderFinderDelegate(m_options.thumbnails, this)), m_card(new FinderCardFrame(this)),
      m_field(new QLineEdit(m_card)), m_count(new QLabel(m_card)), m_listArea(new QWidget(m_card)),
      m_list(new FinderList(m_listArea)), m_noRows(new QLabel(m_listArea))
{
    resize(panelSize);
    m_card->setFixedWidth(cardWidth);
    // The card is in no layout, because showProgress() moves it and listingChanged() sets its
    // height.
    m_card->move(cardInset, cardInset);

    auto *fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(18, 0, 18, 0);
    fieldRow->setSpacing(10);
    fieldRow->addWidget(new FinderSymbol(u"magnifyingglass", 18, m_card));
    m_field->setFrame(false);
    m_field->setPlaceholderText(u"Go to a folder…"_qs);
    m_field->setAccessibleName(u"Go to folder"_qs);
    QFont fieldFont = m_field->font();
    fieldFont.setPixelSize(20);
    m_field->setFont(fieldFont);
    // The filter sees each key press before the field does, so Enter, Esc and the arrows can act
    // on the list while typing goes on.
    m_field->installEventFilter(this);
    fieldRow->addWidget(m_field, 1);
    m_count->setFont(TextStyles::font(TextStyle::caption, m_count->font()));
    fieldRow->addWidget(m_count);
    auto *fieldArea = new QWidget(m_card);
    fieldArea->setFixedHeight(FinderCardMetrics::fieldRowHeight);
    fieldArea->setLayout(fieldRow);

    m_list->setModel(&m_rows);
    m_list->setItemDelegate(m_delegate);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    // The highlight comes from the model's selection through SelectedRole, so Qt's own selection
    // is switched off rather than kept in step.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, `entered` would come only while a mouse button is held.
    m_list->setMouseTracking(true);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_noRows->setAlignment(Qt::AlignCenter);
    m_noRows->setFont(TextStyles::font(TextStyle::callout, m_noRows->font()));
    m_noRows->setFixedHeight(FolderFinderListing::rowHeight);

    auto *listColumn = new QVBoxLayout(m_listArea);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    listColumn->addWidget(new FinderDivider(m_listArea));
    listColumn->addWidget(m_list);
    listColumn->addWidget(m_noRows);
    listColumn->addWidget(new FinderDivider(m_listArea));
    listColumn->addWidget(new FinderFooter(m_listArea));

    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(fieldArea);
    column->addWidget(m_listArea);
    column->addStretch();

    connect(m_field, &QLineEdit::textChanged, &m_model, &FolderFinderModel::setQuery);
    // The other direction, for a query set elsewhere. The comparison ends the loop between the two
    // signals and spares the cursor, which setText() would send to the end while the user types in
    // the middle.
    connect(&m_model, &FolderFinderModel::queryChanged, this, [this] {
        if (m_field->text() != m_model.query())
            m_field->setText(m_model.query());
    });
    connect(&m_model, &FolderFinderModel::focusRequestChanged, m_field, [this] { m_field->setFocus(); });
    connect(&m_model, &FolderFinderModel::selectionChanged, m_list, [this] {
        if (const QModelIndex row = m_rows.indexOfListingRow(m_model.selection()); row.isValid())
            m_list->scrollTo(row, QAbstractItemView::EnsureVisible);
    });
    // Hovering moves the same selection as the arrow keys. An index with no listing row leaves it
    // where it was.
    connect(m_list, &QListView::entered, this, [this](const QModelIndex &index) {
        if (const std::optional<int> row = m_rows.listingRow(index))
            m_model.setSelection(*row);
    });
    // Takes the path from the clicked index and not from the selection, and does nothing when
    // there is none.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        const std::optional<int> row = m_rows.listingRow(index);
        const std::optional<QString> path = row ? m_rows.listing().pathAt(*row) : std::nullopt;
        if (path && onChoose)
            onChoose(*path);
    });
    connect(m_delegate, &FolderFinderDelegate::thumbnailArrived, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(&m_rows, &FolderFinderListModel::listingChanged, this, &FolderFinderView::listingChanged);
    // The line for no rows quotes the query, and only a typed query opens the list area.
    connect(&m_model, &FolderFinderModel::queryChanged, this, &FolderFinderView::listingChanged);
    // Palette colours are stored in the widgets and must be set again; the painted parts look
    // theirs up on each paint.
    connect(&ThemeRuntime::shared(), &ThemeRuntime::selectedChanged, this, [this] {
        restyle();
        update();
    });

    m_shown.setStartValue(0.0);
    m_shown.setEndValue(1.0);
    connect(&m_shown, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { showProgress(value.toDouble()); });
    const bool rowsMove = m_options.translucent && !m_options.reduceMotion;
    if (rowsMove) {
        // Long enough for one whole appear motion after all the row delays have passed.
        const Duration cascade = FolderFinderStyle::appear().duration +
                                 FolderFinderStyle::rowCascadeStep * FolderFinderStyle::cascadingRows;
        m_rowsCascade.setStartValue(0.0);
        m_rowsCascade.setEndValue(1.0);
        m_rowsCascade.setDuration(int(cascade.count()));
        connect(&m_rowsCascade, &QVariantAnimation::valueChanged, m_list->viewport(), qOverload<>(&QWidget::update));
        m_delegate->rowProgress = [this](int row) {
            // Outside the cascade a row is simply in or out. This also settles the last frame:
            // update() paints later, when the animation has already stopped.
            if (m_rowsCascade.state() != QAbstractAnimation::Running)
                return m_model.isShown() ? 1.0 : 0.0;
            // The elapsed milliseconds are what counts; the animated value from 0 to 1 only serves
            // to trigger repaints.
            return FolderFinderStyle::rowProgress(row, Duration(m_rowsCascade.currentTime()), m_model.isShown());
        };
    }
    connect(&m_model, &FolderFinderModel::isShownChanged, this, [this, rowsMove] {
        if (!m_options.translucent) {
            settle(); // nothing can fade without a compositor
            return;
        }
        if (rowsMove) {
            // start() does nothing on a running animation, so it is stopped first to begin again
            // from zero.
            m_rowsCascade.stop();
            m_rowsCascade.start();
        }
        const Animation &motion = m_model.isShown() ? FolderFinderStyle::appear() : FolderFinderStyle::disappear();
        m_shown.stop();
        // Starts where the card is now. If the finder is closed at 0.4 of its way in, it runs from
        // 0.4 to 0 without a jump.
        m_shown.setStartValue(m_progress);
        m_shown.setEndValue(m_model.isShown() ? 1.0 : 0.0);
        m_shown.setEasingCurve(motion.easing);
        m_shown.setDuration(int(motion.duration.count()));
        m_shown.start();
    });

    // Sets up the first state by hand, as no signal has come yet. The cardGeometryChanged signals
    // sent here reach nobody outside, so an owner reads the card's geometry once itself.
    restyle();
    listingChanged();
    settle();
    m_field->setFocus();
}

void FolderFinderView::settle()
{
    m_shown.stop();
    m_rowsCascade.stop();
    // The rows read their progress only when painted, so they need a repaint once the cascade has
    // stopped.
    m_list->viewport()->update();
    showProgress(m_model.isShown() ? 1 : 0);
}

void FolderFinderView::showProgress(double progress)
{
    m_progress = progress;
    // The rise is the full hiddenCardRise at 0, half of it at 0.5 and none at 1. With reduced
    // motion the card stays in place and only fades.
    const int rise = m_options.reduceMotion || !m_options.translucent
                         ? 0
                         : int(std::lround(FolderFinderStyle::hiddenCardRise * (1 - progress)));
    m_card->move(cardInset, cardInset - rise);
    if (m_options.translucent)
        window()->setWindowOpacity(std::clamp(progress, 0.0, 1.0));
    emit cardGeometryChanged(m_card->geometry());
    // The shadow is painted by this widget around the card, so it must be redrawn when the card
    // moves.
    update();
}

// Runs for a new listing and for a new query, possibly both after one keystroke; it computes
// everything afresh, so running twice does no harm.
void FolderFinderView::listingChanged()
{
    const FolderFinderListing &listing = m_rows.listing();
    const bool showsList = listing.showsList(m_model.query());
    m_listArea->setVisible(showsList);
    m_list->setVisible(!listing.rows.isEmpty());
    m_noRows->setVisible(listing.rows.isEmpty());
    m_noRows->setText(FolderFinderListing::noRowsText(m_model.query(), m_rows.hasSavedFolders()));
    m_list->setFixedHeight(listing.listAreaHeight());
    m_list->scrollToTop();
    m_count->setVisible(m_rows.hasSavedFolders());
    m_count->setText(FolderFinderListing::folderCountText(m_rows.savedFolderCount()));
    // Must match the list column: divider, list, divider, footer. A list area of 100 px gives 1 +
    // 100 + 1 + 30 = 132, and a card of 52 + 132 = 184 px; with the list hidden, the card is the
    // 52 px field row alone.
    const int listHeight = showsList ? 1 + listing.listAreaHeight() + 1 + FinderCardMetrics::footerHeight : 0;
    m_card->setFixedHeight(FinderCardMetrics::fieldRowHeight + listHeight);
    emit cardGeometryChanged(m_card->geometry());
    update();
}

void FolderFinderView::restyle()
{
    const ThemeLook look(this);
    const QColor secondary = look.color(&ThemePalette::secondary, SystemColors::secondaryLabel());
    for (QLabel *label : {m_count, m_noRows}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, secondary);
        label->setPalette(palette);
    }
    QPalette fieldPalette = m_field->palette();
    // Lets the card's fill show through the field.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    fieldPalette.setColor(QPalette::Text, look.color(&ThemePalette::text, SystemColors::label()));
    QColor placeholder = secondary;
    placeholder.setAlphaF(placeholder.alphaF() * 0.8f);
    fieldPalette.setColor(QPalette::PlaceholderText, placeholder);
    m_field->setPalette(fieldPalette);
}

// Returning true keeps a key from the field; false lets it through as ordinary typing. Cancel and
// toggle are swallowed even when their callback is unset.
bool FolderFinderView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (FolderFinderKeys::action(key->key(), key->modifiers())) {
    case FolderFinderKeys::Action::none: return false;
    case FolderFinderKeys::Action::choose: activateSelection(false); return true;
    case FolderFinderKeys::Action::reveal: activateSelection(true); return true;
    case FolderFinderKeys::Action::moveUp: move(-1); return true;
    case FolderFinderKeys::Action::moveDown: move(+1); return true;
    case FolderFinderKeys::Action::cancel:
        if (onCancel)
            onCancel();
        return true;
    case FolderFinderKeys::Action::toggle:
        if (onToggle)
            onToggle();
        return true;
    }
    return false;
}

// Hides QWidget::move() within this class; the card is still moved through its own QWidget
// pointer. The list scrolls along because setting the selection comes back as selectionChanged.
void FolderFinderView::move(int step)
{
    m_model.setSelection(FolderFinderKeys::moved(m_model.selection(), step, m_rows.listing().rows.size()));
}

void FolderFinderView::activateSelection(bool reveal)
{
    const std::optional<QString> path = m_rows.listing().pathAt(m_model.selection());
    if (!path)
        return;
    // The reference avoids copying the function, and the condition skips an unset one. The path is
    // a local copy, so it stays valid if the callback changes the listing.
    if (const auto &callback = reveal ? onReveal : onChoose)
        callback(*path);
}

void FolderFinderView::paintEvent(QPaintEvent *)
{
    if (!m_options.translucent)
        return;
    // The card's own soft shadow: black at 22 %, 22 px deep, 10 px down.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted beneath the card, which is a child and covers the middle. The panel leaves (660 -
    // 600) / 2 = 30 px at each side, room for the 22 px shadow.
    const QRectF card = QRectF(m_card->geometry()).translated(0, 10);
    SoftShadow::paint(painter, card, cornerRadius, QColor::fromRgbF(0, 0, 0, 0.22), 22, 11);
}

void FolderFinderView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A closed finder holds no thumbnails: it may not open again for days.
    m_delegate->releaseThumbnails();
}

} // namespace glimpsehold
