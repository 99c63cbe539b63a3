#pragma once

#include "models/Animation.h"

/// The folder finder's motions.
namespace glimpsehold::FolderFinderStyle {

/// The card coming in, and each row after it: spring, response 0.38 s,
/// damping fraction 0.76.
[[nodiscard]] const Animation &appear();
/// The card going out: ease-in over 0.12 s.
[[nodiscard]] const Animation &disappear();
/// The card changing height as the listed folders change: spring, response
/// 0.34 s, damping fraction 0.84.
[[nodiscard]] const Animation &resize();

/// How long a dismissal waits for the card to fade before the panel goes.
inline constexpr Duration dismissalDelay{130};
/// The card's rise while hidden, and the rows' drop.
inline constexpr int hiddenCardRise = 14;
inline constexpr int hiddenRowDrop = 8;
/// Each row starts this much after the one above it; from the ninth on they start together.
inline constexpr Duration rowCascadeStep{28};
inline constexpr int cascadingRows = 8;

} // namespace glimpsehold::FolderFinderStyle
