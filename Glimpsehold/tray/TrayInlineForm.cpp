/*
 * Builds the form that names captures and picks the folder to save them in, with a success card as
 * a second page of the same stack. The session holds the state: typing and folder clicks go into
 * its setters, and its change signals lead back to refresh(), which brings the widgets in line
 * with it. Saving, leaving and choosing a new folder go out through the Actions callbacks. A
 * change in the list of folders takes the longer way through rebuildFolders(), which recreates the
 * rows and then calls refresh() to mark the chosen one.
 */
#include "tray/TrayInlineForm.h"

#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThumbnailView.h"
#include "models/TrayColors.h"
#include "models/TraySaveFormRules.h"
#include "services/library/LibraryModel.h"
#include "services/tray/TraySaveSession.h"
#include "looks/TrayHoverButton.h"
#include "looks/TrayLook.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace glimpsehold {

namespace {

constexpr int previewPixels = 200;
constexpr QSize previewSize{52, 36};

QLabel *formLabel(const QString &text, int pixels, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    return TrayLook::label(text, TextStyles::font(pixels, weight), color, parent);
}

// The name field's ground: the card fill and a hairline that turns accent
// while the field has the keyboard.
class NameFrame final : public QWidget {
public:
    NameFrame(QLineEdit *field, QWidget *parent) : QWidget(parent), m_field(field)
    {
        // The frame takes ownership of the field. Focus events go to the field and not to the
        // frame, so an event filter is needed to notice them.
        field->setParent(this);
        field->installEventFilter(this);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(9, 9, 9, 9);
        layout->addWidget(field);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event is watched and passed on. update() paints later, when hasFocus() already gives
        // the new answer.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset keeps the 1-wide border within the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, TrayColors::card());
        QColor border = TrayColors::border();
        if (m_field->hasFocus()) {
            border = TrayLook::accent();
            border.setAlphaF(0.65f);
        }
        painter.strokePath(shape, QPen(border, 1));
    }

private:
    QLineEdit *m_field;
};

QIcon traySymbolIcon(QStringView symbol, int side)
{
    return QIcon(Symbols::pixmap(symbol, side, TrayColors::secondaryText(), 2.0));
}

} // namespace

// One line of small text, cut in the middle when it does not fit.
class TrayHintLine final : public QWidget {
public:
    explicit TrayHintLine(QWidget *parent) : QWidget(parent)
    {
        setFont(TextStyles::font(10));
        // The height is one line, and the widget gives no width hint from its text, so a long file
        // name cannot widen the form.
        setFixedHeight(QFontMetrics(font()).height());
    }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        setAccessibleName(text);
        update();
    }
    [[nodiscard]] const QString &text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(TrayColors::secondaryText());
        // Shortened while painting and not in setText(), so the cut follows the current width and
        // the accessible name keeps the full text.
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_text, Qt::ElideMiddle, width()));
    }

private:
    QString m_text;
};

// --- a folder row

TrayFolderRow::TrayFolderRow(const QString &folder, QWidget *parent) : QAbstractButton(parent), m_folder(folder)
{
    // Makes Qt repaint the row when the pointer enters or leaves; the fill in paintEvent depends
    // on that through underMouse().
    setAttribute(Qt::WA_Hover);
    setFixedHeight(rowHeight);
    // A click on a row leaves the keyboard in the name field.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(folder);
    setAccessibleName(folder);
}

// A row does not select itself when clicked. The click goes to the session, and the form's
// refresh() then sets this on each row.
void TrayFolderRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setAccessibleDescription(selected ? u"Selected"_qs : QString());
    update();
}

void TrayFolderRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 7, 7);
    painter.fillPath(shape, underMouse() && isEnabled() ? TrayColors::hover() : TrayColors::card());

    const qreal middle = height() / 2.0;
    qreal x = 8;
    TrayLook::paintSymbol(painter, QPointF(x + 7, middle), 14, m_selected ? u"folder.fill" : u"folder",
                          m_selected ? TrayLook::accent() : TrayColors::secondaryText());
    // The text starts at 8 + 14 + 7 = 29, after the folder symbol.
    x += 14 + 7;
    const qreal checkSide = 12;
    // Room for the check mark is kept on unselected rows too, so the text does not shift when a
    // row is chosen. In a row 240 wide the text ends at 240 - 8 - 12 - 4 = 216, which leaves it
    // 216 - 29 = 187.
    const qreal textRight = width() - 8 - checkSide - 4;
    const QFont nameFont = TextStyles::font(11, QFont::Medium);
    const QFont pathFont = TextStyles::font(9);
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal pathHeight = QFontMetricsF(pathFont).height();
    // Name and path are centred as one block with a gap of 1 between them.
    const qreal top = middle - (nameHeight + 1 + pathHeight) / 2;
    // A very narrow row would give a negative width, so it stops at 0.
    const qreal room = std::max(0.0, textRight - x);
    painter.setFont(nameFont);
    painter.setPen(TrayColors::text());
    painter.drawText(QRectF(x, top, room, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(nameFont).elidedText(TraySaveFormRules::folderName(m_folder), Qt::ElideMiddle, room));
    painter.setFont(pathFont);
    painter.setPen(TrayColors::secondaryText());
    painter.drawText(QRectF(x, top + nameHeight + 1, room, pathHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(pathFont).elidedText(TraySaveFormRules::parentPath(m_folder), Qt::ElideMiddle, room));
    if (m_selected)
        TrayLook::paintSymbol(painter, QPointF(width() - 8 - checkSide / 2, middle), checkSide, u"checkmark",
                              TrayLook::accent());
}

// --- the Save button

TraySaveButton::TraySaveButton(QWidget *parent) : QAbstractButton(parent)
{
    setFont(TextStyles::font(12, QFont::Medium));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QSize TraySaveButton::sizeHint() const
{
    // The extra size is padding, 12 at each side and 7 above and below; paintEvent centres the
    // text in it.
    return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(24, 14);
}

void TraySaveButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    // A disabled button uses the quiet fill and does not react to the pointer.
    if (!isEnabled()) {
        painter.fillPath(shape, TrayColors::hover());
        painter.setPen(TrayColors::secondaryText());
    } else {
        QColor fill = TrayLook::accent();
        // Pressing thins the accent fill, and hovering lays a faint white over it; both can show
        // at once.
        fill.setAlphaF(isDown() ? 0.85f : 1.0f);
        painter.fillPath(shape, fill);
        if (underMouse())
            painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.08f));
        painter.setPen(TrayLook::onAccent());
    }
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// --- the form

