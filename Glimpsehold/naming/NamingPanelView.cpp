/*
 * Builds the naming form once, then keeps it in step with the coordinator. What the user types or
 * clicks goes to the coordinator as a draft or a command, and the coordinator's change signals
 * lead back to methods that read its state afresh and write it into the widgets. Because both ways
 * are open, the text fields are written only when their text differs from the draft, which stops
 * an edit from echoing. The signals tell of changes only, so the constructor calls those methods
 * once itself, after every widget they touch has been made.
 */
#include "naming/NamingPanelView.h"

#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemedLabel.h"
#include "looks/WarningLine.h"
#include "models/FilenameRules.h"
#include "models/SystemColors.h"
#include "models/Theme.h"
#include "naming/DestinationRow.h"
#include "shared/NamingForm.h"
#include "naming/NamingPreview.h"
#include "services/naming/NamingCoordinator.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace glimpsehold {

namespace {

// The panel's measures.
constexpr int panelPadding = 16;
constexpr int formSpacing = 12;
constexpr int fieldSpacing = 6;
constexpr int nameFieldPixels = 15;
// Height of the framed note field with its padding. The editor inside asks for 80 - 2 * 6 = 68.
constexpr int noteMinimumHeight = 80;
constexpr int notePadding = 6;
constexpr double noteCornerRadius = 5;
constexpr double noteBorderOpacity = 0.1; // the quaternary label colour
constexpr int saveLabelMinimumWidth = 40;
constexpr int spinnerSide = 14;
constexpr int copySymbolSide = 14;
constexpr int copiedFadeMilliseconds = 200;

// The line between the form and the footer.
class FooterDivider final : public QWidget {
public:
    explicit FooterDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ThemeLook(this)(Theme::Shell::panelBorder)); }
};

// The note editor's field: its fill and a faint rounded edge around the editor.
class NoteFieldFrame final : public QWidget {
public:
    // Paints behind the editor, which has neither frame nor viewport fill of its own, so this fill
    // and edge are what is seen around the text.
    explicit NoteFieldFrame(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeLook look(this);
        QColor edgeColor = SystemColors::label().resolve(look.scheme());
        edgeColor.setAlphaF(noteBorderOpacity);
        QPainter painter(this);
        NamingForm::paintRoundedBox(painter, QRectF(rect()), noteCornerRadius, look(Theme::Shell::field), edgeColor);
    }
};

