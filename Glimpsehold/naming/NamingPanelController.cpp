/*
 * Owns the naming panel window and the folder choosers opened from it. The panel is built on the
 * first show() and then kept, hidden between uses, with its frame restored and saved through
 * FrameAutosave. show() remembers which window had the keyboard, and both ways of closing try to
 * give it back. chooseFolder() goes to the desktop portal if it is running and otherwise, or when
 * the portal turns out unavailable, to Qt's dialog; the completion receives the folder, or none on
 * cancel.
 */
#include "naming/NamingPanelController.h"

#include "looks/GlimpseholdThemeModifier.h"
#include "models/FolderChooserStart.h"
#include "naming/NamingPanelView.h"
#include "naming/PortalFolderChooser.h"
#include "platform/x11/X11WindowManager.h"
#include "services/naming/NamingCoordinator.h"
#include "shared/FrameAutosave.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

namespace glimpsehold {

namespace {

// Whether the active window is `panel` or a window over it (its folder
// chooser): isAncestorOf() stops at a window's edge.
bool hasTheKeyboard(const QWidget *panel)
{
    // Starts at the active window and climbs through its parents, so a chooser parented to the
    // panel counts as the panel. When no window of this application is active, the loop does not
    // run and the answer is false.
    for (const QWidget *window = QApplication::activeWindow(); window; window = window->parentWidget()) {
        if (window == panel)
            return true;
    }
    return false;
}

} // namespace

NamingPanel::NamingPanel()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(u"Name Screenshot"_qs);
    // The controller owns the panel through a unique_ptr, so Qt must not delete it on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void NamingPanel::closeEvent(QCloseEvent *event)
{
    // The base class runs first, as it may refuse the event; onClose is called only for a close
    // that goes through.
    QWidget::closeEvent(event);
    if (event->isAccepted() && onClose)
        onClose();
}

NamingPanelController::NamingPanelController(NamingCoordinator &coordinator, std::shared_ptr<UserDefaults> defaults,
                                             Clock &clock)
    : m_coordinator(coordinator), m_defaults(std::move(defaults)), m_clock(clock)
{
    // Kept as a replaceable function and called for each choice, so a portal that starts or stops
    // later is noticed.
    isPortalRunning = [] { return PortalFolderChooser::isRunning(QDBusConnection::sessionBus()); };
}

NamingPanelController::~NamingPanelController()
{
    // The callback captures this controller, so it is cut off before teardown. The autosave goes
    // next, while the panel it refers to still exists.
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
    // With no screen at all, the panel's own size stands in, which places it at the origin.
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), contentSize);
    m_panel->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, contentSize, available));
    m_frame = std::make_unique<FrameAutosave>(*m_panel, frameKey, m_defaults, m_clock);
    // Comes after the centred geometry, so a stored frame replaces the default and not the other
    // way round.
    m_frame->restore();
    // Runs on a real close only; closeSilently() hides the panel and so does not notify the
    // coordinator.
    m_panel->onClose = [this] {
        m_coordinator.panelWillClose();
        handBackKeyboard();
    };
}

