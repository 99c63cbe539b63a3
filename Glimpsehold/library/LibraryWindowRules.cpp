/*
 * Turns plain values into the frame's decisions and texts, keeping no state between calls, so an
 * answer depends on the arguments alone. The window passes in what it knows of its widgets as
 * numbers, points and flags and applies the result itself. The two larger functions work out where
 * a banner's buttons fit and which control Tab reaches next.
 */
#include "library/LibraryWindowRules.h"

#include "models/KeyMapping.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace glimpsehold::LibraryWindowRules {

bool isInspectorShown(bool wanted, bool selectedRecordExists)
{
    return wanted && selectedRecordExists;
}

double shownInspectorWidth(double stored)
{
    return PanelResizeRules::shownWidth(stored);
}

// Reverses rawValue() for both layouts. The match is exact, so "List" or an empty text gives
// cards.
FileLayout fileLayout(const QString &stored)
{
    return stored == rawValue(FileLayout::list) ? FileLayout::list : FileLayout::cards;
}

QString rawValue(FileLayout layout)
{
    switch (layout) {
    case FileLayout::cards:
        return u"cards"_qs;
    case FileLayout::list:
        return u"list"_qs;
    }
    Q_UNREACHABLE();
}

QString navigationTitle(LibrarySection section)
{
    switch (section) {
    case LibrarySection::inbox:
        return u"Inbox"_qs;
    case LibrarySection::saved:
        return u"Saved"_qs;
    }
    Q_UNREACHABLE();
}

QString keyLabel(QKeyCombination key)
{
    // A shortcut without a mapping stops a debug build; with asserts off the label is empty.
    const std::optional<KeyCombo> combo = KeyMapping::combo(key.key(), key.keyboardModifiers());
    Q_ASSERT(combo);
    return combo ? combo->label() : QString();
}

QString inspectorToggleSymbol(bool inspectorVisible)
{
    return inspectorVisible ? u"sidebar.right"_qs : u"sidebar.squares.right"_qs;
}

QString inspectorToggleHelp(bool inspectorVisible)
{
    const QString key = keyLabel(toggleInspectorKey);
    return inspectorVisible ? u"Turn Off Inspector (%1)"_qs.arg(key)
                            : u"Show Inspector When Selecting (%1)"_qs.arg(key);
}

QString goToFolderHelp()
{
    return u"Go to Folder (%1)"_qs.arg(keyLabel(findFolderKey));
}

std::optional<QString> badgeText(qsizetype count)
{
    if (count < 1)
        return std::nullopt;
    return QString::number(count);
}

BannerButtons bannerButtons(int width, const BannerMeasures &measures)
{
    int row = 0; // the buttons side by side
    for (const int button : measures.buttons)
        row += button;
    // There is one space fewer than there are buttons; the max() keeps an empty list from giving
    // minus one.
    row += measures.spacing * std::max<int>(0, int(measures.buttons.size()) - 1);
    // With lead 30, textMinimum 200, spacing 8, gap 12 and buttons of 80 and 100, `row` is 188 and
    // `beside` 446. A width of 446 puts them beside the texts, 300 leaves 270 and gives a row, and
    // 200 leaves 170 and stacks them.
    const int beside = measures.lead + measures.textMinimum + measures.spacing + measures.gap + measures.spacing + row;
    if (width >= beside)
        return BannerButtons::beside;
    // Under the texts, past the symbol.
    return width - measures.lead >= row ? BannerButtons::belowInARow : BannerButtons::belowStacked;
}

std::optional<qsizetype> nextFocusStop(const QList<FocusStop> &stops, std::optional<qsizetype> current, bool forward)
{
    if (stops.isEmpty())
        return std::nullopt;
    // Controls side by side differ a little in height: centres this close share a line.
    constexpr int sameLine = 8;
    // Indices are sorted, not the stops, so the result refers to the caller's list.
    QList<qsizetype> order(stops.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&stops](qsizetype a, qsizetype b) {
        return std::pair(int(stops.at(a).part), stops.at(a).centre.y())
               < std::pair(int(stops.at(b).part), stops.at(b).centre.y());
    });
    // A line is measured from its topmost stop, not from neighbour to neighbour: centres at 20, 26
    // and 30 give one line of 20 and 26, and 30 starts the next.
    for (auto line = order.begin(); line != order.end();) {
        const FocusStop &first = stops.at(*line);
        const auto end = std::find_if(line, order.end(), [&](qsizetype each) {
            return stops.at(each).part != first.part || stops.at(each).centre.y() - first.centre.y() > sameLine;
        });
        std::stable_sort(line, end, [&stops](qsizetype a, qsizetype b) {
            return stops.at(a).centre.x() < stops.at(b).centre.x();
        });
        line = end;
    }
    const qsizetype count = order.size();
    const qsizetype at = current ? order.indexOf(*current) : -1;
    if (at < 0)
        return forward ? order.first() : order.last();
    // Going back is count - 1 steps forward, which avoids a negative remainder: with four stops,
    // position 0 leads to (0 + 3) % 4 = 3.
    return order.at((at + (forward ? 1 : count - 1)) % count);
}

} // namespace glimpsehold::LibraryWindowRules
