#include "shell/ShellIcon.h"

#include "looks/Symbols.h"

namespace glimpsehold::ShellIcon {

QIcon menuBarIcon()
{
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(Symbols::pixmap(u"camera.viewfinder", side, QColor(0xe6, 0xe9, 0xee)));
    return icon;
}

} // namespace glimpsehold::ShellIcon
