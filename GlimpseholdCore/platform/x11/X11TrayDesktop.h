#pragma once

#include "services/tray/TrayDesktop.h"

namespace glimpsehold {

/// The desktop around a tray as the X server reports it: presses from
/// X11ButtonPresses, the pointer's moves and windows changing from
/// X11RootEvents (selected only while watched), full-screen windows from
/// X11FullScreen. Off X11 it reports nothing and nothing is full screen.
class X11TrayDesktop final : public TrayDesktop {
    Q_OBJECT
public:
    using TrayDesktop::TrayDesktop;

    [[nodiscard]] std::unique_ptr<Watch> watch(Events kind) override;
    [[nodiscard]] bool isCoveredByFullScreen(const QRectF &screenFrame) const override;
};

} // namespace glimpsehold
