#pragma once

#include "looks/ThumbnailView.h"
#include "services/folderfinder/FolderFinderModel.h"
#include "shared/FolderFinderPlace.h"

#include <QObject>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace glimpsehold {

class AppRouter;
class Clock;
class FinderPanel;
class FolderFinderView;
class LibraryModel;

/// The Ctrl+K folder finder: builds its panel on first use and keeps it,
/// places it over the library window (or high on the screen under the
/// pointer), shows it with the search field ready, fades it out when it is
/// done, and carries out the two ways of going to a folder. The router's
/// toggle is its only owner and its only caller.
class FolderFinderController final : public QObject, public FolderFinderPlace {
    Q_OBJECT
public:
    /// What the controller reaches outside the library and the router.
    struct Surroundings {
        Clock *clock = nullptr;                              // the fade's delay; the shared clock when none
        std::function<void(const QString &)> showInFileManager; // selects a folder in the file manager
        /// The library window's frame, title bar included, while it is open
        /// and not minimised; the finder centres on it.
        std::function<std::optional<QRect>()> anchorFrame;
        bool translucent = false; // a compositor runs
        std::function<bool()> reduceMotion;
        QString home;
        ThumbnailView::Loader thumbnails;
    };

    FolderFinderController(LibraryModel &library, AppRouter &router, Surroundings surroundings,
                           QObject *parent = nullptr);
    ~FolderFinderController() override;

    /// The panel exists, is visible and is not fading out.
    [[nodiscard]] bool isShowing() const override;
    /// Shows the finder with an empty query and the first row highlighted.
    void show() override;
    void dismiss() override { dismiss(nullptr); }
    /// Fades the card out and hides the panel, then runs `then`; with nothing
    /// to dismiss (no panel, hidden, or already fading) runs `then` at once.
    void dismiss(std::function<void()> then);
    /// Dismisses, then asks the library window to show the folder in its
    /// Saved section.
    void choose(const QString &path);
    /// Dismisses, then selects the folder in the file manager.
    void revealInFileManager(const QString &path);

    [[nodiscard]] FolderFinderModel &model() { return m_model; }
    [[nodiscard]] FinderPanel *panel() const { return m_panel.get(); }
    [[nodiscard]] FolderFinderView *view() const { return m_view; }
    [[nodiscard]] bool isClosing() const { return m_isClosing; }

private:
    void makePanel();
    void position();
    [[nodiscard]] Clock &clock() const;

    LibraryModel &m_library;
    AppRouter &m_router;
    Surroundings m_surroundings;
    FolderFinderModel m_model;
    std::unique_ptr<FinderPanel> m_panel;
    FolderFinderView *m_view = nullptr; // the panel's
    bool m_isClosing = false;
    /// Counts the shows: a dismissal hides the panel only while no show came after it.
    std::uint64_t m_showings = 0;
};

} // namespace glimpsehold
