/*
 * Builds the library window on the first open() and brings that same window forward on later ones.
 * The content and the menus come from functions handed to the constructor, so neither exists
 * before the window is first wanted. The window's frame is kept in the user defaults: read once
 * while building, then written at each frame change the window reports.
 */
#include "shell/LibraryWindowController.h"

#include "platform/UserDefaults.h"
#include "shell/LibraryAppWindow.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>

namespace glimpsehold {

LibraryWindowController::LibraryWindowController(std::function<QWidget *()> makeContent,
                                                 std::function<void()> findFolder,
                                                 std::function<void(QMenuBar *)> makeMenus,
                                                 std::shared_ptr<UserDefaults> defaults, QObject *parent)
    : QObject(parent), m_makeContent(std::move(makeContent)), m_findFolder(std::move(findFolder)),
      m_makeMenus(std::move(makeMenus)), m_defaults(std::move(defaults))
{
}

LibraryWindowController::~LibraryWindowController() = default;

LibraryAppWindow *LibraryWindowController::window() const
{
    return m_window.get();
}

void LibraryWindowController::open()
{
    if (!m_window)
        build();
    // Clears only the minimized bit, so a window that was maximized before comes back maximized.
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void LibraryWindowController::build()
{
    m_window = std::make_unique<LibraryAppWindow>();
    auto *window = m_window.get();
    window->setWindowTitle(u"Glimpsehold"_qs);
    // Closing only hides it: the same window and its view state come back.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setMinimumSize(minimumSize);
    if (m_makeContent)
        window->setCentralWidget(m_makeContent());
    if (m_makeMenus)
        m_makeMenus(window->menuBar());
    window->findFolder = m_findFolder;

    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), defaultSize);
    // Centres the default size in the area free of panels: a width of 1000 in 1920 would start 460
    // from the left edge.
    window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, defaultSize, available));
    // A frame saved by an earlier run replaces the centred one.
    if (const auto frame = m_defaults->data(frameKey))
        window->restoreGeometry(*frame);
    // Hooked up last, so the geometry set above cannot overwrite the saved frame before it has
    // been read.
    window->onFrameChanged = [this] { saveFrame(); };
}

void LibraryWindowController::saveFrame()
{
    m_defaults->set(frameKey, m_window->saveGeometry());
}

} // namespace glimpsehold
