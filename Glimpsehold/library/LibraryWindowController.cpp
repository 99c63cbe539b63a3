#include "library/LibraryWindowController.h"

#include "shared/BringForward.h"
#include "library/LibraryAppWindow.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>

namespace glimpsehold {

LibraryWindowController::LibraryWindowController(std::function<QWidget *()> makeContent,
                                                 std::function<void()> findFolder,
                                                 std::function<void(QMenuBar *)> makeMenus,
                                                 std::shared_ptr<UserDefaults> defaults, Clock &clock,
                                                 QObject *parent)
    : QObject(parent), m_makeContent(std::move(makeContent)), m_findFolder(std::move(findFolder)),
      m_makeMenus(std::move(makeMenus)), m_defaults(std::move(defaults)), m_clock(clock)
{
}

LibraryWindowController::~LibraryWindowController() = default;

LibraryAppWindow *LibraryWindowController::window() const
{
    return m_window.get();
}

void LibraryWindowController::open()
{
    prepare();
    bringForward(*m_window);
}

void LibraryWindowController::prepare()
{
    if (m_window)
        return;
    m_window = std::make_unique<LibraryAppWindow>();
    auto *window = m_window.get();
    // Closing only hides it: the same window and its view state come back.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QWidget *content = m_makeContent ? m_makeContent() : new QWidget;
    // The content names what it shows ("Inbox"); the title bar adds the app.
    const auto showTitle = [window](const QString &shown) { window->setWindowTitle(windowTitle(shown)); };
    connect(content, &QWidget::windowTitleChanged, window, showTitle);
    showTitle(content->windowTitle());
    content->setMinimumSize(minimumSize);
    window->setCentralWidget(content);
    if (m_makeMenus)
        m_makeMenus(window->menuBar());
    window->findFolder = m_findFolder;

    // The sizes are the content's: the menu bar comes on top of them.
    window->layout()->activate();
    const QSize chrome = window->size() - content->size();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), defaultSize);
    window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, defaultSize + chrome, available));
    // A frame saved by an earlier run replaces the centred one.
    m_frame = std::make_unique<FrameAutosave>(*window, frameKey, m_defaults, m_clock);
    m_frame->restore();
}

QString LibraryWindowController::windowTitle(const QString &shown)
{
    const QString app = u"Glimpsehold"_qs;
    return shown.isEmpty() ? app : shown + u" — "_qs + app;
}

} // namespace glimpsehold
