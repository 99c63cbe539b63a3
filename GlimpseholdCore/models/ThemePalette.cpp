/*
 * Turns a palette string into an opaque colour by dropping its first character and parsing the
 * rest as hexadecimal, with 0 standing in for a failed parse.
 */
#include "models/ThemePalette.h"

#include <QTextBoundaryFinder>

#include <cstdint>
#include <optional>

namespace glimpsehold {

namespace {

std::optional<std::uint32_t> hexNumber(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int nibble = -1;
        if (u >= u'0' && u <= u'9')
            nibble = u - u'0';
        else if (u >= u'a' && u <= u'f')
            nibble = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            nibble = u - u'A' + 10;
        if (nibble < 0)
            return std::nullopt;
        value = value * 16 + std::uint64_t(nibble);
        // Checked after every digit, so the 64-bit value cannot wrap. The limit is on the value,
        // not the length: leading zeros are accepted.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return std::uint32_t(value);
}

// One user-perceived character, so a leading emoji or accented letter is
// skipped whole rather than split.
qsizetype firstCharacterLength(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    const qsizetype next = finder.toNextBoundary();
    // The finder returns -1 when it has no further boundary; one code unit is skipped then.
    return next > 0 ? next : 1;
}

} // namespace

QColor themeHexColor(QStringView text)
{
    const std::uint32_t value = hexNumber(text.mid(firstCharacterLength(text))).value_or(0);
    // "#1C71D8" gives 28, 113, 216. Bits above the low 24 are dropped, so "#FF1C71D8" gives the
    // same colour.
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

} // namespace glimpsehold
