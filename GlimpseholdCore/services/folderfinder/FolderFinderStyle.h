#pragma once

#include "models/Animation.h"

/// The folder finder's motions.
namespace glimpsehold::FolderFinderStyle {

/// The card coming in, and each row after it: spring, response 0.38 s,
/// damping fraction 0.76.
[[nodiscard]] const Animation &appear();
/// The card going out: ease-in over 0.12 s.
[[nodiscard]] const Animation &disappear();
/// How long a dismissal waits for the card to fade before the panel goes.
inline constexpr Duration dismissalDelay{130};
/// The card's rise while hidden, and the rows' drop.
inline constexpr int hiddenCardRise = 14;
inline constexpr int hiddenRowDrop = 8;
/// Each row starts this much after the one above it; from the ninth on they start together.
inline constexpr Duration rowCascadeStep{28};
inline constexpr int cascadingRows = 8;

/// How far a row has come in, from 0 to 1 (a spring may overshoot), `elapsed`
/// after the card was asked to show (`shown`) or to hide.
[[nodiscard]] double rowProgress(int row, Duration elapsed, bool shown);

} // namespace glimpsehold::FolderFinderStyle
