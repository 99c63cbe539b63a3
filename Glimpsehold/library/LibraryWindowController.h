#pragma once

#include "shared/FrameAutosave.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QMenuBar;
class QWidget;

namespace glimpsehold {

class LibraryAppWindow;
class UserDefaults;

/// Owns the one library window: built on first open(), kept when the user
/// closes it, brought back on every later open(). Its frame is kept in the
/// settings under "GlimpseholdLibrary", so the next run opens it where it was:
/// written once a move or resize has settled, and when the window hides or the
/// app quits.
class LibraryWindowController final : public QObject {
    Q_OBJECT
public:
    /// The content's size, below the menu bar.
    static constexpr QSize defaultSize{1120, 720};
    static constexpr QSize minimumSize{860, 540};
    static inline const QString frameKey = u"GlimpseholdLibrary"_qs;
    /// How long the frame stays still before it is written.
    static constexpr Duration frameSettlePause = FrameAutosave::settlePause;

    /// `makeContent` builds the window's root widget, `makeMenus` fills its
    /// menu bar (on Linux the main menu lives on the window), `findFolder`
    /// answers Ctrl+K. Nothing is built until prepare() or open().
    LibraryWindowController(std::function<QWidget *()> makeContent, std::function<void()> findFolder,
                            std::function<void(QMenuBar *)> makeMenus, std::shared_ptr<UserDefaults> defaults,
                            Clock &clock = Clock::shared(), QObject *parent = nullptr);
    ~LibraryWindowController() override;

    /// Builds the window when there is none, restores it when minimised, and
    /// raises it as the active window. Does not activate the app by itself.
    void open();
    /// Builds the window, hidden, when there is none: a launch that opens it
    /// builds it while the library's document is still being decoded.
    void prepare();

    /// The window, none before the first prepare() or open().
    [[nodiscard]] LibraryAppWindow *window() const;

    /// The window's title for what its content shows: "Inbox — Glimpsehold",
    /// or "Glimpsehold" when the content names nothing.
    [[nodiscard]] static QString windowTitle(const QString &shown);

private:
    std::function<QWidget *()> m_makeContent;
    std::function<void()> m_findFolder;
    std::function<void(QMenuBar *)> m_makeMenus;
    std::shared_ptr<UserDefaults> m_defaults;
    Clock &m_clock;
    std::unique_ptr<LibraryAppWindow> m_window;
    std::unique_ptr<FrameAutosave> m_frame; // goes before the window
};

} // namespace glimpsehold
