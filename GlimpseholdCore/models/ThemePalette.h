#pragma once

#include <QColor>
#include <QStringView>

namespace glimpsehold {

/// The fixed colours of one colour theme. Each colour is "#RRGGBB" with
/// upper-case digits; `isDark` says which look the theme is drawn in.
struct ThemePalette {
    bool isDark = false;
    QStringView canvas;      // window background
    QStringView sidebar;     // side panels and group backgrounds
    QStringView surface;     // panels, cards, fields
    QStringView accent;
    QStringView onAccent;    // text on the accent
    QStringView text;
    QStringView secondary;   // secondary text
    QStringView selected;    // selected rows
    QStringView hover;
    QStringView border;
    QStringView destructive;
    QStringView success;     // kept with the palette; nothing draws with it yet

    friend bool operator==(const ThemePalette &, const ThemePalette &) = default;
};

/// Names one colour of a palette: `&ThemePalette::accent`.
using PaletteKey = QStringView ThemePalette::*;

/// The colour a palette string stands for. The first character is skipped
/// whatever it is; the rest is read as a 32-bit hexadecimal number whose low
/// 24 bits are red, green and blue. Anything unreadable gives opaque black,
/// so a damaged palette never stops a window from drawing.
[[nodiscard]] QColor themeHexColor(QStringView text);

} // namespace glimpsehold
