/*
 * Brings a window to the front, clearing only its minimised flag so a maximised one stays
 * maximised.
 */
#include "shared/BringForward.h"

#include <QWidget>

namespace glimpsehold {

void bringForward(QWidget &window)
{
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace glimpsehold
