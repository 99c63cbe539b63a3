/*
 * Keeps a side pane in step with the router's selected record and the library's state. Selection
 * and record signals run refresh(), which derives the content afresh, stops if the same record
 * would look the same, and otherwise has build() replace the whole record part of the scroll
 * column. The feedback line and the empty page live outside that part and survive a rebuild.
 * Button slots act on the id shown when they are clicked; restore and removal finish
 * asynchronously and report through flash() or an alert.
 */
#include "library/InspectorView.h"

#include "library/TrashFailureAlert.h"
#include "library/UserTrash.h"
#include "looks/AppIcon.h"
#include "looks/LinkButton.h"
#include "looks/Symbols.h"
#include "looks/ThemeLook.h"
#include "looks/ThemeRuntime.h"
#include "looks/ThemePrimaryButton.h"
#include "looks/ThemedLabel.h"
#include "looks/WarningLine.h"
#include "models/UserFacingError.h"
#include "shared/NamingForm.h"
#include "services/app/AppRouter.h"
#include "services/library/LibraryModel.h"
#include "shared/FileActions.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace glimpsehold {

Q_LOGGING_CATEGORY(lcInspector, "glimpsehold.inspector")

namespace {

constexpr int paneInset = 16;
constexpr int sectionSpacing = 18;
constexpr int rowSpacing = 10;
constexpr int rowLabelWidth = 64;
constexpr int emptySymbolSide = 28;
constexpr int detailSymbolSide = 14;
constexpr int smallIconSide = 12;
constexpr int smallButtonSqueeze = 8;

/// The words of a failure: ours as the user reads them, anything else logged too.
QString failureText(const std::exception &error)
{
    // An error not meant for users is logged with its raw text, because the pane shows only what
    // userFacingText() makes of it.
    if (!isUserFacing(error))
        qCWarning(lcInspector) << "unexpected failure:" << error.what();
    return userFacingText(error);
}

/// The failure of a restore, none when the file was written again.
QCoro::Task<std::optional<QString>> guardedRestore(LibraryModel &library, QUuid id)
{
    // Turning the exception into a value lets restore() handle success and failure in one
    // callback. The library is a reference and must outlive the wait; the id is the coroutine's
    // own copy.
    try {
        co_await library.restoreExport(id);
    } catch (const std::exception &error) {
        co_return failureText(error);
    }
    co_return std::nullopt;
}

QVBoxLayout *column(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    // Without this the style's default margins would add up at each nested level; callers that
    // want an inset set it afterwards.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

/// A button whose symbol is drawn in its text colour (the desktop's icons are
/// drawn for light windows, nearly black), and whose text takes `tone` when
/// one is given; both follow a change of theme or look at once.
class InspectorButton final : public QPushButton {
public:
    InspectorButton(const QString &title, QString symbol, std::optional<ThemedLabel::Tone> tone, QWidget *parent)
        : QPushButton(title, parent), m_symbol(std::move(symbol)), m_tone(std::move(tone))
    {
        setAccessibleName(title);
        // A theme change is heard here and a palette change in changeEvent(); both end in
        // applyLook(), because the icon is a finished pixmap and doesn't recolour by itself.
        connect(&ThemeRuntime::shared(), &ThemeRuntime::selectedChanged, this, &InspectorButton::applyLook);
        applyLook();
    }

    void setIconSide(int side)
    {
        // The size goes first: applyLook() renders the symbol at the current icon size.
        setIconSize(QSize(side, side));
        applyLook();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QPushButton::changeEvent(event);
        // The flag stops the loop in which applyLook() sets the palette, which sends this event,
        // which would call applyLook() again.
        if (event->type() == QEvent::PaletteChange && !m_applying)
            applyLook();
    }

private:
    void applyLook()
    {
        // Setting the palette tells this button of a palette change again.
        m_applying = true;
        if (m_tone) {
            // Only the active and inactive groups take the tone, so a disabled button keeps its
            // own disabled text colour.
            QPalette colours = palette();
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                colours.setColor(group, QPalette::ButtonText, (*m_tone)(ThemeLook(this)));
            setPalette(colours);
        }
        // Read back after the tone is set, so the symbol matches the text in both cases: the tone
        // where there is one, the inherited button text colour otherwise.
        const QColor ink = palette().color(QPalette::Active, QPalette::ButtonText);
        setIcon(QIcon(Symbols::pixmap(m_symbol, iconSize().width(), ink, devicePixelRatioF())));
        m_applying = false;
    }

    QString m_symbol;
    std::optional<ThemedLabel::Tone> m_tone;
    bool m_applying = false;
};

InspectorButton *plainButton(const QString &title, const QString &symbol, QWidget *parent,
                             std::optional<ThemedLabel::Tone> tone = std::nullopt)
{
    // The parent may be null when the caller hands the button to a layout, which then adopts it.
    return new InspectorButton(title, symbol, std::move(tone), parent);
}

/// The secondary row's buttons are small, and may give up a little of their
/// margins, so both fit the narrowest pane ("Move to Trash…" beside "Copy Image").
QPushButton *smallButton(const QString &title, const QString &symbol, QWidget *parent,
                         std::optional<ThemedLabel::Tone> tone = std::nullopt)
{
    InspectorButton *button = plainButton(title, symbol, parent, std::move(tone));
    button->setFont(TextStyles::font(TextStyle::subheadline));
    button->setIconSide(smallIconSide);
    // Measured last, since font and icon size both change the hint. A button that asks for 110
    // pixels may shrink to 110 - 8 = 102; the explicit minimum overrides the one the layout would
    // take from the style.
    button->setMinimumWidth(button->sizeHint().width() - smallButtonSqueeze);
    return button;
}

NamingForm::ElidedLabel *detailText(const QString &text, ThemedLabel::Tone tone, QWidget *parent)
{
    // Cutting in the middle keeps both ends of a long file name readable, the extension included.
    auto *label = new NamingForm::ElidedLabel(Qt::ElideMiddle, std::move(tone), parent);
    label->setFont(TextStyles::font(TextStyle::callout));
    label->setText(text);
    return label;
}

} // namespace

InspectorView::InspectorView(LibraryModel &library, AppRouter &router, Surroundings surroundings, QWidget *parent)
    : QWidget(parent), m_library(library), m_router(router), m_surroundings(std::move(surroundings))
{
    setAccessibleName(u"Inspector"_qs);
    // The empty page and the scroll area share this layout; refresh() shows one and hides the
    // other, and the hidden one takes no room.
    auto *stack = column(this, 0);

    m_empty = new QWidget(this);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(24, 24, 24, 24);
    empty->setSpacing(10);
    empty->addStretch(1);
    empty->addWidget(ThemedLabel::symbol(u"sidebar.right"_qs, emptySymbolSide, &ThemeLook::secondaryText, m_empty),
                     0, Qt::AlignHCenter);
    auto *emptyTitle = new ThemedLabel(InspectorRules::emptyTitle(), TextStyle::headline, &ThemeLook::secondaryText,
                                       m_empty);
    auto *emptyMessage = new ThemedLabel(InspectorRules::emptyMessage(), TextStyle::caption,
                                         &ThemeLook::secondaryText, m_empty);
    emptyMessage->setWordWrap(true);
    emptyMessage->setAlignment(Qt::AlignCenter);
    empty->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    empty->addWidget(emptyMessage);
    empty->addStretch(1);
    stack->addWidget(m_empty);

    m_scroll = new QScrollArea(this);
    // Its controls take the focus, not the area: it would show none.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so wrapped labels break at the pane's edge instead
    // of widening the content. With the bars off, the pane still scrolls by wheel and by setting
    // the bar's value, as refresh() does.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(m_scroll);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(paneInset, paneInset, paneInset, paneInset);
    m_column->setSpacing(sectionSpacing);
    // Belongs to the column and not to the record part, so a message stays up when the record is
    // rebuilt under it, for example after a restore.
    m_feedback = new ThemedLabel(QString(), TextStyle::caption, &ThemeLook::secondaryText, content);
    // Plain text, so that a file name or error text containing markup is shown as it is written.
    m_feedback->setTextFormat(Qt::PlainText);
    m_feedback->setWordWrap(true);
    m_feedback->hide();
    // The column's order is record part, feedback, stretch. The part isn't there yet; build()
    // inserts it at index 0, above these two.
    m_column->addWidget(m_feedback);
    m_column->addStretch(1);
    m_scroll->setWidget(content);
    // After setWidget(), which turns it on: the window's grey would hide the
    // panel's theme colour.
    content->setAutoFillBackground(false);
    stack->addWidget(m_scroll);

    connect(&m_router, &AppRouter::selectedRecordIDChanged, this, &InspectorView::refresh);
    connect(&m_library, &LibraryModel::recordsChanged, this, &InspectorView::refresh);
    connect(&m_library, &LibraryModel::missingExportsChanged, this, &InspectorView::refresh);
    connect(&m_library, &LibraryModel::syncsDeletionsWithFinderChanged, this, &InspectorView::refresh);
    // A restore that starts or ends changes only whether the button is enabled, so this skips
    // refresh() and its comparison.
    connect(&m_library, &LibraryModel::restoringIDsChanged, this, &InspectorView::updateRestoreButton);
    // The signals report later changes only; this shows the selection that exists already.
    refresh();
}

QAbstractButton *InspectorView::button(const QString &title) const
{
    if (!m_recordPart)
        return nullptr;
    // Compares the exact text and returns the first match. Only the current part is searched, so a
    // replaced part still waiting for deletion can't supply a stale button.
    for (QAbstractButton *button : m_recordPart->findChildren<QAbstractButton *>()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

void InspectorView::refresh()
{
    const std::optional<QUuid> &selected = m_router.selectedRecordID();
    // A selected id the library doesn't know, such as a record just removed, is treated like no
    // selection at all.
    const std::optional<ScreenshotRecord> record = selected ? m_library.record(*selected) : std::nullopt;
    if (!record) {
        // With the id cleared, the button slots return early, and selecting the same record again
        // counts as a new one: it is built afresh and starts at the top.
        m_shownID.reset();
        m_content.reset();
        m_empty->show();
        m_scroll->hide();
        return;
    }
    const InspectorFacts facts{m_library.displayName(*record), m_library.missingExports().contains(record->id),
                               m_library.syncsDeletionsWithFinder(), m_surroundings.home};
    InspectorContent content = InspectorRules::content(*record, facts);
    // Must be taken before m_shownID is overwritten below; both the early return and the scroll
    // reset depend on it.
    const bool sameRecord = m_shownID == record->id;
    m_empty->hide();
    m_scroll->show();
    // Unchanged: keep the widgets, their scroll position and any text selection.
    if (sameRecord && m_content == content)
        return;
    m_shownID = record->id;
    // Stored before build(), which reads it from the member: the local value has been moved from.
    m_content = std::move(content);
    build(*record, *m_content);
    // Another record starts at the top, while a rebuild of the same one leaves the scroll position
    // to the user.
    if (!sameRecord)
        m_scroll->verticalScrollBar()->setValue(0);
}

void InspectorView::build(const ScreenshotRecord &record, const InspectorContent &content)
{
    // The keyboard stays with the pane: a name typed in the naming window
    // rebuilds it while its "Name & Save…" has the focus, and the window
    // would come back active with the focus nowhere.
    QWidget *focused = window()->focusWidget();
    // Asked before the old part is hidden, since hiding a widget takes the focus away from it.
    const bool hadFocus = m_recordPart && focused && m_recordPart->isAncestorOf(focused);
    // The focus may also be in the selectable note, which is no button; the title is then empty
    // and the fallback below applies.
    const auto *focusedButton = hadFocus ? qobject_cast<QAbstractButton *>(focused) : nullptr;
    // The title is copied because the new part has new buttons; the text is the only link between
    // an old button and its successor.
    const QString focusedTitle = focusedButton ? focusedButton->text() : QString();
    // The old part may hold the button whose click led here: it goes later.
    if (m_recordPart) {
        // Hidden at once so the column gives its room to the new part; without this both would
        // show until the deletion runs.
        m_recordPart->hide();
        m_recordPart->deleteLater();
    }
    auto *part = new QWidget(m_column->parentWidget());
    auto *layout = column(part, sectionSpacing);
    layout->setContentsMargins(0, 4, 0, 0); // a little more air above the header
    layout->addWidget(header(content));
    layout->addWidget(primaryAction(content));
    layout->addWidget(details(record, content));
    if (content.note)
        layout->addWidget(noteSection(*content.note));
    layout->addWidget(secondaryActions(content));
    m_column->insertWidget(0, part);
    part->show(); // at once: a layout would show it only on the next turn of the event loop
    // Set before button() is called below, which searches this member. The restore button's state
    // also comes first, because a disabled widget doesn't accept the focus.
    m_recordPart = part;
    updateRestoreButton();
    if (hadFocus) {
        // The same command gets the focus back if it still exists. If the state changed and "Name
        // & Save…" is gone, the first button found in the new part takes it.
        QAbstractButton *same = button(focusedTitle);
        const QList<QAbstractButton *> buttons = part->findChildren<QAbstractButton *>();
        if (QAbstractButton *target = same ? same : (buttons.isEmpty() ? nullptr : buttons.first()))
            target->setFocus(Qt::OtherFocusReason);
    }
}

QWidget *InspectorView::header(const InspectorContent &content)
{
    // Created without a parent, as in the other section builders; the layout in build() adopts it.
    auto *header = new QWidget;
    auto *layout = column(header, 3);
    auto *title = new ThemedLabel(content.title, TextStyle::title3, &ThemeLook::text, header);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // At most three lines: with a line spacing of 20 pixels that is 60, and a longer name is cut
    // off. It is computed after setFont(), whose metrics it needs.
    title->setMaximumHeight(3 * title->fontMetrics().lineSpacing());
    layout->addWidget(title);
    layout->addWidget(new ThemedLabel(content.state, TextStyle::caption, &ThemeLook::secondaryText, header));
    return header;
}

QWidget *InspectorView::primaryAction(const InspectorContent &content)
{
    switch (content.primaryAction) {
    case InspectorPrimaryAction::nameAndSave: {
        auto *button = new ThemePrimaryButton(InspectorRules::nameAndSaveTitle());
        button->setControlSize(ControlSize::large);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setAccessibleName(button->text());
        // Without a naming function the button stays visible but disabled.
        button->setEnabled(bool(m_surroundings.openNaming));
        connect(button, &QAbstractButton::clicked, this, &InspectorView::nameAndSave);
        return button;
    }
    case InspectorPrimaryAction::restoreOrLocate: {
        auto *box = new QWidget;
        auto *layout = column(box, 8);
        auto *warning = new WarningLine(box);
        warning->text()->setFont(TextStyles::font(TextStyle::caption));
        warning->setMessage(InspectorRules::missingFileText());
        layout->addWidget(warning);
        auto *restore = new ThemePrimaryButton(InspectorRules::restoreTitle(), box);
        restore->setControlSize(ControlSize::large);
        restore->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        restore->setAccessibleName(restore->text());
        connect(restore, &QAbstractButton::clicked, this, &InspectorView::restore);
        // A guarded pointer: it clears itself when the old part is deleted, so
        // updateRestoreButton() needs only a null check.
        m_restoreButton = restore;
        layout->addWidget(restore);
        auto *locate = plainButton(InspectorRules::locateTitle(), u"magnifyingglass"_qs, box);
        connect(locate, &QAbstractButton::clicked, this, &InspectorView::locate);
        layout->addWidget(locate);
        return box;
    }
    case InspectorPrimaryAction::showInFileManager: {
        auto *button = plainButton(InspectorRules::showInFileManagerTitle(), u"folder"_qs, nullptr);
        connect(button, &QAbstractButton::clicked, this, &InspectorView::reveal);
        return button;
    }
    }
    // Each case above returns; a new action needs its own case, or control reaches undefined
    // behaviour here.
    Q_UNREACHABLE();
}

QWidget *InspectorView::details(const ScreenshotRecord &record, const InspectorContent &content)
{
    auto *box = new QWidget;
    auto *layout = column(box, rowSpacing);
    layout->addWidget(NamingForm::label(InspectorRules::detailsTitle(), box));
    // The labels' column is exactly 64 wide; the values take the rest and give
    // way inside it, whatever their length.
    auto *rows = new QGridLayout;
    rows->setHorizontalSpacing(rowSpacing);
    rows->setVerticalSpacing(rowSpacing);
    rows->setColumnMinimumWidth(0, rowLabelWidth);
    rows->setColumnStretch(0, 0);
    rows->setColumnStretch(1, 1);
    for (int index = 0; index < content.details.size(); ++index) {
        const InspectorRow &row = content.details.at(index);
        auto *label = new ThemedLabel(row.label, TextStyle::callout, &ThemeLook::secondaryText, box);
        label->setFixedWidth(rowLabelWidth);
        label->setObjectName(u"detailLabel"_qs);
        QWidget *value = detailContent(record, row);
        value->setObjectName(u"detailValue"_qs);
        // The layout ignores the value's preferred width, so a long path is shortened to fit the
        // column and can't push the pane wider. The vertical policy is kept, so the row's height
        // is still the widget's own.
        value->setSizePolicy(QSizePolicy::Ignored, value->sizePolicy().verticalPolicy());
        rows->addWidget(label, index, 0, Qt::AlignLeft | Qt::AlignVCenter); // every value is one line
        rows->addWidget(value, index, 1);
    }
    layout->addLayout(rows);
    return box;
}

QWidget *InspectorView::detailContent(const ScreenshotRecord &record, const InspectorRow &row)
{
    using Kind = InspectorRow::Kind;
    switch (row.kind) {
    case Kind::folder: {
        auto *button = new LinkButton(row.symbol, row.text);
        button->setToolTip(row.toolTip);
        button->setFont(TextStyles::font(TextStyle::callout));
        // Copied into the click handler, because the record reference is good only while the pane
        // is being built. Without export details the path is empty.
        const QString folder = record.exportInfo ? record.exportInfo->folderPath : QString();
        connect(button, &QAbstractButton::clicked, this, [this, folder] { revealFolder(folder); });
        return button;
    }
    case Kind::file:
        return detailText(row.text, row.isWarning ? ThemedLabel::Tone(&ThemeLook::destructive) : &ThemeLook::text,
                          nullptr);
    case Kind::app:
    // App and mode rows differ only in the picture; the text beside it takes the remaining width
    // and is shortened there.
    case Kind::mode: {
        auto *line = new QWidget;
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(5);
        if (row.kind == Kind::app)
            layout->addWidget(new AppIcon(row.bundleIdentifier, detailSymbolSide, line));
        else
            layout->addWidget(ThemedLabel::symbol(row.symbol, detailSymbolSide, &ThemeLook::text, line));
        auto *text = detailText(row.text, &ThemeLook::text, line);
        if (!row.toolTip.isEmpty())
            text->setToolTip(row.toolTip);
        layout->addWidget(text, 1);
        // Set on the whole line too, so the tip also appears over the gap beside the text.
        line->setToolTip(row.toolTip);
        return line;
    }
    case Kind::source:
    case Kind::captured:
    case Kind::size:
        return detailText(row.text, &ThemeLook::text, nullptr);
    }
    Q_UNREACHABLE();
}

QWidget *InspectorView::noteSection(const QString &note)
{
    auto *box = new QWidget;
    auto *layout = column(box, 6);
    layout->addWidget(NamingForm::label(InspectorRules::noteTitle(), box));
    auto *text = new ThemedLabel(note, TextStyle::callout, &ThemeLook::text, box);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // Keyboard selection makes the note focusable, which is one way for build() to find the focus
    // on something other than a button.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(text);
    return box;
}

QWidget *InspectorView::secondaryActions(const InspectorContent &content)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *copy = smallButton(InspectorRules::copyImageTitle(), u"photo.on.rectangle"_qs, row);
    connect(copy, &QAbstractButton::clicked, this, &InspectorView::copyImage);
    layout->addWidget(copy);
    // Takes the spare width, so copying stays at the left edge and removal at the right, apart
    // from each other.
    layout->addStretch(1);
    auto *trash = smallButton(content.trashTitle, u"trash"_qs, row, ThemedLabel::Tone(&ThemeLook::destructive));
    trash->setToolTip(content.trashToolTip);
    connect(trash, &QAbstractButton::clicked, this, &InspectorView::trash);
    layout->addWidget(trash);
    return row;
}

void InspectorView::nameAndSave()
{
    if (m_shownID && m_surroundings.openNaming)
        m_surroundings.openNaming(*m_shownID);
}

void InspectorView::restore()
{
    // Asks the library rather than the button, so a restore started elsewhere also blocks a second
    // one for the same record.
    if (!m_shownID || isRestoring(*m_shownID))
        return;
    // The pane is the callback's context: if it is destroyed first, the callback doesn't run. No
    // failure text means success, so value_or() supplies the success message.
    QCoro::connect(guardedRestore(m_library, *m_shownID), this, [this](std::optional<QString> failure) {
        flash(failure.value_or(InspectorRules::fileRestored()));
    });
}

bool InspectorView::isRestoring(const QUuid &id) const
{
    return m_library.isRestoring(id);
}

void InspectorView::updateRestoreButton()
{
    // Runs on the library's signal and after each build, since a new button starts enabled even if
    // a restore is under way.
    if (m_restoreButton && m_shownID)
        m_restoreButton->setEnabled(!isRestoring(*m_shownID));
}

void InspectorView::locate()
{
    if (!m_shownID)
        return;
    // Copied before the dialog opens, so the chosen file goes to the record the user asked about
    // even if the selection has changed by the time it closes.
    const QUuid id = *m_shownID;
    const std::optional<ScreenshotRecord> record = m_library.record(id);
    std::optional<QString> folder;
    // The folder of the last export is offered to the dialog; a record that is gone or was never
    // exported leaves it unset.
    if (record && record->exportInfo)
        folder = record->exportInfo->folderPath;
    const std::optional<QString> chosen = FileActions::chooseImage(folder);
    // No choice means the user cancelled, which is no failure and shows no message.
    if (!chosen)
        return;
    try {
        m_library.locateExport(id, *chosen);
    } catch (const std::exception &error) {
        flash(failureText(error));
    }
}

void InspectorView::reveal()
{
    if (!m_shownID)
        return;
    try {
        // Throws when it can't give a path, so the file manager is called only with a path the
        // library returned, and the user reads the reason otherwise.
        const QString path = m_library.existingExportURL(*m_shownID);
        if (m_surroundings.showInFileManager)
            m_surroundings.showInFileManager(path);
    } catch (const std::exception &error) {
        flash(failureText(error));
    }
}

void InspectorView::revealFolder(const QString &folderPath)
{
    // The path is set first, so it is already in the router when the saved section is shown.
    m_router.setRevealFolderPath(folderPath);
    m_router.showLibrary(LibrarySection::saved);
}

void InspectorView::copyImage()
{
    if (!m_shownID)
        return;
    try {
        m_library.copyImage(*m_shownID, *QGuiApplication::clipboard());
        // Reached only if the copy didn't throw, so success and failure messages exclude each
        // other.
        flash(InspectorRules::imageCopied());
    } catch (const std::exception &error) {
        flash(failureText(error));
    }
}

void InspectorView::trash()
{
    // The content is needed as well as the id: the question depends on whether saved files go too.
    if (!m_shownID || !m_content)
        return;
    // The question may stay open while the selection changes; the copied id keeps the removal on
    // the record it was asked for.
    const QUuid id = *m_shownID;
    if (!FileActions::confirmTrash(1, m_content->savedFilesTrashed))
        return;
    QCoro::connect(UserTrash::run(m_library, id), this, [this](const UserTrash::Outcome &result) {
        if (result.thrown)
            flash(*result.thrown); // nothing was removed: the pane still shows the record
        else if (!result.failures.isEmpty())
            TrashFailureAlert::show(result.failures); // the pane may be gone with the record
    });
}

void InspectorView::flash(const QString &text)
{
    // With a 2.5 s duration, a message at 0 s and a different one at 1 s: the first timer fires at
    // 2.5 s, finds other text and leaves it; the second clears it at 3.5 s. The timer holds a
    // guarded pointer, since the pane may be gone by then.
    m_message = text;
    showMessage();
    // Never cancelled: each flash clears only its own text.
    m_surroundings.clock->schedule(InspectorRules::feedbackDuration, [self = QPointer(this), text] {
        if (self && self->m_message == text) {
            self->m_message.reset();
            self->showMessage();
        }
    });
}

void InspectorView::showMessage()
{
    // Text and visibility both come from m_message, so the line can't show stale text; while
    // hidden it takes no room in the column.
    m_feedback->setText(m_message.value_or(QString()));
    m_feedback->setVisible(m_message.has_value());
}

} // namespace glimpsehold