// A small turning arc: Save is running.
class SaveSpinner final : public QWidget {
public:
    // Lies on top of the Save button, so it lets the mouse through: a click on the arc belongs to
    // the button.
    explicit SaveSpinner(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(spinnerSide, spinnerSide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_turn.setStartValue(0.0);
        m_turn.setEndValue(360.0);
        m_turn.setDuration(900);
        // -1 repeats the turn until stop() is called.
        m_turn.setLoopCount(-1);
        // The animated value is dropped here and read again in paintEvent. The empty qOverload
        // picks the update() that takes no arguments.
        connect(&m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    // Turns only while shown, so a hidden spinner asks for no repaints. Showing and hiding it is
    // all a caller has to do.
    void showEvent(QShowEvent *) override { m_turn.start(); }
    void hideEvent(QHideEvent *) override { m_turn.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = palette().color(QPalette::ButtonText);
        // The pen is 2 wide and reaches 1 past the ring's line, so an inset of 1.5 leaves half a
        // pixel for smoothing. In a widget of 14 the ring is 11 across.
        const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QColor faint = ink;
        faint.setAlphaF(0.25);
        painter.setPen(QPen(faint, 2));
        painter.drawEllipse(ring);
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // minus sign makes the arc turn clockwise: at 90 degrees the start is -1440, which is six
        // o'clock. The arc itself spans 100 degrees.
        const int start = -int(m_turn.currentValue().toDouble() * 16);
        painter.drawArc(ring, start, 100 * 16);
    }

private:
    QVariantAnimation m_turn;
};

// The card's layout takes the section over as a child, so a section may be built without a parent.
// The card must already have its layout when it is constructed.
QWidget *inCard(QWidget *section, QWidget *parent)
{
    auto *card = new NamingForm::Card(parent);
    card->layout()->addWidget(section);
    return card;
}

} // namespace

// `naming` is kept by reference and has to outlive the view. The widgets are built first, then the
// signals connected, then the state read in; the methods called at the end use the widget pointers
// without checking them.
NamingPanelView::NamingPanelView(NamingCoordinator &naming, QWidget *parent) : QWidget(parent), m_naming(naming)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The whole form and footer sit in one child widget, so that recordChanged can hide them
    // together while the view itself stays.
    m_form = new QWidget(this);
    auto *formStack = new QVBoxLayout(m_form);
    formStack->setContentsMargins(0, 0, 0, 0);
    formStack->setSpacing(0);

    m_scroll = new QScrollArea(m_form);
    QScrollArea *scroll = m_scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    // A click on the form's background leaves the keyboard where it was (in the name field).
    scroll->setFocusPolicy(Qt::NoFocus);
    // The form follows the viewport's width, so with no horizontal bar long captions wrap and the
    // form scrolls only up and down.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(buildForm());
    // The stretch gives spare height to the form; the divider and footer keep theirs and stay in
    // place while the form scrolls.
    formStack->addWidget(scroll, 1);
    formStack->addWidget(new FooterDivider(m_form));
    formStack->addWidget(buildFooter());
    stack->addWidget(m_form);

    connect(&m_naming, &NamingCoordinator::currentRecordChanged, this, &NamingPanelView::recordChanged);
    connect(&m_naming, &NamingCoordinator::draftNameChanged, this, &NamingPanelView::draftNameChanged);
    connect(&m_naming, &NamingCoordinator::draftNoteChanged, this, &NamingPanelView::draftNoteChanged);
    connect(&m_naming, &NamingCoordinator::panelErrorChanged, this, &NamingPanelView::errorChanged);
    connect(&m_naming, &NamingCoordinator::isSavingChanged, this, &NamingPanelView::savingChanged);
    // Whether Save may run is the coordinator's answer alone. The button asks again here, after a
    // change of name and after a change of saving state.
    connect(&m_naming, &NamingCoordinator::canSaveChanged, this,
            [this] { m_save->setEnabled(m_naming.canSave()); });
    connect(&m_naming, &NamingCoordinator::copyConfirmationChanged, this,
            &NamingPanelView::copyConfirmationChanged);
    connect(&m_naming, &NamingCoordinator::pendingCountChanged, this, &NamingPanelView::pendingCountChanged);
    connect(&m_naming, &NamingCoordinator::focusRequestChanged, this, &NamingPanelView::focusName);
    // The copy icon is a finished pixmap in the old ink and has to be made anew; the painted
    // background only needs a repaint.
    connect(&ThemeRuntime::shared(), &ThemeRuntime::selectedChanged, this, [this] {
        tintCopyIcon();
        update();
    });

    recordChanged();
    draftNameChanged();
    draftNoteChanged();
    errorChanged();
    savingChanged();
    pendingCountChanged();
    // Set directly instead of through copyConfirmationChanged, so a new view does not open with a
    // fade. The opacity must match the visibility, as the next fade starts from it.
    m_copied->setVisible(m_naming.copyConfirmation());
    static_cast<QGraphicsOpacityEffect *>(m_copied->graphicsEffect())->setOpacity(m_naming.copyConfirmation() ? 1 : 0);
    tintCopyIcon();
}

// The widgets, the effect and the fade all have Qt parents, which delete them.
NamingPanelView::~NamingPanelView() = default;

// A count of 3 gives "3 more waiting". The text for 0 is never seen here, since
// pendingCountChanged hides the label then.
QString NamingPanelView::waitingText(qsizetype count)
{
    return u"%1 more waiting"_qs.arg(count);
}

QLabel *NamingPanelView::errorText() const
{
    return m_errorLine->text();
}

// Answers from the flag, not from the note body's visibility, which would read as false whenever
// the panel or the form is hidden.
bool NamingPanelView::isNoteShown() const
{
    return m_noteShown;
}

// --- building

QWidget *NamingPanelView::buildForm()
{
    // Made without a parent: the scroll area takes it over in setWidget.
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *stack = new QVBoxLayout(content);
    // The preview keeps its own side margins, where its picture's shadow falls.
    stack->setContentsMargins(0, panelPadding, 0, panelPadding);
    stack->setSpacing(formSpacing);
    m_preview = new NamingPreview(content);
    stack->addWidget(m_preview);

    // The side padding belongs to this inner layout, so it insets the cards and the failure line
    // but not the preview above them.
    auto *sections = new QVBoxLayout;
    sections->setContentsMargins(panelPadding, 0, panelPadding, 0);
    sections->setSpacing(formSpacing);
    sections->addWidget(inCard(buildNameSection(), content));
    m_destination = new DestinationRow(m_naming, content);
    sections->addWidget(inCard(m_destination, content));
    sections->addWidget(inCard(buildNoteSection(), content));
    m_errorLine = new WarningLine(content);
    sections->addWidget(m_errorLine);
    stack->addLayout(sections);
    // Takes the spare height of a tall panel, so the cards stay together at the top.
    stack->addStretch(1);
    return content;
}

QWidget *NamingPanelView::buildNameSection()
{
    auto *section = new QWidget;
    auto *stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(fieldSpacing);
    stack->addWidget(NamingForm::label(u"Name"_qs, section));

    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    m_nameField = new QLineEdit(section);
    m_nameField->setFrame(false);
    m_nameField->setPlaceholderText(namePlaceholder);
    m_nameField->setAccessibleName(u"Name"_qs);
    // One font for the field and the extension beside it, so that the two read as a single file
    // name.
    QFont nameFont = m_nameField->font();
    nameFont.setPixelSize(nameFieldPixels);
    nameFont.setWeight(QFont::Medium);
    m_nameField->setFont(nameFont);
    // Plain: the card is its field.
    QPalette plain = m_nameField->palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    m_nameField->setPalette(plain);
    line->addWidget(m_nameField, 1);
    // The extension is a label next to the field, so the text handed to setDraftName is only what
    // stands in the field.
    auto *extension = new ThemedLabel(u"."_qs + FilenameRules::fileExtension.toString(), TextStyle::body,
                                      &ThemeLook::secondaryText, section);
    extension->setFont(nameFont);
    line->addWidget(extension);
    stack->addLayout(line);

    m_nameProblem = new ThemedLabel(QString(), TextStyle::caption, &ThemeLook::destructive, section);
    m_nameProblem->setWordWrap(true);
    stack->addWidget(m_nameProblem);

    // textEdited fires for the user's typing but not for setText, so a name written by
    // draftNameChanged is not sent back to the coordinator.
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &text) { m_naming.setDraftName(text); });
    return section;
}

