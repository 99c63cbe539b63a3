/*
 * Keeps one card per top-level row of the model, so that m_cards, the model's rows and the cards'
 * places in the column run in the same order. Row signals add or remove cards; followGroups() and
 * follow() then bring the stored expansion, banner, page and bar in line. Which groups are
 * collapsed lives in the preference store, hover and highlight in two optional paths, and
 * applyExpansion() pushes all three to the cards. Card signals come back with the folder's path
 * and change that state, not the card. Commands on a record go to the library or the desktop
 * functions.
 */
#include "library/SavedView.h"

#include "library/MissingFilesBanner.h"
#include "library/SavedActions.h"
#include "library/SavedGroupCard.h"
#include "library/UserTrash.h"
#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "models/UserFacingError.h"
#include "platform/desktop/FileManager.h"
#include "services/app/AppRouter.h"
#include "services/library/LibraryModel.h"
#include "services/library/SavedItemModel.h"
#include "services/text/TextRecognitionCoordinator.h"
#include "shared/FileActions.h"
#include "shared/FileDialogs.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace glimpsehold {

namespace {

constexpr int savedColumnPadding = 26;
constexpr int savedColumnSpacing = 14;

/// "Nothing Saved Yet" under a folder symbol, centred.
class SavedEmptyState final : public QWidget {
public:
    static constexpr int symbolSide = 44;

    explicit SavedEmptyState(QWidget *parent) : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->addStretch(1);
        // Keeps 56 px free above the title, which paintEvent() fills with the symbol and the gap.
        column->addSpacing(symbolSide + 12);
        m_title = new QLabel(SavedActions::emptyTitle(), this);
        m_title->setFont(TextStyles::font(TextStyle::title2));
        m_title->setAlignment(Qt::AlignCenter);
        auto *description = new QLabel(SavedActions::emptyDescription(), this);
        description->setAlignment(Qt::AlignCenter);
        description->setWordWrap(true);
        column->addWidget(m_title);
        column->addWidget(description);
        column->addStretch(1);
        setAccessibleName(SavedActions::emptyTitle());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF symbol(0, 0, symbolSide, symbolSide);
        // With the title's top at 200 the symbol is centred at 166 and spans 144 to 188.
        symbol.moveCenter(QPointF(width() / 2.0, m_title->geometry().top() - 12 - symbolSide / 2.0));
        Symbols::paint(painter, symbol, u"folder", ThemeLook(this).secondaryText());
    }

private:
    QLabel *m_title = nullptr;
};

/// The scrolling column of the groups; a press on its empty space clears the selection.
class SavedColumn final : public QWidget {
public:
    SavedColumn(AppRouter &router, QWidget *parent) : QWidget(parent), m_router(router) {}

protected:
    // Presses that a child leaves unhandled come up here as well, as Qt passes them to the parent.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_router.setSelectedRecordID(std::nullopt);
            if (QWidget *focused = window()->focusWidget())
                focused->clearFocus();
        }
        QWidget::mousePressEvent(event);
    }

private:
    AppRouter &m_router;
};

} // namespace

