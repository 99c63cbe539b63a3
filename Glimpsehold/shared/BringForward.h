#pragma once

class QWidget;

namespace glimpsehold {

/// Shows a top-level window of ours as the active one: restored when
/// minimised, shown, raised and given the focus.
void bringForward(QWidget &window);

} // namespace glimpsehold