TraySaveView::TraySaveView(QSharedPointer<TraySaveSession> session, LibraryModel &library, Actions actions,
                           QWidget *parent)
    : QWidget(parent), m_session(std::move(session)), m_library(library), m_actions(std::move(actions))
{
    // Read from m_session because the `session` parameter has been moved from by now. The count is
    // taken once, so the title, the placeholder and the accessible name keep the wording chosen
    // here.
    const qsizetype captures = m_session->recordIDs().size();
    m_pages = new QStackedLayout(this);
    // A stacked layout gives its pages the whole widget, its own margins
    // aside: the sides are kept clear on the widget instead.
    setContentsMargins(14, 0, 14, 0);

    // The editor.
    m_editor = new QWidget(this);
    auto *editor = new QVBoxLayout(m_editor);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    m_preview = new ThumbnailView(QString(), previewPixels, false, m_editor);
    m_preview->setFixedSize(previewSize);
    m_preview->setCornerRadius(7);
    header->addWidget(m_preview);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    m_title = formLabel(TraySaveFormRules::title(captures), 13, QFont::DemiBold, TrayColors::text(), m_editor);
    titles->addWidget(m_title);
    titles->addWidget(formLabel(u"Name it and choose where it belongs."_qs, 11, QFont::Normal,
                                TrayColors::secondaryText(), m_editor));
    header->addLayout(titles, 1);
    editor->addLayout(header);

    // Made without a parent; NameFrame adopts it below.
    m_name = new QLineEdit;
    m_name->setFrame(false);
    m_name->setFont(TextStyles::font(13));
    m_name->setPlaceholderText(TraySaveFormRules::namePlaceholder(captures));
    m_name->setAccessibleName(TraySaveFormRules::nameAccessibleName(captures));
    QPalette fieldColors = m_name->palette();
    // A transparent base lets the fill painted by NameFrame show through the field.
    fieldColors.setColor(QPalette::Base, Qt::transparent);
    fieldColors.setColor(QPalette::Text, TrayColors::text());
    fieldColors.setColor(QPalette::PlaceholderText, TrayColors::secondaryText());
    m_name->setPalette(fieldColors);
    m_name->setText(m_session->name());
    editor->addWidget(new NameFrame(m_name, m_editor));
    m_hint = new TrayHintLine(m_editor);
    editor->addWidget(m_hint);

    // The folder list.
    auto *listHeader = new QHBoxLayout;
    listHeader->addWidget(formLabel(u"Save to"_qs, 10, QFont::Medium, TrayColors::secondaryText(), m_editor));
    listHeader->addStretch(1);
    auto *addFolder = new TrayHoverButton(QString(), m_editor);
    addFolder->setIcon(traySymbolIcon(u"folder.badge.plus", 13));
    addFolder->setIconSize(QSize(14, 14));
    addFolder->setFixedSize(24, 20);
    addFolder->setToolTip(u"Add a folder"_qs);
    addFolder->setAccessibleName(u"Choose another folder"_qs);
    // The callbacks are called without a test for an empty one, so whoever makes the form supplies
    // chooseFolder, cancel and save.
    connect(addFolder, &QAbstractButton::clicked, this, [this] { m_actions.chooseFolder(); });
    listHeader->addWidget(addFolder);
    editor->addLayout(listHeader);

    m_chooseFirstFolder = new TrayHoverButton(u"Choose a folder to get started"_qs, m_editor);
    m_chooseFirstFolder->setFont(TextStyles::font(11));
    m_chooseFirstFolder->setIcon(traySymbolIcon(u"folder.badge.plus", 12));
    m_chooseFirstFolder->setIconSize(QSize(12, 12));
    m_chooseFirstFolder->setTint(TrayColors::secondaryText()); // only the hover fill changes
    // Stands in the place of the list, with the height the rules give for no folders.
    m_chooseFirstFolder->setFixedHeight(int(TraySaveFormRules::folderListHeight(0)));
    connect(m_chooseFirstFolder, &QAbstractButton::clicked, this, [this] { m_actions.chooseFolder(); });
    editor->addWidget(m_chooseFirstFolder);

    m_folders = new QScrollArea(m_editor);
    m_folders->setFrameShape(QFrame::NoFrame);
    m_folders->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without visible bars the list still scrolls with the wheel.
    m_folders->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the rows take the width of the viewport, so long names are shortened and do not run out
    // of sight.
    m_folders->setWidgetResizable(true);
    // Neither the viewport nor the widget inside it fills its background, so the tray's own ground
    // shows between the rows.
    m_folders->viewport()->setAutoFillBackground(false);
    auto *rows = new QWidget;
    rows->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(1, 1, 1, 1);
    m_rowsLayout->setSpacing(4);
    // The stretch stays last and pushes the rows to the top; rebuildFolders() inserts in front of
    // it.
    m_rowsLayout->addStretch(1);
    m_folders->setWidget(rows);
    editor->addWidget(m_folders);

    m_error = formLabel(QString(), 10, QFont::Normal, TrayColors::text(), m_editor);
    m_error->setWordWrap(true);
    // Room for two wrapped lines and 2 to spare: a line spacing of 12 gives 26. A longer message
    // cannot push the buttons further down.
    m_error->setMaximumHeight(2 * m_error->fontMetrics().lineSpacing() + 2);
    editor->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    m_back = new TrayHoverButton(u"Back"_qs, m_editor);
    m_back->setFont(TextStyles::font(12, QFont::Medium));
    connect(m_back, &QAbstractButton::clicked, this, [this] { m_actions.cancel(); });
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    m_progress = new QProgressBar(m_editor);
    // An empty range makes Qt show a busy bar, as no share of the work is known here.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(36, 6);
    buttons->addWidget(m_progress);
    m_save = new TraySaveButton(m_editor);
    connect(m_save, &QAbstractButton::clicked, this, [this] { m_actions.save(); });
    buttons->addWidget(m_save);
    editor->addLayout(buttons);
    // Takes up the spare height below the buttons, so the rows above keep their spacing.
    editor->addStretch(1);
    // The order of adding fixes the page numbers: the editor is 0 and the success card 1.
    // refresh() and showsSuccess() rely on them.
    m_pages->addWidget(m_editor);

    // The success card.
    auto *card = new QWidget(this);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setSpacing(10);
    cardLayout->addStretch(1);
    auto *check = new QLabel(card);
    // The pixmap is made once, at the pixel ratio the widget has during construction.
    check->setPixmap(Symbols::pixmap(u"checkmark.circle.fill", 30, TrayLook::accent(), devicePixelRatioF()));
    check->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(check);
    m_savedTitle = formLabel(QString(), 13, QFont::DemiBold, TrayColors::text(), card);
    m_savedTitle->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(m_savedTitle);
    m_savedFolder = formLabel(QString(), 11, QFont::Normal, TrayColors::secondaryText(), card);
    m_savedFolder->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(m_savedFolder);
    cardLayout->addStretch(1);
    m_pages->addWidget(card);

    // Typing changes the name; a name changed elsewhere replaces the text
    // (which is the only time the caret moves).
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) { m_session->setName(text); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { m_actions.save(); });
    // Escape leaves the form while the keyboard is in it; not while saving.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut works while this widget or one of its children has focus, so Escape elsewhere
    // in the window is left alone.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        // Back is disabled along with the editor that contains it, so this one test follows the
        // same rule as the rest of the form, the open folder chooser included.
        if (m_back->isEnabled())
            m_actions.cancel();
    });

    // The raw pointer is enough for connecting: m_session keeps the session alive as long as the
    // form, and if others hold it longer, the connections end with the form.
    TraySaveSession *observed = m_session.get();
    for (auto signal : {&TraySaveSession::nameChanged, &TraySaveSession::destinationURLChanged,
                        &TraySaveSession::isSavingChanged, &TraySaveSession::isChoosingFolderChanged,
                        &TraySaveSession::savedCountChanged, &TraySaveSession::didSaveChanged,
                        &TraySaveSession::errorChanged})
        connect(observed, signal, this, &TraySaveView::refresh);
    // Kept apart from the signals above because it recreates the rows, which a keystroke in the
    // name field should not do.
    connect(observed, &TraySaveSession::folderChoicesChanged, this, &TraySaveView::rebuildFolders);
    // The session can ask for the keyboard to be given up; the field is the context, so the
    // request ends with it.
    connect(observed, &TraySaveSession::focusResetRequestChanged, m_name, [this] { m_name->clearFocus(); });
    // The preview's file path comes from the library, so a change there can call for another
    // picture.
    connect(&library, &LibraryModel::recordsChanged, this, &TraySaveView::refresh);
    // Makes the first rows and, through its closing refresh(), fills in the rest of the form.
    rebuildFolders();
}