void NamingPanelController::show()
{
    if (!m_panel)
        makePanel();
    // Also back from minimised (a window manager that offers it), where
    // show() alone leaves it: it counts as shown.
    if (m_panel->isMinimized())
        m_panel->setWindowState(m_panel->windowState() & ~Qt::WindowMinimized);
    // Minimised, the panel would be lost on a desktop without a taskbar. A
    // closed window is destroyed (Qt 6): each new one is told before it maps.
    if (!m_panel->isVisible())
        X11WindowManager::offerNoMinimiseOrMaximise(std::uint32_t(m_panel->winId()));
    // Skipped when the panel or its chooser is already active: a repeated show() would otherwise
    // record one of them as the window to return to.
    if (!hasTheKeyboard(m_panel.get()))
        m_openedFrom = QApplication::activeWindow();
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

void NamingPanelController::closeSilently()
{
    if (!m_panel || !m_panel->isVisible())
        return;
    // Must come before hide(), because handBackKeyboard() acts only while the panel still has the
    // keyboard.
    handBackKeyboard();
    m_panel->hide();
}

void NamingPanelController::handBackKeyboard()
{
    // Asked before the panel leaves: the window manager then has nothing to hand on.
    if (!hasTheKeyboard(m_panel.get()) || !m_openedFrom || !m_openedFrom->isVisible() || m_openedFrom->isMinimized())
        return;
    m_openedFrom->activateWindow();
}

void NamingPanelController::chooseFolder(const std::optional<QString> &startingAt,
                                         std::function<void(const std::optional<QString> &)> completion)
{
    // Candidates run from the caller's folder through the last destination and the pictures folder
    // to home; the test accepts only directories that exist.
    const QString start = FolderChooserStart::folder(
        {startingAt, m_coordinator.library().folderPreferences().lastDestinationPath,
         QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QDir::homePath()},
        [](const QString &path) { return QFileInfo(path).isDir(); });
    // Fixed now and carried along to the end of the choice, so the keyboard returns to the panel
    // only if the chooser was opened over it.
    const bool onPanel = m_panel && m_panel->isVisible();
    if (!isPortalRunning || !isPortalRunning()) {
        openQtChooser(start, onPanel, std::move(completion));
        return;
    }
    // The desktop's own chooser; Qt's when the portal does not answer.
    if (!m_portal)
        m_portal = std::make_unique<PortalFolderChooser>();
    // The portal expects the X11 window id in hexadecimal without a prefix: id 60817415 becomes
    // "x11:3a00007". An empty string means no parent.
    const QString parent = onPanel ? u"x11:"_qs + QString::number(m_panel->winId(), 16) : QString();
    m_portal->choose({parent, chooserTitle, chooserAcceptLabel, start},
                     [this, start, onPanel, completion = std::move(completion)](
                         const PortalFolderChooser::Outcome &outcome) mutable {
                         using Kind = PortalFolderChooser::Outcome::Kind;
                         switch (outcome.kind) {
                         case Kind::chosen:
                             completion(outcome.folder);
                             takeBackKeyboard(onPanel);
                             return;
                         case Kind::cancelled:
                             completion(std::nullopt);
                             takeBackKeyboard(onPanel);
                             return;
                         case Kind::unavailable:
                             // The unused completion moves on to the fallback, which is why the
                             // lambda is mutable; each outcome leads to just one call.
                             openQtChooser(start, onPanel, std::move(completion));
                             return;
                         }
                     });
}

void NamingPanelController::openQtChooser(const QString &start, bool onPanel,
                                          std::function<void(const std::optional<QString> &)> completion)
{
    auto *dialog = new QFileDialog(onPanel ? m_panel.get() : nullptr, chooserTitle);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog, with the line that says what the folder is for.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, chooserAcceptLabel);
    dialog->setDirectory(start);
    // Needs the layout of Qt's own dialog, so the native one must be switched off before this.
    addMessageLine(*dialog);
    dialog->setWindowModality(onPanel ? Qt::WindowModal : Qt::ApplicationModal);
    connect(dialog, &QFileDialog::finished, this,
            [this, dialog, onPanel, completion = std::move(completion)](int result) {
                const QStringList chosen = dialog->selectedFiles();
                // Cancelling and accepting with nothing selected both report no folder.
                completion(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional(chosen.first())
                                                                            : std::nullopt);
                takeBackKeyboard(onPanel);
            });
    dialog->open();
}

void NamingPanelController::takeBackKeyboard(bool onPanel)
{
    // Checked again here because the completion has already run and may have closed the panel.
    if (!onPanel || !m_panel || !m_panel->isVisible())
        return;
    m_panel->raise();
    m_panel->activateWindow();
}

void NamingPanelController::addMessageLine(QFileDialog &dialog)
{
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    // Without a grid there is no row to insert, so the message takes the place of the window
    // title.
    if (!grid) {
        dialog.setWindowTitle(chooserMessage);
        return;
    }
    // Above the dialog's own rows: they move one row down.
    struct Placed {
        QLayoutItem *item;
        int row, column, rowSpan, columnSpan;
    };
    QList<Placed> placed;
    // Taking items from the end keeps the lower indexes valid, and prepending restores their
    // original order. Positions are read before takeAt(), which removes the item from the grid.
    for (int index = grid->count() - 1; index >= 0; --index) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        placed.prepend({grid->takeAt(index), row, column, rowSpan, columnSpan});
    }
    auto *message = new QLabel(chooserMessage, &dialog);
    message->setObjectName(u"chooserMessage"_qs);
    message->setWordWrap(true);
    // A column span of -1 stretches the message to the right edge. The saved items then return one
    // row lower, so row 0 becomes row 1, with columns and spans unchanged.
    grid->addWidget(message, 0, 0, 1, -1);
    for (const Placed &each : placed)
        grid->addItem(each.item, each.row + 1, each.column, each.rowSpan, each.columnSpan);
}

} // namespace glimpsehold
