#pragma once

#include "library/LibraryPanes.h"
#include "models/Animation.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace glimpsehold {

struct AppContext;
class ActivityRail;
class AppRouter;
class FinderReconciliation;
class LibraryBody;
class LibraryModel;
class LibraryPanel;
class LibraryStatusBar;
class LibraryTopBar;
class LibraryWindowSettings;

/// The library window's content, in one column: the top bar, the body row
/// (rail, section, inspector) and the status bar. Besides the layout it owns
/// the window's stored settings, and tells the library's FinderReconciliation
/// when it shows, hides and draws and when the app becomes active. Its
/// window title is the section's name. The library's pending error is shown
/// by the app's one alert (LibraryAlerts), open window or not.
class LibraryWindow final : public QWidget {
    Q_OBJECT
public:
    /// `beep` is the desktop's beep.
    LibraryWindow(const AppContext &context, LibraryPanes panes, std::function<void()> beep,
                  QWidget *parent = nullptr);
    ~LibraryWindow() override;

    [[nodiscard]] LibraryWindowSettings &settings() const { return *m_settings; }
    [[nodiscard]] LibraryTopBar *topBar() const { return m_topBar; }
    [[nodiscard]] ActivityRail *rail() const { return m_rail; }
    [[nodiscard]] LibraryBody *body() const { return m_body; }
    [[nodiscard]] LibraryStatusBar *statusBar() const { return m_statusBar; }
    /// The shown section's view, and the inspector's content.
    [[nodiscard]] QWidget *sectionView() const;
    [[nodiscard]] QWidget *inspectorView() const;
    /// Whether the inspector is part of the layout (it may still be sliding).
    [[nodiscard]] bool isInspectorShown() const;

    /// How the inspector comes and goes when the selection changes, and when
    /// the user turns it off or on.
    [[nodiscard]] static const Animation &selectionMotion();
    [[nodiscard]] static const Animation &toggleMotion();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    /// Shift+F10 opens the focused control's context menu, as the Menu key does.
    void keyPressEvent(QKeyEvent *event) override;
    /// Tab and Shift+Tab go through the window by its parts (LibraryWindowRules::nextFocusStop),
    /// whatever order its widgets were made in.
    bool focusNextPrevChild(bool next) override;

private:
    void showSection();
    void showInspector(const Animation &motion);

    LibraryModel &m_library;
    FinderReconciliation &m_reconciliation;
    AppRouter &m_router;
    LibraryPanes m_panes;
    LibraryWindowSettings *m_settings = nullptr;
    LibraryTopBar *m_topBar = nullptr;
    ActivityRail *m_rail = nullptr;
    LibraryPanel *m_section = nullptr;
    LibraryPanel *m_inspector = nullptr;
    LibraryBody *m_body = nullptr;
    LibraryStatusBar *m_statusBar = nullptr;
};

} // namespace glimpsehold