TraySaveView::~TraySaveView() = default;

QAbstractButton *TraySaveView::backButton() const
{
    return m_back;
}

bool TraySaveView::showsSuccess() const
{
    // Page 1 is the success card, added second in the constructor.
    return m_pages->currentIndex() == 1;
}

void TraySaveView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag is set and its old value tested in one step, so just the first showing moves the
    // focus. Showing the form again leaves the keyboard where it is.
    if (std::exchange(m_focusedOnce, true))
        return;
    // Once the field is in place, typing goes to it.
    QTimer::singleShot(0, m_name, [name = m_name] { name->setFocus(Qt::OtherFocusReason); });
}

void TraySaveView::rebuildFolders()
{
    // Deleting a widget also removes it from its layout, so afterwards the layout holds the
    // stretch alone and the list of pointers has to be cleared to match.
    qDeleteAll(m_rows);
    m_rows.clear();
    const QStringList folders = m_session->folderChoices();
    for (const QString &folder : folders) {
        auto *row = new TrayFolderRow(folder, m_folders->widget());
        // The folder is captured by value, since `folders` is gone by the time of a click.
        connect(row, &QAbstractButton::clicked, this, [this, folder] { m_session->chooseDestination(folder); });
        // The last index belongs to the stretch. With it alone the count is 1 and the first row
        // goes in at 0; the next goes in at 1, so the rows keep the session's order.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
        m_rows.append(row);
    }
    m_folders->setFixedHeight(int(TraySaveFormRules::folderListHeight(folders.size())));
    // Exactly one of the list and the first-folder button is visible, depending on whether there
    // are folders.
    m_folders->setVisible(!folders.isEmpty());
    m_chooseFirstFolder->setVisible(folders.isEmpty());
    // New rows start unselected, so the chosen one has to be marked again.
    refresh();
}

