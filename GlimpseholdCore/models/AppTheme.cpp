/*
 * Holds the fixed colours of each theme and maps themes to stored text, menu titles and palettes.
 * A theme's stored text comes from rawValue, and title is built from that same text, while fromRaw
 * leads back from text to theme. The native theme has no palette, and callers such as
 * AppearanceRules read that empty result as "follow the desktop". A new theme needs a case in both
 * switches and an entry in allCases.
 */
#include "models/AppTheme.h"

#include "models/RawValues.h"

namespace glimpsehold {

namespace {

// isDark, canvas, sidebar, surface, accent, onAccent, text, secondary, selected,
// hover, border, destructive, success.
constexpr ThemePalette paperPalette{false, u"#F5F1E9", u"#EAE4D8", u"#FFFCF6", u"#28675F", u"#FFFFFF", u"#292D29",
                                    u"#5D6359", u"#DFEAE2", u"#EEEADF", u"#D9D3C7", u"#B42318", u"#27633C"};
// In the light palettes the sidebar is darker than the canvas and the surface lighter, with white
// on the accent. The values are positional and all colours share one form, so two swapped entries
// would still compile.
constexpr ThemePalette clayPalette{false, u"#F4EDE4", u"#EAE0D3", u"#FFF9F1", u"#9C452E", u"#FFFFFF", u"#342B26",
                                   u"#6A594D", u"#EED7CA", u"#F2E5D7", u"#D9C8B6", u"#AA2630", u"#356348"};
constexpr ThemePalette matchaPalette{false, u"#EEF1E7", u"#E0E6D6", u"#FAFCF5", u"#506832", u"#FFFFFF", u"#293125",
                                     u"#56624A", u"#DFE7CD", u"#E8EDD9", u"#CBD4BE", u"#AD3434", u"#316447"};
constexpr ThemePalette lavenderPalette{false, u"#F2EFF7", u"#E7E1F0", u"#FCFAFF", u"#7050A0", u"#FFFFFF", u"#30283D",
                                       u"#665A75", u"#E8DDF3", u"#EEE6F6", u"#D6CBE3", u"#AF304F", u"#29664B"};
constexpr ThemePalette fjordPalette{false, u"#EDF2F4", u"#DFE8EC", u"#FAFDFE", u"#24637B", u"#FFFFFF", u"#24343C",
                                    u"#52656E", u"#D9E8EF", u"#E5EFF3", u"#C6D5DC", u"#B02E35", u"#27674B"};
// The dark palettes climb in lightness from canvas to sidebar to surface. Their accents are light,
// so what stands on them is dark: here the canvas colour again.
constexpr ThemePalette espressoPalette{true, u"#302A25", u"#38312B", u"#423930", u"#D8B58C", u"#302A25", u"#E9DFD2",
                                       u"#C4B3A0", u"#514637", u"#4A4037", u"#50473E", u"#FFA0A0", u"#A7CD9D"};
constexpr ThemePalette plumPalette{true, u"#261E2B", u"#302537", u"#3B2D43", u"#E8AAC8", u"#261E2B", u"#F6ECF5",
                                   u"#C2ADC9", u"#52384D", u"#49364F", u"#5D4567", u"#FF9AA0", u"#A1D4B3"};
constexpr ThemePalette midnightPalette{true, u"#171D2B", u"#20283A", u"#29334A", u"#A5B5FF", u"#171D2B", u"#EDF0FA",
                                       u"#B2BDD4", u"#343F65", u"#33405A", u"#43516D", u"#FF9BA5", u"#94D5BF"};
constexpr ThemePalette graphitePalette{true, u"#20221E", u"#292C25", u"#34382E", u"#CEDF83", u"#20221E", u"#F1F4E8",
                                       u"#B8C0AA", u"#454F30", u"#404637", u"#505943", u"#FFAAA0", u"#A5D6B0"};
constexpr ThemePalette emberPalette{true, u"#211E1B", u"#292521", u"#322D28", u"#F6A07C", u"#211E1B", u"#F6F0E8",
                                    u"#BEB2A7", u"#49352C", u"#3D352E", u"#494038", u"#FF9292", u"#A7CD9D"};
// Unlike the other dark palettes, this one has its own onAccent instead of repeating the canvas.
constexpr ThemePalette tidePalette{true, u"#131D23", u"#1B2830", u"#22333B", u"#73D9C4", u"#10251F", u"#EDF5F3",
                                   u"#A4BABF", u"#23443F", u"#2B4048", u"#354A53", u"#FF9BA5", u"#A1D4B3"};

} // namespace

// These strings are what the settings store, so changing one would leave saved choices unmatched.
QString rawValue(AppTheme theme)
{
    switch (theme) {
    case AppTheme::native: return u"native"_qs;
    case AppTheme::paper: return u"paper"_qs;
    case AppTheme::clay: return u"clay"_qs;
    case AppTheme::matcha: return u"matcha"_qs;
    case AppTheme::lavender: return u"lavender"_qs;
    case AppTheme::fjord: return u"fjord"_qs;
    case AppTheme::espresso: return u"espresso"_qs;
    case AppTheme::plum: return u"plum"_qs;
    case AppTheme::midnight: return u"midnight"_qs;
    case AppTheme::graphite: return u"graphite"_qs;
    case AppTheme::ember: return u"ember"_qs;
    case AppTheme::tide: return u"tide"_qs;
    }
    // Each case returns, so only a value outside the enumeration could get here, and that is
    // undefined behaviour. Convert stored text with fromRaw, never by casting a number.
    Q_UNREACHABLE();
}

// Text that names no theme gives an empty result, so the caller has to choose the fallback.
template <>
std::optional<AppTheme> fromRaw<AppTheme>(QStringView raw)
{
    return caseWithRawValue<AppTheme>(raw);
}

// Written out by hand in the declared order, which the menus follow. The compiler does not notice
// a theme left out here.
template <>
QList<AppTheme> allCases<AppTheme>()
{
    return {AppTheme::native, AppTheme::paper,    AppTheme::clay, AppTheme::matcha,   AppTheme::lavender, AppTheme::fjord,
            AppTheme::espresso, AppTheme::plum, AppTheme::midnight, AppTheme::graphite, AppTheme::ember, AppTheme::tide};
}

QString title(AppTheme theme)
{
    // Works on a copy, so "matcha" becomes "Matcha" while the stored text stays as it is. Indexing
    // the first letter relies on no raw value being empty.
    QString text = rawValue(theme);
    text[0] = text[0].toUpper();
    return text;
}

std::optional<ThemePalette> palette(AppTheme theme)
{
    switch (theme) {
    // An empty result rather than a made-up palette: windowScheme passes it on, and the user's
    // light or dark preference then counts.
    case AppTheme::native: return std::nullopt;
    case AppTheme::paper: return paperPalette;
    case AppTheme::clay: return clayPalette;
    case AppTheme::matcha: return matchaPalette;
    case AppTheme::lavender: return lavenderPalette;
    case AppTheme::fjord: return fjordPalette;
    case AppTheme::espresso: return espressoPalette;
    case AppTheme::plum: return plumPalette;
    case AppTheme::midnight: return midnightPalette;
    case AppTheme::graphite: return graphitePalette;
    case AppTheme::ember: return emberPalette;
    case AppTheme::tide: return tidePalette;
    }
    Q_UNREACHABLE();
}

} // namespace glimpsehold