// Gathers the desktop calls as replaceable functions. open() and showFolder() read false from
// openFile and openFolder as a failure and show an alert.
SavedView::Desktop SavedView::Desktop::system()
{
    Desktop desktop;
    desktop.openFile = [](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    desktop.openFolder = &FileManager::showFolder;
    desktop.showInFileManager = &FileManager::reveal;
    return desktop;
}

// The column and the bar have to exist before the model's signals can insert cards, and the
// signals are connected before the first fill. Rows the model already holds by then announce
// nothing to this view, so they are inserted by hand.
SavedView::SavedView(ScreenshotGrid::Models models, PreferenceStore store, Desktop desktop, Clock &clock,
                     QWidget *parent)
    : QWidget(parent), m_models(models), m_store(std::move(store)), m_desktop(std::move(desktop)), m_clock(clock)
{
    setAccessibleName(u"Saved"_qs);
    m_stack = new QStackedLayout(this);
    m_empty = new SavedEmptyState(this);
    m_scroll = new QScrollArea(this);
    // Its controls take the focus, not the area: it would show none.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->verticalScrollBar()->setSingleStep(24);
    m_column = new SavedColumn(models.router, m_scroll);
    m_column->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(savedColumnPadding, savedColumnPadding, savedColumnPadding, savedColumnPadding);
    column->setSpacing(savedColumnSpacing);

    m_bar = new QWidget(m_column);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addStretch(1);
    for (QAbstractButton **button : {&m_expandAll, &m_collapseAll}) {
        auto *made = new QPushButton(button == &m_expandAll ? u"Expand All"_qs : u"Collapse All"_qs, m_bar);
        made->setFlat(true);
        made->setFont(TextStyles::font(TextStyle::footnote));
        bar->addWidget(made);
        *button = made;
    }
    connect(m_expandAll, &QAbstractButton::clicked, this, &SavedView::expandAll);
    connect(m_collapseAll, &QAbstractButton::clicked, this, &SavedView::collapseAll);
    column->addWidget(m_bar);
    // The stretch stays last and takes the spare height, which keeps a few cards at the top.
    column->addStretch(1);
    m_scroll->setWidget(m_column);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_scroll);

    m_model = new SavedItemModel(models.library, this);
    // Rows under a valid parent are records inside a group and concern its grid; just top-level
    // rows are cards.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid()) {
            insertCards(first, last);
            followGroups();
        }
    });
    // Cards go before the rows do, while row numbers still match m_cards. followGroups() waits for
    // rowsRemoved, when both lists are shorter.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid())
                    removeCards(first, last);
            });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &parent) {
        if (!parent.isValid())
            followGroups();
    });
    // A reset names no rows, so all cards are dropped before it and built anew afterwards.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (!m_cards.isEmpty())
            removeCards(0, int(m_cards.size()) - 1);
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->rowCount() > 0)
            insertCards(0, m_model->rowCount() - 1);
        followGroups();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &SavedView::updateCards);
    // The banner follows the missing files; it may change with the records too.
    LibraryModel &library = models.library;
    connect(&library, &LibraryModel::recordsChanged, this, &SavedView::follow);
    connect(&library, &LibraryModel::missingExportsChanged, this, &SavedView::follow);
    connect(&models.router, &AppRouter::revealFolderPathChanged, this, &SavedView::takeRevealRequest);
    if (m_model->rowCount() > 0)
        insertCards(0, m_model->rowCount() - 1);
    follow();
    // A request made before the view existed (the section was switched to reveal it).
    takeRevealRequest();
}

SavedView::~SavedView() = default;

SavedGroupExpansion SavedView::expansion() const
{
    // Read from the store on each call; the view holds no copy that could fall out of step.
    return SavedGroupExpansion(m_store.value(Preferences::collapsedSavedFolders));
}

void SavedView::setExpansion(const SavedGroupExpansion &expansion)
{
    // Stored first, because applyExpansion() reads the store again.
    m_store.setValue(Preferences::collapsedSavedFolders, expansion.storage());
    applyExpansion();
}

// Returns null when no card has the path; reveal() and followGroups() rely on that for folders
// that have gone.
SavedGroupCard *SavedView::card(const QString &folderPath) const
{
    for (SavedGroupCard *each : m_cards) {
        if (each->folderPath() == folderPath)
            return each;
    }
    return nullptr;
}

QList<SavedGroupCard *> SavedView::cards() const
{
    return m_cards;
}

QStringList SavedView::groupPaths() const
{
    QStringList paths;
    paths.reserve(m_cards.size());
    for (const SavedGroupCard *each : m_cards)
        paths << each->folderPath();
    return paths;
}

