#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QMessageBox;

namespace glimpsehold {

/// How wide the app's alerts are. Qt sizes a message box to its words only,
/// so a short title over a long message gives a narrow box whose title the
/// window manager cuts ("Gl… old") and whose message wraps every few words.
namespace AlertSize {

/// The least width for an alert whose window title is `titleWidth` pixels
/// wide and whose longest text is `textWidth` pixels on one line: room for
/// the title beside the window manager's buttons, and for the text in lines
/// of a readable length; never wider than a readable line allows.
[[nodiscard]] int minimumWidth(int titleWidth, int textWidth);

/// The first lines of a message of `lines` that fit in `room` lines when
/// line i takes `heights[i]` of them, and a last one that says how many more
/// there are: "…and 248 more."; the message itself when it fits.
[[nodiscard]] QString shortened(const QStringList &lines, const QList<int> &heights, int room);

/// Makes `box` at least minimumWidth() wide for its own title and texts, and
/// never taller than its screen's work area: a message too long for it shows
/// its first lines, and the whole of it is in the details, which scroll.
void fit(QMessageBox &box);

} // namespace AlertSize
} // namespace glimpsehold
