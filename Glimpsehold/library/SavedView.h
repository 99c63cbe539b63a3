#pragma once

#include "library/ScreenshotGrid.h"
#include "models/SavedGroupExpansion.h"
#include "persistence/PreferenceStore.h"
#include "platform/time/Clock.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QScrollArea;
class QStackedLayout;

namespace glimpsehold {

class MissingFilesBanner;
class SavedGroupCard;
class SavedItemModel;

/// The Saved section: every saved screenshot, one card per folder row of a
/// SavedItemModel (the library's order of groups), each collapsible (remembered in
/// "collapsedSavedFolders"), with the missing-files banner and an
/// Expand All / Collapse All bar above them. Its commands open a screenshot,
/// show it or its folder in the file manager, copy it, write a missing file
/// again, point a record at a file the user picks, and remove it once the
/// user agrees; every failure ends in one alert. It answers the router's
/// reveal requests, also one made before it existed: the folder's group
/// opens, scrolls to the top and is highlighted for a moment.
class SavedView final : public QWidget {
    Q_OBJECT
public:
    /// What the view asks of the desktop; tests put in their own.
    struct Desktop {
        std::function<bool(const QString &file)> openFile;
        std::function<bool(const QString &folder)> openFolder;
        std::function<void(const QString &file)> showInFileManager;
        [[nodiscard]] static Desktop system();
    };

    /// How long after a reveal the group is scrolled to, and how long it stays highlighted.
    static constexpr Duration revealScrollDelay = std::chrono::milliseconds(50);
    static constexpr Duration highlightDuration = std::chrono::milliseconds(1200);

    /// `store` keeps which groups are collapsed; `clock` runs the reveal's delays.
    SavedView(ScreenshotGrid::Models models, PreferenceStore store, Desktop desktop, Clock &clock = Clock::shared(),
              QWidget *parent = nullptr);
    ~SavedView() override;

    /// The card of a folder's group; none when it has none.
    [[nodiscard]] SavedGroupCard *card(const QString &folderPath) const;
    /// The cards in their order on screen.
    [[nodiscard]] QList<SavedGroupCard *> cards() const;
    [[nodiscard]] SavedItemModel &model() const { return *m_model; }
    [[nodiscard]] MissingFilesBanner *banner() const { return m_banner; }
    [[nodiscard]] QWidget *emptyState() const { return m_empty; }
    [[nodiscard]] QWidget *expandCollapseBar() const { return m_bar; }
    [[nodiscard]] QAbstractButton *expandAllButton() const { return m_expandAll; }
    [[nodiscard]] QAbstractButton *collapseAllButton() const { return m_collapseAll; }
    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }
    [[nodiscard]] const std::optional<QString> &highlightedPath() const { return m_highlightedPath; }
    [[nodiscard]] SavedGroupExpansion expansion() const;

    /// The commands of a saved screenshot, built now.
    [[nodiscard]] QList<CardAction> actions(const ScreenshotRecord &record);
    /// Opens or closes a group as its header does; the selection is cleared.
    void toggle(const QString &folderPath);
    void expandAll();
    void collapseAll();
    /// Opens the folder in the file manager, or says why not.
    void showFolder(const QString &folderPath);

private:
    /// The folders' paths in the order shown.
    [[nodiscard]] QStringList groupPaths() const;
    void insertCards(int first, int last);
    void removeCards(int first, int last);
    void updateCards(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    /// The folders came or went.
    void followGroups();
    void follow();
    void applyExpansion();
    void setExpansion(const SavedGroupExpansion &expansion);
    void setHovered(const QString &folderPath, bool hovered);
    void setHighlightedPath(const std::optional<QString> &path);
    void takeRevealRequest();
    void reveal(const QString &folderPath);

    void open(const ScreenshotRecord &record);
    void showInFileManager(const ScreenshotRecord &record);
    void locate(const ScreenshotRecord &record);
    QCoro::Task<> restore(QUuid id);
    void askToRemove(const ScreenshotRecord &record);
    QCoro::Task<> remove(QUuid id);
    /// The saved file, or none after telling why it cannot be had.
    [[nodiscard]] std::optional<QString> existingFile(const QUuid &id);
    void showError(const QString &text);

    ScreenshotGrid::Models m_models;
    PreferenceStore m_store;
    Desktop m_desktop;
    Clock &m_clock;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    MissingFilesBanner *m_banner = nullptr;
    QWidget *m_bar = nullptr;
    QAbstractButton *m_expandAll = nullptr;
    QAbstractButton *m_collapseAll = nullptr;
    SavedItemModel *m_model = nullptr;
    QList<SavedGroupCard *> m_cards; // one a folder row, in the model's order
    std::optional<QString> m_hoveredPath;
    std::optional<QString> m_highlightedPath;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // for the reveal's delayed steps
};

} // namespace glimpsehold
