/*
 * Fixed colour pairs, given as the light look first and the dark look second, built anew on each
 * call.
 */
#include "models/SystemColors.h"

namespace glimpsehold::SystemColors {

DynamicColor accent()
{
    // One QColor rather than a pair, so both looks share the same accent.
    return QColor(0x1C, 0x71, 0xD8);
}

DynamicColor label()
{
    return {DynamicColor::blackAlpha(0.85), DynamicColor::whiteAlpha(0.85)};
}

DynamicColor secondaryLabel()
{
    return {DynamicColor::blackAlpha(0.5), DynamicColor::whiteAlpha(0.55)};
}

DynamicColor windowBackground()
{
    return {QColor(0xEC, 0xEC, 0xEC), QColor(0x32, 0x32, 0x32)};
}

DynamicColor controlBackground()
{
    return {QColor(0xFF, 0xFF, 0xFF), QColor(0x1E, 0x1E, 0x1E)};
}

DynamicColor red()
{
    return {QColor(0xE0, 0x1B, 0x24), QColor(0xFF, 0x6B, 0x6B)};
}

DynamicColor orange()
{
    return {QColor(0xE6, 0x61, 0x00), QColor(0xFF, 0xA3, 0x48)};
}

} // namespace glimpsehold::SystemColors
