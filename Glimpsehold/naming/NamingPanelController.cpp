#include "naming/NamingPanelController.h"

#include "looks/GlimpseholdThemeModifier.h"
#include "naming/NamingPanelView.h"
#include "services/naming/NamingCoordinator.h"
#include "shell/FrameAutosave.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace glimpsehold {

NamingPanel::NamingPanel()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(u"Name Screenshot"_qs);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void NamingPanel::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && onClose)
        onClose();
}

NamingPanelController::NamingPanelController(NamingCoordinator &coordinator, std::shared_ptr<UserDefaults> defaults,
                                             Clock &clock)
    : m_coordinator(coordinator), m_defaults(std::move(defaults)), m_clock(clock)
{
}

NamingPanelController::~NamingPanelController()
{
    if (m_panel)
        m_panel->onClose = nullptr;
    m_frame.reset();
}

void NamingPanelController::makePanel()
{
    m_panel = std::make_unique<NamingPanel>();
    auto *layout = new QVBoxLayout(m_panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new NamingPanelView(m_coordinator, m_panel.get());
    layout->addWidget(m_view);
    GlimpseholdThemeModifier::apply(m_panel.get());
    m_panel->setMinimumSize(minimumContentSize);

    // Centred on the screen the user works on, unless an earlier run kept a frame.
    const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), contentSize);
    m_panel->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, contentSize, available));
    m_frame = std::make_unique<FrameAutosave>(*m_panel, frameKey, m_defaults, m_clock);
    m_frame->restore();
    m_panel->onClose = [this] { m_coordinator.panelWillClose(); };
}

void NamingPanelController::show()
{
    if (!m_panel)
        makePanel();
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

void NamingPanelController::closeSilently()
{
    if (m_panel && m_panel->isVisible())
        m_panel->hide();
}

void NamingPanelController::chooseFolder(const std::optional<QString> &startingAt,
                                         std::function<void(const std::optional<QString> &)> completion)
{
    const bool onPanel = m_panel && m_panel->isVisible();
    auto *dialog = new QFileDialog(onPanel ? m_panel.get() : nullptr, chooserTitle);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, u"Choose"_qs);
    // A folder deleted since it was chosen would open somewhere odd: the desktop chooses then.
    if (startingAt && QFileInfo(*startingAt).isDir())
        dialog->setDirectory(*startingAt);
    dialog->setWindowModality(onPanel ? Qt::WindowModal : Qt::ApplicationModal);
    connect(dialog, &QFileDialog::finished, this, [dialog, completion = std::move(completion)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        completion(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional(chosen.first()) : std::nullopt);
    });
    dialog->open();
}

} // namespace glimpsehold
