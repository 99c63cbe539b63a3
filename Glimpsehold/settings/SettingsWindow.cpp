#include "settings/SettingsWindow.h"

#include "looks/AppearanceController.h"
#include "looks/GlimpseholdThemeModifier.h"
#include "looks/ThemeLook.h"
#include "models/Theme.h"
#include "services/library/LibraryModel.h"
#include "services/shortcut/ShortcutCenter.h"
#include "services/text/TextRecognitionCoordinator.h"
#include "shared/BringForward.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace glimpsehold {

namespace {

// At most this share of the screen's height; the form scrolls beyond it.
constexpr double largestScreenShare = 0.85;

/// The window itself, filled with the theme's window chrome under the form.
class SettingsFrame final : public QWidget {
public:
    SettingsFrame()
    {
        connect(&ThemeRuntime::shared(), &ThemeRuntime::selectedChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ThemeLook(this)(Theme::Shell::chrome));
    }
};

} // namespace

SettingsWindow::SettingsWindow(SettingsView::Sources sources) : m_sources(std::move(sources)) {}

SettingsWindow::~SettingsWindow()
{
    delete m_window.data();
}

void SettingsWindow::open()
{
    if (m_sourceWent)
        return;
    if (!m_window)
        build();
    bringForward(*m_window);
}

void SettingsWindow::build()
{
    auto *window = new SettingsFrame;
    window->setWindowTitle(u"Glimpsehold Settings"_qs);
    // Closing only hides it: the same window comes back.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_view = new SettingsView(m_sources);
    auto *scroll = new QScrollArea(window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form sizes itself (SettingsView::fitHeight).
    scroll->setWidgetResizable(false);
    scroll->setWidget(m_view);
    // The window's own fill shows through the form (setWidget turned it on).
    scroll->viewport()->setAutoFillBackground(false);
    m_view->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    GlimpseholdThemeModifier::apply(window);

    const int formHeight = m_view->height();
    const int width = SettingsView::formWidth + scroll->verticalScrollBar()->sizeHint().width();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, width, formHeight);
    const int height = std::min(formHeight, int(available.height() * largestScreenShare));
    window->setFixedWidth(width);
    window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(width, height), available));
    m_window = window;

    // The window is the connections' context: they go with it.
    const auto dismiss = [this] {
        m_sourceWent = true;
        delete m_window.data();
    };
    for (QObject *source : std::initializer_list<QObject *>{&m_sources.library, &m_sources.shortcuts,
                                                           &m_sources.textRecognition, &m_sources.appearance})
        QObject::connect(source, &QObject::destroyed, window, dismiss);
}

} // namespace glimpsehold