void SavedView::insertCards(int first, int last)
{
    auto *column = static_cast<QVBoxLayout *>(m_column->layout());
    // In the model's order, between the bar and the closing stretch.
    const int start = column->indexOf(m_bar) + 1;
    // start skips what stands before the cards: with the banner at 0 and the bar at 1, start is 2
    // and row 2 goes to place 4. The rows are taken in ascending order, as inserting at a row
    // expects the earlier ones to be there.
    for (int row = first; row <= last; ++row) {
        ScreenshotGrid::Behaviour behaviour;
        behaviour.primaryAction = [this](const ScreenshotRecord &record) { open(record); };
        behaviour.primaryActionName = u"Open"_qs;
        behaviour.actions = [this](const ScreenshotRecord &record) { return actions(record); };
        const SavedFolderGroup &group = m_model->group(row);
        // A card begins expanded, whatever is stored; follow() or followGroups() has to run after
        // the insertion to collapse it.
        auto *each = new SavedGroupCard(m_models, std::move(behaviour), group, m_model->records(row), m_column);
        // The handlers hold the path by value, not the row, because rows shift when other folders
        // come and go.
        const QString path = group.folderPath;
        connect(each, &SavedGroupCard::toggleRequested, this, [this, path] { toggle(path); });
        connect(each, &SavedGroupCard::showFolderRequested, this, [this, path] { showFolder(path); });
        connect(each, &SavedGroupCard::hoverChanged, this, [this, path](bool hovered) { setHovered(path, hovered); });
        m_cards.insert(row, each);
        column->insertWidget(start + row, each);
    }
}

void SavedView::removeCards(int first, int last)
{
    auto *column = static_cast<QVBoxLayout *>(m_column->layout());
    // From last to first, so taking a card out does not move those still to be taken.
    for (int row = last; row >= first; --row) {
        SavedGroupCard *gone = m_cards.takeAt(row);
        // Later: the grid going with it may be running the action that emptied the folder.
        column->removeWidget(gone);
        // Until the event loop deletes it, the card is out of the layout and must not stay
        // visible.
        gone->hide();
        gone->deleteLater();
    }
}

void SavedView::updateCards(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // A record's own row is its grid's to show.
    if (topLeft.parent().isValid())
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        m_cards.at(row)->setGroup(m_model->group(row));
}

void SavedView::followGroups()
{
    // Only while on screen: a folder that vanished meanwhile keeps its entry until the next change seen.
    if (isVisible()) {
        // Folders without a card are dropped from the stored state. It is written straight to the
        // store, and just on a difference, since follow() below applies it.
        SavedGroupExpansion kept = expansion();
        kept.keepOnly(groupPaths());
        if (kept != expansion())
            m_store.setValue(Preferences::collapsedSavedFolders, kept.storage());
    }
    // A removed card can no longer report that the pointer left, so its hover is dropped here.
    if (m_hoveredPath && !card(*m_hoveredPath))
        m_hoveredPath.reset();
    follow();
}

void SavedView::follow()
{
    const bool missing = !m_models.library.missingExports().isEmpty();
    auto *column = static_cast<QVBoxLayout *>(m_column->layout());
    if (missing && !m_banner) {
        m_banner = new MissingFilesBanner(m_models.library, m_column);
        column->insertWidget(0, m_banner);
    } else if (!missing && m_banner) {
        // Later: the banner may be the one whose removal emptied the set.
        column->removeWidget(m_banner);
        m_banner->hide();
        m_banner->deleteLater();
        m_banner = nullptr;
    }
    m_stack->setCurrentWidget(m_cards.isEmpty() ? m_empty : static_cast<QWidget *>(m_scroll));
    // With a single group the bar would do no more than the group's own header.
    m_bar->setVisible(m_cards.size() >= 2);
    applyExpansion();
}

void SavedView::applyExpansion()
{
    // One reading of the store serves all cards. The cards' setters return early when nothing
    // changes, so running this on each hover change repaints just the cards concerned.
    const SavedGroupExpansion current = expansion();
    for (SavedGroupCard *each : std::as_const(m_cards)) {
        const QString &path = each->folderPath();
        each->setExpanded(!current.isCollapsed(path));
        // An empty optional equals no path, so without a highlight or hover all cards get false.
        each->setHighlighted(m_highlightedPath == path);
        each->setHovered(m_hoveredPath == path);
    }
    m_expandAll->setEnabled(current.canExpandAll());
    m_collapseAll->setEnabled(current.canCollapseAll(groupPaths()));
}