void TraySaveView::refresh()
{
    const TraySaveSession &session = *m_session;
    // Typing comes back here through nameChanged, finds equal text and stops. setText() does not
    // emit textEdited, so a name set by the session is not written back to it.
    if (m_name->text() != session.name())
        m_name->setText(session.name());
    if (const auto preview = session.preview()) {
        m_preview->setPath(m_library.originalURL(*preview));
        m_preview->show();
    } else {
        m_preview->hide();
    }
    m_hint->setText(session.filenameHint());
    // The mark follows from comparing each row's folder with the session's destination, so no
    // separate selection is kept.
    for (TrayFolderRow *row : std::as_const(m_rows))
        row->setSelected(TraySaveFormRules::isSelected(session.destinationURL(), row->folder()));
    const std::optional<QString> error = session.visibleError();
    // Without an error the label is emptied and hidden, and takes no space in the layout.
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    const bool enabled = TraySaveFormRules::isEditorEnabled(session.isSaving(), session.isChoosingFolder());
    // The focus handling runs just when the state flips; a refresh in between leaves m_refocusName
    // as it is.
    if (enabled != m_editor->isEnabled()) {
        // A disabled field lets go of the keyboard; it takes it back after
        // the folder chooser or a failed save.
        if (!enabled)
            m_refocusName = m_name->hasFocus();
        // The focus is noted before this call, because disabling the editor takes it from the
        // field and hasFocus() would then be false.
        m_editor->setEnabled(enabled);
        // Reading the flag also clears it, so the focus is given back once. It stays elsewhere if
        // the field did not have it when the editor was disabled.
        if (enabled && std::exchange(m_refocusName, false))
            m_name->setFocus(Qt::OtherFocusReason);
    }
    // The busy bar shows whenever the editor is disabled.
    m_progress->setVisible(!enabled);
    m_save->setText(TraySaveFormRules::saveButtonTitle(session.destinationURL().has_value()));
    m_save->setAccessibleName(m_save->text());
    // The button has its own state within the editor's: it can be pressed when canSave() holds and
    // the editor is enabled too.
    m_save->setEnabled(session.canSave());
    m_save->updateGeometry();

    // The success texts are written on each refresh, also while the card is hidden, so they are in
    // place before the page changes below.
    m_savedTitle->setText(TraySaveFormRules::successTitle(session.savedCount()));
    // The destination is optional; without one the line is left empty and the optional is not
    // read.
    m_savedFolder->setText(session.destinationURL() ? TraySaveFormRules::folderName(*session.destinationURL())
                                                    : QString());
    // Follows the session both ways: the editor comes back if didSave() turns false again.
    m_pages->setCurrentIndex(session.didSave() ? 1 : 0);
}

} // namespace glimpsehold
