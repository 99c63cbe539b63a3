/*
 * Builds the tray's footer from three stacked rows: a message with Undo, the standing buttons, and
 * a question before captures are moved to the Trash. Clicks go to the tray controller or the
 * router and do not change the rows themselves. Signals from the controller and the library lead
 * to refresh(), which reads the whole state again and decides which rows show.
 */
#include "tray/TrayFooter.h"

#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemePrimaryButton.h"
#include "models/TrayColors.h"
#include "models/TrayFooterRules.h"
#include "services/app/AppRouter.h"
#include "services/library/LibraryModel.h"
#include "services/tray/TrayController.h"
#include "looks/TrayHoverButton.h"
#include "looks/TrayLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace glimpsehold {

namespace {

TrayHoverButton *standingButton(const QString &title, QStringView symbol, const QString &help, QWidget *parent)
{
    auto *button = new TrayHoverButton(title, parent);
    button->setFont(TextStyles::font(12, QFont::Medium));
    // Coloured once, when the button is made; refresh() does not redo it.
    button->setIcon(QIcon(Symbols::pixmap(symbol, 12, TrayColors::secondaryText(), 2.0)));
    button->setIconSize(QSize(12, 12));
    button->setToolTip(help);
    return button;
}

} // namespace

TrayFooterView::TrayFooterView(TrayController &tray, QWidget *parent) : QWidget(parent), m_tray(tray)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    // Each row is a widget of its own, so that refresh() can hide it as a whole and the column
    // closes the gap.
    m_messageRow = new QWidget(this);
    auto *messageRow = new QHBoxLayout(m_messageRow);
    messageRow->setContentsMargins(0, 0, 0, 0);
    messageRow->setSpacing(8);
    m_message = TrayLook::label(QString(), TextStyles::font(TextStyle::caption), TrayColors::secondaryText(), m_messageRow);
    m_message->setContentsMargins(0, TrayHoverButton::verticalInset, 0, 0); // level with Undo's title
    m_message->setWordWrap(true);
    // Both are aligned to the top, so Undo stays beside the first line when a long message wraps.
    messageRow->addWidget(m_message, 1, Qt::AlignTop);
    m_undo = new TrayHoverButton(u"Undo"_qs, m_messageRow);
    m_undo->setFont(TextStyles::font(TextStyles::pixelSize(TextStyle::caption), QFont::Medium));
    m_undo->setToolTip(u"Restore the last removed screenshots"_qs);
    connect(m_undo, &QAbstractButton::clicked, this, [this] { m_tray.undoLastRemoval(); });
    messageRow->addWidget(m_undo, 0, Qt::AlignTop);
    column->addWidget(m_messageRow);

    m_standing = new QWidget(this);
    auto *standing = new QHBoxLayout(m_standing);
    standing->setContentsMargins(0, 0, 0, 0);
    standing->setSpacing(10);
    m_inbox = standingButton(u"Inbox"_qs, u"tray", u"Open all screenshots in Inbox"_qs, m_standing);
    connect(m_inbox, &QAbstractButton::clicked, this,
            [this] { m_tray.services().router.showLibrary(LibrarySection::inbox); });
    standing->addWidget(m_inbox);
    m_clearAll = standingButton(u"Clear all…"_qs, u"trash", u"Move all Inbox screenshots to the Trash…"_qs, m_standing);
    // Says what the short title leaves open, where the screenshots go.
    m_clearAll->setAccessibleName(u"Move all to Trash"_qs);
    connect(m_clearAll, &QAbstractButton::clicked, &tray, &TrayController::moveAllToTrash);
    standing->addWidget(m_clearAll);
    standing->addStretch(1);
    column->addWidget(m_standing);

    m_confirmation = new QWidget(this);
    m_confirmation->setAccessibleName(u"Confirm screenshot removal"_qs);
    auto *confirmation = new QVBoxLayout(m_confirmation);
    confirmation->setContentsMargins(0, 0, 0, 0);
    confirmation->setSpacing(8);
    m_question = TrayLook::label(QString(), TextStyles::font(12, QFont::DemiBold), TrayColors::text(), m_confirmation);
    confirmation->addWidget(m_question);
    // Made without a parent; addLayout() below hands it to the confirmation column. The widgets in
    // it belong to m_confirmation from the start.
    auto *answers = new QHBoxLayout;
    answers->addWidget(TrayLook::label(u"Also clears Inbox. Undo is available."_qs, TextStyles::font(10),
                                       TrayColors::secondaryText(), m_confirmation));
    answers->addStretch(1);
    m_cancel = new TrayHoverButton(u"Cancel"_qs, m_confirmation);
    m_cancel->setFont(TextStyles::font(11, QFont::Medium));
    connect(m_cancel, &QAbstractButton::clicked, &tray, &TrayController::cancelPendingTrash);
    answers->addWidget(m_cancel);
    m_moveToTrash = new ThemePrimaryButton(u"Move to Trash"_qs, m_confirmation);
    m_moveToTrash->setFont(TextStyles::font(11, QFont::DemiBold));
    m_moveToTrash->setControlSize(ControlSize::small);
    connect(m_moveToTrash, &QAbstractButton::clicked, &tray, &TrayController::confirmPendingTrash);
    answers->addWidget(m_moveToTrash);
    confirmation->addLayout(answers);
    column->addWidget(m_confirmation);

    // The first two bring new messages and a pending removal, the library's two decide whether
    // Undo is offered and whether there is anything to clear. refresh() is then called once
    // directly, because the rows need their state before any signal comes.
    connect(&tray, &TrayController::messageChanged, this, &TrayFooterView::refresh);
    connect(&tray, &TrayController::pendingTrashIDsChanged, this, &TrayFooterView::refresh);
    connect(&tray.library(), &LibraryModel::lastRemovalChanged, this, &TrayFooterView::refresh);
    connect(&tray.library(), &LibraryModel::recordsChanged, this, &TrayFooterView::refresh);
    refresh();
}

void TrayFooterView::refresh()
{
    // The rules build the row from the message and from whether a removal can be undone. No row
    // hides the widget and empties the text, so no old message stays in the label or its
    // accessible name.
    const auto row = TrayFooterRules::messageRow(m_tray.message(), m_tray.library().lastRemoval().has_value());
    m_messageRow->setVisible(row.has_value());
    m_message->setText(row ? row->text : QString());
    m_message->setAccessibleName(m_message->text());
    m_undo->setVisible(row && row->showsUndo);
    // Taken anew on each refresh, so a changed accent colour arrives with the next one.
    m_undo->setTint(TrayLook::accent());

    const qsizetype pending = m_tray.pendingTrashIDs().size();
    // The question and the standing buttons take turns: 3 pending captures show the question, 0
    // brings the buttons back.
    m_confirmation->setVisible(pending > 0);
    m_standing->setVisible(pending == 0);
    m_question->setText(TrayFooterRules::trashQuestion(pending));
    m_clearAll->setEnabled(TrayFooterRules::isClearAllEnabled(int(m_tray.library().inboxCount())));
}

void TrayFooterView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor ground = TrayColors::panel();
    // Replaces whatever alpha the panel colour has, so what lies behind the footer shows through.
    // The border line is painted after it and so is not tinted.
    ground.setAlphaF(0.22f);
    painter.fillRect(rect(), ground);
    painter.fillRect(QRect(0, 0, width(), 1), TrayColors::border());
}

} // namespace glimpsehold
