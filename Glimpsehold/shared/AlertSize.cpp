#include "shared/AlertSize.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

namespace glimpsehold::AlertSize {

namespace {
constexpr int titleBarRoom = 160; // the window manager's icon and buttons around the title
constexpr int textRoom = 90;      // the alert's icon and margins beside its text
constexpr int readableLine = 440; // a longer text wraps
constexpr int smallest = 340;
} // namespace

int minimumWidth(int titleWidth, int textWidth)
{
    const int forTitle = titleWidth + titleBarRoom;
    const int forText = std::min(textWidth, readableLine) + textRoom;
    return std::max({smallest, forTitle, forText});
}

void fit(QMessageBox &box)
{
    const QString title = box.windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : box.windowTitle();
    const QFontMetrics metrics(box.font());
    int text = metrics.horizontalAdvance(box.text());
    for (const QString &line : box.informativeText().split(u'\n'))
        text = std::max(text, metrics.horizontalAdvance(line));
    const int width = minimumWidth(metrics.horizontalAdvance(title), text);
    // QMessageBox fixes its own size when shown; a spacer across its grid is
    // the one width it keeps.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

} // namespace glimpsehold::AlertSize