// The toggle and the note body must both exist before setNoteShown is called at the end, because
// it changes the two together.
QWidget *NamingPanelView::buildNoteSection()
{
    auto *section = new QWidget;
    auto *stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(fieldSpacing);

    m_noteToggle = new QToolButton(section);
    m_noteToggle->setText(u"Note"_qs);
    // Not checkable: a checked tool button draws pressed, a disclosure stays flat.
    m_noteToggle->setAutoRaise(true);
    m_noteToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_noteToggle->setArrowType(Qt::RightArrow);
    stack->addWidget(m_noteToggle, 0, Qt::AlignLeft);

    m_noteBody = new QWidget(section);
    auto *body = new QVBoxLayout(m_noteBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(fieldSpacing);
    auto *field = new NoteFieldFrame(m_noteBody);
    auto *fieldLayout = new QVBoxLayout(field);
    fieldLayout->setContentsMargins(notePadding, notePadding, notePadding, notePadding);
    m_noteEditor = new QPlainTextEdit(field);
    m_noteEditor->setFrameShape(QFrame::NoFrame);
    m_noteEditor->setAccessibleName(u"Note"_qs);
    m_noteEditor->setFont(TextStyles::font(TextStyle::body));
    // Tab moves on to the next control instead of putting a tab into the note.
    m_noteEditor->setTabChangesFocus(true);
    m_noteEditor->viewport()->setAutoFillBackground(false);
    // The frame's padding, 6 above and 6 below, is taken off so that the framed field comes to the
    // full minimum.
    m_noteEditor->setMinimumHeight(noteMinimumHeight - 2 * notePadding);
    fieldLayout->addWidget(m_noteEditor);
    body->addWidget(field);
    auto *caption = new ThemedLabel(noteCaption, TextStyle::caption, &ThemeLook::secondaryText, m_noteBody);
    caption->setWordWrap(true);
    body->addWidget(caption);
    stack->addWidget(m_noteBody);

    connect(m_noteToggle, &QToolButton::clicked, this, [this] { setNoteShown(!m_noteShown); });
    // Unlike textEdited on the name field, textChanged also fires after setPlainText, so a note
    // written by draftNoteChanged comes through here once more. It carries the same text, and the
    // comparison there keeps it from being set again.
    connect(m_noteEditor, &QPlainTextEdit::textChanged, this,
            [this] { m_naming.setDraftNote(m_noteEditor->toPlainText()); });
    setNoteShown(false);
    return section;
}

QWidget *NamingPanelView::buildFooter()
{
    auto *footer = new QWidget(m_form);
    auto *line = new QHBoxLayout(footer);
    line->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);

    m_nameLater = new QPushButton(u"Name Later"_qs, footer);
    // With auto-default off, a focused button leaves Return alone and the key travels up to
    // keyPressEvent. The same holds for the other two buttons.
    m_nameLater->setAutoDefault(false);
    line->addWidget(m_nameLater);
    m_waiting = new ThemedLabel(QString(), TextStyle::caption, &ThemeLook::secondaryText, footer);
    line->addWidget(m_waiting);
    line->addStretch(1);

    m_copied = new ThemedLabel(u"Copied"_qs, TextStyle::caption, &ThemeLook::secondaryText, footer);
    // A child widget has no opacity of its own to animate, so the fade drives this effect. The
    // label owns it once it is set.
    auto *copiedOpacity = new QGraphicsOpacityEffect(m_copied);
    m_copied->setGraphicsEffect(copiedOpacity);
    m_copiedFade = new QPropertyAnimation(copiedOpacity, "opacity", m_copied);
    m_copiedFade->setDuration(copiedFadeMilliseconds);
    // Runs at the end of a fade in either direction, so the state is asked for: after a fade in
    // the label stays, after a fade out it is hidden and gives up its place in the row.
    connect(m_copiedFade, &QPropertyAnimation::finished, m_copied, [this] {
        if (!m_naming.copyConfirmation())
            m_copied->hide();
    });
    line->addWidget(m_copied);

    m_copy = new QPushButton(footer);
    m_copy->setToolTip(u"Copy Image"_qs);
    m_copy->setAccessibleName(u"Copy Image"_qs);
    m_copy->setAutoDefault(false);
    line->addWidget(m_copy);

    m_save = new QPushButton(u"Save"_qs, footer);
    m_save->setAutoDefault(false);
    // Measured while the button still says "Save". savingChanged empties that text, and without
    // this floor the button would shrink around the spinner. A hint of 36 gives 40, a hint of 52
    // stays 52.
    m_save->setMinimumWidth(std::max(m_save->sizeHint().width(), saveLabelMinimumWidth));
    m_spinner = new SaveSpinner(m_save);
    m_spinner->hide();
    // A layout on the button itself keeps the spinner centred at whatever size the button gets.
    auto *saveLabel = new QHBoxLayout(m_save);
    saveLabel->setContentsMargins(0, 0, 0, 0);
    saveLabel->addWidget(m_spinner, 0, Qt::AlignCenter);
    line->addWidget(m_save);

    connect(m_nameLater, &QPushButton::clicked, this, [this] { m_naming.nameLater(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { m_naming.copyImage(); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_naming.save(); });
    return footer;
}

// --- following the coordinator

void NamingPanelView::recordChanged()
{
    const std::optional<ScreenshotRecord> &record = m_naming.currentRecord();
    m_form->setVisible(record.has_value());
    update();
    if (!record) {
        // Forgetting the id makes the next record count as new, even if it is the same one again,
        // so its note is opened or folded afresh.
        m_shownRecordID.reset();
        return;
    }
    // Done on every call, not only for a new id, so that changed details of the same record reach
    // the preview.
    m_preview->setRecord(*record, m_naming.library().originalURL(*record));
    // A record with a note opens with it showing; expanding it by hand lasts until the record changes.
    if (m_shownRecordID != record->id) {
        m_shownRecordID = record->id;
        setNoteShown(!record->note.isEmpty());
    }
}

void NamingPanelView::draftNameChanged()
{
    const QString &name = m_naming.draftName();
    // setText moves the cursor to the end. Without this test, typing in the middle of a name would
    // throw the cursor there whenever the draft came back.
    if (m_nameField->text() != name)
        m_nameField->setText(name);
    const std::optional<QString> problem = FilenameRules::problemWith(name);
    m_nameProblem->setText(problem.value_or(QString()));
    // A hidden label takes no room in the layout, so a good name leaves no gap under the field.
    m_nameProblem->setVisible(problem.has_value());
    m_save->setEnabled(m_naming.canSave());
}

void NamingPanelView::draftNoteChanged()
{
    const QString &note = m_naming.draftNote();
    // setPlainText resets the cursor and the undo history, so it must not run for text the user
    // has just typed here.
    if (m_noteEditor->toPlainText() != note)
        m_noteEditor->setPlainText(note);
}

void NamingPanelView::errorChanged()
{
    const std::optional<QString> &error = m_naming.panelError();
    m_errorLine->setMessage(error);
    // The line sits under the form: scrolled into sight once the form has laid it out.
    if (error)
        QMetaObject::invokeMethod(this, [this] { m_scroll->ensureWidgetVisible(m_errorLine); }, Qt::QueuedConnection);
}

void NamingPanelView::savingChanged()
{
    const bool saving = m_naming.isSaving();
    // This also stops Esc during a save, since keyPressEvent looks at whether the button is
    // enabled.
    m_nameLater->setEnabled(!saving);
    m_save->setEnabled(m_naming.canSave());
    // The spinner takes the place of the word. Showing it starts its turning, hiding it stops it.
    m_save->setText(saving ? QString() : u"Save"_qs);
    m_spinner->setVisible(saving);
}

void NamingPanelView::copyConfirmationChanged()
{
    const bool shown = m_naming.copyConfirmation();
    // Shown before a fade in, or the fade would run unseen. For a fade out the label stays up
    // until the fade has finished, where the handler set in buildFooter hides it.
    if (shown)
        m_copied->show();
    // Stopping midway does not emit finished, so the label is not hidden between two fades. The
    // new one starts from the opacity reached so far: a fade out cut off at 0.4 turns back from
    // 0.4 to 1 without a jump.
    m_copiedFade->stop();
    m_copiedFade->setStartValue(static_cast<QGraphicsOpacityEffect *>(m_copied->graphicsEffect())->opacity());
    m_copiedFade->setEndValue(shown ? 1.0 : 0.0);
    m_copiedFade->start();
}

void NamingPanelView::pendingCountChanged()
{
    const qsizetype count = m_naming.pendingCount();
    m_waiting->setText(waitingText(count));
    m_waiting->setVisible(count > 0);
}

void NamingPanelView::focusName()
{
    m_nameField->setFocus(Qt::OtherFocusReason);
    // A draft name is there to be replaced or kept: typing replaces it.
    m_nameField->selectAll();
}

// The one place that changes the flag, the arrow and the body, so the three cannot disagree.
void NamingPanelView::setNoteShown(bool shown)
{
    m_noteShown = shown;
    m_noteToggle->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    m_noteBody->setVisible(shown);
}

// The ink and the screen's pixel ratio are baked into the pixmap, which is why a change of theme
// or palette has to call this again.
void NamingPanelView::tintCopyIcon()
{
    const QColor ink = ThemeLook(this).text();
    m_copy->setIcon(QIcon(Symbols::pixmap(u"doc.on.doc", copySymbolSide, ink, devicePixelRatioF())));
}

// --- events

void NamingPanelView::paintEvent(QPaintEvent *)
{
    // Without a record the panel is empty and clear.
    if (!m_naming.currentRecord())
        return;
    QPainter(this).fillRect(rect(), ThemeLook(this)(Theme::Shell::chrome));
}

void NamingPanelView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Goes by the draft, where recordChanged goes by the stored note: text typed but not yet saved
    // is in sight when the panel comes back. Folding or unfolding done by hand does not outlast a
    // hide.
    setNoteShown(!m_naming.draftNote().isEmpty());
    focusName();
}

void NamingPanelView::keyPressEvent(QKeyEvent *event)
{
    // Esc is "Name Later" and Return is Save wherever the focus is: the
    // fields and the buttons leave these keys to the panel (the note keeps
    // Return for its lines). Save decides itself whether it may run.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        // While a save runs, Esc does nothing. It still counts as handled, because the event is
        // left accepted, and so does not travel on to the window.
        if (m_nameLater->isEnabled())
            m_nameLater->click();
        return;
    }
    // Enter on the number pad carries the keypad modifier, which was masked out above, so it works
    // like Return. With Shift, Ctrl or Alt held the key goes to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        m_naming.save();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NamingPanelView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        tintCopyIcon();
}

} // namespace glimpsehold
