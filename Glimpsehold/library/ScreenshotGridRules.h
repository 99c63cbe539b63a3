#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace glimpsehold {

/// The screenshot grid's decisions that need no widget: how many cards fit
/// a row and how wide they are, and what a key does to an item.
namespace ScreenshotGridRules {

inline constexpr int minimumCardWidth = 180;
inline constexpr int columnSpacing = 14;
inline constexpr int rowSpacing = 14;
inline constexpr int listRowSpacing = 4;
inline constexpr int gridPadding = 26; // around the whole grid

/// As many columns of at least 180 as fit `width` with 14 between them, and
/// never none: max(1, ⌊(width + 14) / 194⌋).
[[nodiscard]] int columnCount(int width);
/// The width each card gets when `columnCount(width)` columns share `width`.
[[nodiscard]] int cardWidth(int width);

/// The cards of one row in a grid whose items may take `bounds` pixels: each
/// cell holds its card and half the spacing on every side. QListView wraps an
/// item that would end on the last pixel, so the row leaves that pixel free.
struct CardColumns {
    int columns = 1;
    int cardWidth = 0;
    [[nodiscard]] int cellWidth() const { return cardWidth + columnSpacing; }
    friend bool operator==(const CardColumns &, const CardColumns &) = default;
};
[[nodiscard]] CardColumns cardColumns(int bounds);

/// What a key pressed on the grid does.
enum class KeyOutcome {
    passOn,           // not the grid's: the window may use it
    clearSelection,   // Esc: focus and selection go
    runPrimary,       // Return or Enter
    runDestructive,   // Backspace or Delete, on every repeat too
};
struct KeyContext {
    bool hasFocusOrSelection = false; // an item has focus or a record is selected
    bool hasSelectedItem = false;     // the selected record is in this grid: the keys act on it
    bool hasPrimaryAction = false;
    bool hasDestructiveAction = false;
};
[[nodiscard]] KeyOutcome keyOutcome(int key, const KeyContext &context);

/// "Press Return to name and save", empty without a primary action.
[[nodiscard]] QString accessibilityHint(const std::optional<QString> &primaryActionName);

/// The record a double-click runs the primary action on: the one under its
/// first press, when the second press lands on it too or the item moved
/// between the presses (the first click brought the inspector in and the
/// grid reflowed, or the inspector now lies under the pointer: no record
/// there). Otherwise none: the second press is a click of its own.
[[nodiscard]] std::optional<QUuid> doubleClickTarget(const std::optional<QUuid> &firstPress,
                                                     const std::optional<QUuid> &secondPress, bool movedBetween);

/// What a navigation key (arrows, Home, End, Page Up/Down) does first. The
/// focused item may be unselected: focus came by Tab, or the selection is
/// another grid's. The first key then selects what has focus (the first item
/// when none has) instead of moving away from a place the user never chose.
enum class Navigation {
    selectFirst,   // no item has focus: the first one takes focus and selection
    selectFocused, // the focused item becomes the selection, focus stays
    move,          // the focused item is the selection: focus and selection move
};
[[nodiscard]] Navigation navigation(bool hasFocusedItem, bool focusedIsSelected);
[[nodiscard]] bool isNavigationKey(int key);

/// A card's shadow: its blur (the full width, half of it beyond the card) and
/// its downward offset.
struct Shadow {
    double blur = 0;
    double offsetY = 0;
    friend bool operator==(const Shadow &, const Shadow &) = default;
};
/// `wanted`, scaled down as a whole until it fades out within `room` pixels
/// around the card: a shadow cut off at the edge of its cell shows as a
/// hard-edged band.
[[nodiscard]] Shadow fittedShadow(const Shadow &wanted, double room);

} // namespace ScreenshotGridRules
} // namespace glimpsehold
