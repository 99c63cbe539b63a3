/*
 * Puts a screenshot grid and an empty-state page over the same rectangle and shows one of them,
 * depending on whether the grid's item model has rows. The model's insert, remove and reset
 * signals all lead to the same switch. The grid asks the view for a record's commands, which are
 * closures over the record's id or a copy of the record, so they outlast the caller's reference.
 * Removal runs as a question, then a coroutine, then an alert if problems came back.
 */
#include "library/InboxView.h"

#include "library/InboxActions.h"
#include "library/TrashFailureAlert.h"
#include "library/UserTrash.h"
#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "models/SystemColors.h"
#include "models/UserFacingError.h"
#include "services/library/LibraryModel.h"
#include "services/text/TextRecognitionCoordinator.h"
#include "shared/CommandMenus.h"
#include "shared/FileDialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimpsehold {

/// "Inbox Is Empty" under the tray symbol, a line of explanation and the
/// import button, centred.
class ImportEmptyState final : public QWidget {
public:
    static constexpr int symbolSide = 44;

    ImportEmptyState(LibraryModel &library, QWidget *parent) : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->addStretch(1);
        // Room for the symbol, which is painted and not a widget: 44 + 12 = 56 pixels above the
        // title. paintEvent() relies on the same two numbers, so change them together.
        column->addSpacing(symbolSide + 12);
        auto *title = new QLabel(InboxActions::emptyTitle(), this);
        title->setFont(TextStyles::font(TextStyle::title2));
        title->setAlignment(Qt::AlignCenter);
        auto *description = new QLabel(InboxActions::emptyDescription(), this);
        description->setAlignment(Qt::AlignCenter);
        description->setWordWrap(true);
        m_import = new QPushButton(InboxActions::importButton(), this);
        m_import->setEnabled(!library.isReadOnly());
        // The library is held by reference and must outlive this widget; the connection itself
        // ends with the widget.
        connect(m_import, &QAbstractButton::clicked, this, [&library] { CommandMenus::importImages(library); });
        column->addWidget(title);
        column->addWidget(description);
        column->addSpacing(8);
        column->addWidget(m_import, 0, Qt::AlignHCenter);
        column->addStretch(1);
        m_title = title;
    }
    QAbstractButton *importButton() const { return m_import; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor secondary = ThemeLook(this).color(&ThemePalette::secondary, SystemColors::secondaryLabel());
        QRectF symbol(0, 0, symbolSide, symbolSide);
        // Placed from the title's laid-out position, so it follows the centred column: with the
        // title's top at 200, the centre is at 200 - 12 - 22 = 166 and the symbol spans 144 to
        // 188.
        symbol.moveCenter(QPointF(width() / 2.0, m_title->geometry().top() - 12 - symbolSide / 2.0));
        Symbols::paint(painter, symbol, u"tray"_qs, secondary);
    }

private:
    QLabel *m_title = nullptr;
    QPushButton *m_import = nullptr;
};

InboxView::InboxView(ScreenshotGrid::Models models, std::function<void(const QUuid &)> openNaming, QWidget *parent)
    : QWidget(parent), m_models(models), m_openNaming(std::move(openNaming))
{
    setAccessibleName(u"Inbox"_qs);
    ScreenshotGrid::Behaviour behaviour;
    if (m_openNaming) {
        behaviour.primaryAction = [this](const ScreenshotRecord &record) { m_openNaming(record.id); };
        behaviour.primaryActionName = u"Name and save"_qs;
    }
    behaviour.actions = [this](const ScreenshotRecord &record) { return actions(record); };
    // No layout holds these two children; resizeEvent() gives both the full rectangle.
    m_grid = new ScreenshotGrid(models, LibraryItemModel::Rows::inbox(), std::move(behaviour), this);
    m_empty = new ImportEmptyState(models.library, this);

    LibraryItemModel *items = m_grid->itemModel();
    connect(items, &QAbstractItemModel::rowsInserted, this, &InboxView::showContent);
    connect(items, &QAbstractItemModel::rowsRemoved, this, &InboxView::showContent);
    connect(items, &QAbstractItemModel::modelReset, this, &InboxView::showContent);
    // The signals tell of later changes only; rows already in the model need this first call.
    showContent();
}

QWidget *InboxView::emptyState() const
{
    return m_empty;
}

QAbstractButton *InboxView::importButton() const
{
    return m_empty->importButton();
}

void InboxView::showContent()
{
    const bool empty = m_grid->itemModel()->rowCount() == 0;
    m_grid->setVisible(!empty);
    m_empty->setVisible(empty);
}

void InboxView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_grid->setGeometry(rect());
    m_empty->setGeometry(rect());
}

QList<CardAction> InboxView::actions(const ScreenshotRecord &record)
{
    const QUuid id = record.id;
    LibraryModel &library = m_models.library;
    InboxActions::Commands commands;
    if (m_openNaming)
        commands.nameAndSave = [open = m_openNaming, id] { open(id); };
    commands.copyImage = [&library, id] {
        try {
            library.copyImage(id, *QGuiApplication::clipboard());
        } catch (const std::exception &) {
            // A failed copy says nothing: the clipboard stays as it was.
        }
    };
    commands.copyText = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
    // Unlike the other commands this one needs the view itself, and a copy of the whole record
    // because the question shows its display name.
    commands.askToTrash = [this, record] { confirmTrash(record); };
    return InboxActions::actions(m_models.textRecognition.text(id), commands);
}

void InboxView::confirmTrash(const ScreenshotRecord &record)
{
    const AlertRequest question{InboxActions::trashConfirmationTitle(m_models.library.displayName(record)),
                                InboxActions::trashConfirmationMessage(),
                                {InboxActions::trashButton(), u"Cancel"_qs}};
    // The answer is the button's index: 0 is the trash button, 1 is Cancel, and anything but 0
    // ends here.
    if (FileDialogs::runAlert(question) != 0)
        return;
    trash(record.id);
}

// The id comes by value because a coroutine keeps its own parameters across a suspension, but not
// what a reference points to.
QCoro::Task<> InboxView::trash(QUuid id)
{
    // The view may be destroyed while the removal runs, so after the wait nothing of it is touched
    // until this pointer has been checked.
    const QPointer<InboxView> alive(this);
    const UserTrash::Outcome outcome = co_await UserTrash::run(m_models.library, id);
    const QString failure = InboxActions::trashFailedMessage(outcome.problems());
    if (alive && !failure.isEmpty())
        reportTrashFailure(failure);
}

void InboxView::reportTrashFailure(const QString &failure)
{
    TrashFailureAlert::show({failure});
}

} // namespace glimpsehold
