#include "tray/BesideTray.h"

#include "services/tray/TrayPanelFrames.h"
#include "tray/TrayPanelWindow.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace glimpsehold::BesideTray {

namespace {

// The window manager's frame is known only once a window is shown: room for
// a title bar and borders.
constexpr QSize frameAllowance{8, 32};

} // namespace

void place(QWidget &window, const QWidget &panel)
{
    const QScreen *screen = panel.screen();
    if (!screen)
        return;
    window.adjustSize();
    const QSizeF size(window.size() + frameAllowance);
    window.move(TrayPanelFrames::besideOrigin(QRectF(panel.frameGeometry()), size, QRectF(screen->availableGeometry()))
                    .toPoint());
}

void placeBesideOpenTray(QWidget &window)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (const QWidget *candidate : windows) {
        const auto *panel = qobject_cast<const TrayPanelWindow *>(candidate);
        if (panel && panel->isVisible() && panel->isOpen()) {
            place(window, *panel);
            return;
        }
    }
}

} // namespace glimpsehold::BesideTray