void SavedView::toggle(const QString &folderPath)
{
    // Collapsing deletes the grid that may hold the selected record, so the selection goes first.
    m_models.router.setSelectedRecordID(std::nullopt);
    SavedGroupExpansion next = expansion();
    next.toggle(folderPath);
    setExpansion(next);
}

void SavedView::expandAll()
{
    SavedGroupExpansion next = expansion();
    next.expandAll();
    setExpansion(next);
}

void SavedView::collapseAll()
{
    m_models.router.setSelectedRecordID(std::nullopt);
    SavedGroupExpansion next = expansion();
    next.collapseAll(groupPaths());
    setExpansion(next);
}

void SavedView::setHovered(const QString &folderPath, bool hovered)
{
    // Entering one card may be reported before leaving another. The late leave then names a path
    // that is no longer the hovered one, and the newer hover stays.
    if (hovered)
        m_hoveredPath = folderPath;
    else if (m_hoveredPath == folderPath)
        m_hoveredPath.reset();
    applyExpansion();
}

void SavedView::setHighlightedPath(const std::optional<QString> &path)
{
    // The path is kept as well as pushed to the cards, so that applyExpansion() gives the same
    // answer later, also for cards made meanwhile.
    m_highlightedPath = path;
    for (SavedGroupCard *each : std::as_const(m_cards))
        each->setHighlighted(m_highlightedPath == each->folderPath());
}

void SavedView::takeRevealRequest()
{
    // reveal() empties the request, so a change signal from that finds nothing here and the call
    // ends.
    if (const std::optional<QString> path = m_models.router.revealFolderPath())
        reveal(*path);
}

void SavedView::reveal(const QString &folderPath)
{
    SavedGroupExpansion next = expansion();
    next.expand(folderPath);
    setExpansion(next);
    m_models.router.setRevealFolderPath(std::nullopt); // each request is handled once
    // The scheduled steps can outlive the view. They hold a weak pointer to m_alive and test it
    // before touching this.
    const std::weak_ptr<bool> alive = m_alive;
    m_clock.schedule(revealScrollDelay, [this, alive, folderPath] {
        if (alive.expired())
            return;
        // The card is looked up anew because the folder may have gone during the delay; the
        // highlight path is set all the same.
        if (SavedGroupCard *shown = card(folderPath)) {
            // Forces a pending layout through, as y() could otherwise be the card's place from
            // before the group opened.
            m_column->layout()->activate();
            // The scroll bar clamps the value, so a card near the end comes into view without
            // reaching the top.
            m_scroll->verticalScrollBar()->setValue(shown->y());
        }
        setHighlightedPath(folderPath);
        m_clock.schedule(highlightDuration, [this, alive, folderPath] {
            // A later reveal of another folder keeps its own highlight.
            if (!alive.expired() && m_highlightedPath == folderPath)
                setHighlightedPath(std::nullopt);
        });
    });
}

// The state is read once, when the list is asked for; the commands run later and hold copies of
// the id or the record, not the caller's reference.
QList<CardAction> SavedView::actions(const ScreenshotRecord &record)
{
    LibraryModel &library = m_models.library;
    const QUuid id = record.id;
    SavedActions::RecordState state;
    state.isFileMissing = library.missingExports().contains(id);
    state.isRestoring = library.isRestoring(id);
    state.syncsWithFileManager = library.syncsDeletionsWithFinder();
    state.recognizedText = m_models.textRecognition.text(id);
    SavedActions::Commands commands;
    commands.open = [this, record] { open(record); };
    commands.showInFileManager = [this, record] { showInFileManager(record); };
    commands.copyImage = [&library, id] {
        try {
            library.copyImage(id, *QGuiApplication::clipboard());
        } catch (const std::exception &) {
            // A failed copy says nothing: the clipboard stays as it was.
        }
    };
    commands.copyText = [](const QString &text) {
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(text);
    };
    commands.restore = [this, id] { restore(id); };
    commands.locate = [this, record] { locate(record); };
    commands.askToRemove = [this, record] { askToRemove(record); };
    return SavedActions::actions(state, commands);
}

