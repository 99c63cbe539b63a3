#pragma once

#include "library/CardAction.h"
#include "library/LibraryWindowRules.h"
#include "library/ScreenshotGridRules.h"
#include "platform/time/QuietTimer.h"
#include "services/library/LibraryItemModel.h"

#include <QListView>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QMenu;

namespace glimpsehold {

class AppRouter;
class LibraryModel;
class LibraryWindowSettings;
class ScreenshotItemDelegate;
class TextRecognitionCoordinator;
class ThumbnailRequests;

/// One list of screenshots as cards in columns or as rows, after the window's
/// file layout. A click selects (the window-wide selection in AppRouter), the
/// arrow keys move, Return and a double-click run the primary action, the
/// Delete keys the first destructive action, Esc clears the selection, and the
/// context menu offers the item's actions, built when it opens. The keys act
/// on the selected record only, never on a card the user did not choose. A
/// click on empty space, the gap between two cards included, clears the
/// selection. The current index is the keyboard focus; it follows a click and
/// the selection, and leaves when the selection is cleared elsewhere.
/// Only a click or a navigation key changes the selection: the current index
/// moving by itself (its row left, focus came by Tab) never does.
/// Only the items in view are painted and only their thumbnails asked for.
class ScreenshotGrid final : public QListView {
    Q_OBJECT
public:
    /// Once the grid has not painted for this long, it keeps only the
    /// thumbnails in view and forgets its kept pictures: the app waits in
    /// the tray for days, and every capture it showed would stay otherwise.
    static constexpr Duration releaseWhenQuiet = std::chrono::seconds(10);

    struct Behaviour {
        /// Return, a double-click; none: those pass on.
        std::function<void(const ScreenshotRecord &)> primaryAction;
        /// "Name and save", for assistive technology.
        std::optional<QString> primaryActionName;
        /// The item's commands in menu order.
        std::function<QList<CardAction>(const ScreenshotRecord &)> actions;
    };

    struct Models {
        LibraryModel &library;
        AppRouter &router;
        TextRecognitionCoordinator &textRecognition;
        LibraryWindowSettings &settings;
    };

    ScreenshotGrid(Models models, LibraryItemModel::Rows rows, Behaviour behaviour, QWidget *parent = nullptr);
    /// Shows `items`, which another owner keeps for at least as long as the grid.
    ScreenshotGrid(Models models, LibraryItemModel &items, Behaviour behaviour, QWidget *parent = nullptr);
    ~ScreenshotGrid() override;

    [[nodiscard]] LibraryItemModel *itemModel() const { return m_items; }
    [[nodiscard]] ThumbnailRequests &thumbnails() const { return *m_thumbnails; }
    [[nodiscard]] FileLayout fileLayout() const;
    /// The selected record's item when it is in this grid: what Return, Delete
    /// and a context menu from the keyboard act on.
    [[nodiscard]] QModelIndex selectedIndex() const;
    /// The item whose card or row lies under `point` of the viewport; none in
    /// the gap between two cards.
    [[nodiscard]] QModelIndex itemAt(const QPoint &point) const;
    /// The record whose item has the keyboard focus.
    [[nodiscard]] std::optional<QUuid> focusedID() const;
    /// The actions of one item, built now.
    [[nodiscard]] QList<CardAction> actionsFor(const QModelIndex &index) const;
    /// Runs the primary action on the item; false when the grid has none.
    bool runPrimaryAction(const QModelIndex &index);
    [[nodiscard]] bool hasPrimaryAction() const { return bool(m_behaviour.primaryAction); }
    /// "Press Return to name and save", for assistive technology; empty without a primary action.
    [[nodiscard]] QString itemHint() const;
    /// Whether the item's record is the window's selection.
    [[nodiscard]] bool isSelected(const QModelIndex &index) const;
    /// The context menu of one item, built now; the caller owns it.
    [[nodiscard]] QMenu *makeContextMenu(const QModelIndex &index);

    /// For a grid inside a scrolling column (a saved folder's group): no
    /// padding and no scrolling of its own, as tall as its items at its width.
    void setFitsContent(bool fits);
    [[nodiscard]] bool hasHeightForWidth() const override { return m_fitsContent; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

private:
    void applyLayout();
    /// The width QListView lays the items out in.
    [[nodiscard]] int itemBounds() const;
    void fitItems();
    void deselect();
    void selectionChangedElsewhere();
    /// Makes `index` the focused item and the selection.
    void select(const QModelIndex &index);
    /// Gives `index` the keyboard focus among the items, selecting nothing.
    void focusOn(const QModelIndex &index);
    /// Brings the focused item into view, also inside a scrolling column around this grid.
    void showFocusedItem();
    /// The item's frame on the screen; empty when it is no item of this grid.
    [[nodiscard]] QRect globalFrame(const std::optional<QUuid> &id) const;
    /// Runs the primary action on a record by its id, if it is still here.
    void runPrimaryActionOn(const QUuid &id);
    /// A double-click on a widget outside this grid whose first press was on it.
    bool doubleClickOutside(QWidget *target);

    /// Each item in `area` of the viewport, with its frame there.
    void forEachItemIn(const QRect &area,
                       const std::function<void(const QModelIndex &, const QRect &)> &visit) const;
    /// The files of the items in `area` of the viewport.
    [[nodiscard]] QSet<QString> pathsIn(const QRect &area) const;
    /// Repaints the items in view that show `path`.
    void repaintThumbnail(const QString &path);
    void dropThumbnailsOutOfView();
    void askForThumbnailsInView();
    void releaseUnseen();
    [[nodiscard]] ScreenshotRecord recordAt(const QModelIndex &index) const;

    Models m_models;
    Behaviour m_behaviour;
    LibraryItemModel *m_items = nullptr;
    ThumbnailRequests *m_thumbnails = nullptr;
    ScreenshotItemDelegate *m_delegate = nullptr;
    bool m_fitsContent = false;
    /// The current index moves by a navigation key: the move selects.
    bool m_navigating = false;
    /// The last press on an item, which a double-click may complete: its
    /// record and where its item stood on the screen then.
    struct FirstPress {
        QUuid id;
        QRect frame;
    };
    std::optional<FirstPress> m_firstPress;
    /// A double-click taken from another widget: its release is ours too.
    bool m_swallowingRelease = false;
    QuietTimer m_quiet;
};

} // namespace glimpsehold
