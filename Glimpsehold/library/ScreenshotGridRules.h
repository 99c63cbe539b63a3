#pragma once

#include <QString>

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

/// What a key pressed on the grid does.
enum class KeyOutcome {
    passOn,           // not the grid's: the window may use it
    clearSelection,   // Esc: focus and selection go
    runPrimary,       // Return or Enter
    runDestructive,   // Backspace or Delete, on every repeat too
};
struct KeyContext {
    bool hasFocusOrSelection = false; // an item has focus or a record is selected
    bool hasCurrentItem = false;      // the key is on an item
    bool hasPrimaryAction = false;
    bool hasDestructiveAction = false;
};
[[nodiscard]] KeyOutcome keyOutcome(int key, const KeyContext &context);

/// "Press Return to name and save", empty without a primary action.
[[nodiscard]] QString accessibilityHint(const std::optional<QString> &primaryActionName);

} // namespace ScreenshotGridRules
} // namespace glimpsehold