// Turns a thrown failure into an alert and an empty result, so callers just stop on nullopt and
// show nothing more.
std::optional<QString> SavedView::existingFile(const QUuid &id)
{
    try {
        return m_models.library.existingExportURL(id);
    } catch (const std::exception &error) {
        showError(userFacingText(error));
        return std::nullopt;
    }
}

void SavedView::open(const ScreenshotRecord &record)
{
    // The desktop is asked only with a file in hand, so a failed lookup brings one alert, not two.
    if (const std::optional<QString> file = existingFile(record.id); file && !m_desktop.openFile(*file))
        showError(SavedActions::imageCouldNotBeOpened());
}

void SavedView::showInFileManager(const ScreenshotRecord &record)
{
    if (const std::optional<QString> file = existingFile(record.id))
        m_desktop.showInFileManager(*file);
}

void SavedView::showFolder(const QString &folderPath)
{
    // Tested first, so that a folder that is gone and one the desktop fails to open get different
    // messages.
    if (!QFileInfo(folderPath).isDir())
        showError(SavedActions::folderUnavailable());
    else if (!m_desktop.openFolder(folderPath))
        showError(SavedActions::folderCouldNotBeOpened());
}

void SavedView::locate(const ScreenshotRecord &record)
{
    std::optional<QString> start;
    // A record without export info leaves start empty, so the dialog gets no folder to begin in. A
    // dialog that returns nothing leaves the library untouched.
    if (record.exportInfo)
        start = record.exportInfo->folderPath;
    const std::optional<QString> chosen = FileActions::chooseImage(start);
    if (!chosen)
        return;
    try {
        m_models.library.locateExport(record.id, *chosen);
    } catch (const std::exception &error) {
        showError(userFacingText(error));
    }
}

QCoro::Task<> SavedView::restore(QUuid id)
{
    // The id is taken by value and the library bound before co_await, because the caller's data
    // and this view may be gone when the coroutine resumes. alive turns null with the view, so it
    // is tested before showError().
    const QPointer<SavedView> alive(this);
    LibraryModel &library = m_models.library;
    QString failure;
    try {
        co_await library.restoreExport(id);
    } catch (const std::exception &error) {
        failure = userFacingText(error);
    }
    if (alive && !failure.isEmpty())
        showError(failure);
}

void SavedView::askToRemove(const ScreenshotRecord &record)
{
    // The name it was saved under; an empty one would read “”.
    const QString name = record.name.isEmpty() ? m_models.library.displayName(record) : record.name;
    const SavedActions::RemovalQuestion question =
        SavedActions::removalQuestion(name, m_models.library.syncsDeletionsWithFinder());
    // 0 is the index of the first button, the removing one; any other answer leaves the record
    // alone.
    if (FileDialogs::runAlert({question.title, question.message, {question.button, u"Cancel"_qs}}) != 0)
        return;
    remove(record.id);
}

QCoro::Task<> SavedView::remove(QUuid id)
{
    const QPointer<SavedView> alive(this);
    const UserTrash::Outcome outcome = co_await UserTrash::run(m_models.library, id);
    // Problems come back in the outcome, and an empty text means there is nothing to show. The
    // text is made without touching the view, which may have gone during the wait.
    const QString failure = SavedActions::removalFailures(outcome.problems());
    if (alive && !failure.isEmpty())
        showError(failure);
}

void SavedView::showError(const QString &text)
{
    FileDialogs::runAlert({SavedActions::alertTitle(), text, {u"OK"_qs}});
}

} // namespace glimpsehold
