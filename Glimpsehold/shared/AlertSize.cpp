#include "shared/AlertSize.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QTextEdit>

#include <algorithm>

namespace glimpsehold::AlertSize {

namespace {
constexpr int titleBarRoom = 160; // the window manager's icon and buttons around the title
constexpr int textRoom = 90;      // the alert's icon and margins beside its text
constexpr int readableLine = 440; // a longer text wraps
constexpr int smallest = 340;
constexpr int windowFrameRoom = 48; // the window manager's title bar and borders
constexpr int chromeLines = 6;
constexpr int chromeMargins = 60;

// How many lines of the box's text, at its width, each message line takes.
QList<int> wrappedHeights(const QStringList &lines, const QFontMetrics &metrics, int textWidth)
{
    QList<int> heights;
    for (const QString &line : lines) {
        const int width = metrics.horizontalAdvance(line);
        heights << std::max(1, (width + textWidth - 1) / std::max(1, textWidth));
    }
    return heights;
}

void fitHeight(QMessageBox &box, int width)
{
    const QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QString message = box.informativeText();
    const QStringList lines = message.split(u'\n');
    const QFontMetrics metrics(box.font());
    const QList<int> heights = wrappedHeights(lines, metrics, width - textRoom);
    // What the box needs besides its message: its title (a larger font, maybe
    // two lines), the buttons and the margins, counted generously.
    const int chrome = chromeLines * metrics.lineSpacing() + chromeMargins;
    const auto room = [&](int besides) {
        return std::max(1, (screen->availableGeometry().height() - windowFrameRoom - chrome - besides)
                               / metrics.lineSpacing());
    };
    const QString shown = shortened(lines, heights, room(0));
    if (shown == message)
        return;
    // The whole list goes to the details, which scroll; the message keeps
    // room for them when they are shown.
    box.setDetailedText(message);
    int details = 0;
    if (auto *text = box.findChild<QTextEdit *>())
        details = text->sizeHint().height() + box.layout()->spacing();
    box.setInformativeText(shortened(lines, heights, room(details)));
}
} // namespace

QString shortened(const QStringList &lines, const QList<int> &heights, int room)
{
    int total = 0;
    for (const int each : heights)
        total += each;
    if (total <= room)
        return lines.join(u'\n');
    QStringList kept;
    int used = 1; // the line that counts the rest
    for (qsizetype i = 0; i < lines.size() && used + heights.at(i) <= room; ++i) {
        kept << lines.at(i);
        used += heights.at(i);
    }
    kept << u"…and %1 more."_qs.arg(lines.size() - kept.size());
    return kept.join(u'\n');
}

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
    // First: details given to a message too long make the box lay itself
    // out anew, without the spacer.
    fitHeight(box, width);
    // QMessageBox fixes its own size when shown; a spacer across its grid is
    // the one width it keeps.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

} // namespace glimpsehold::AlertSize
