#pragma once

#include "persistence/JsonTree.h"
#include "persistence/JsonWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QUuid>

#include <optional>
#include <string_view>

namespace glimpsehold::LibraryCoding {

/// The one writer of every library file: pretty printed, keys in code-point
/// order, dates, UUIDs and bytes in the forms below. `expectedSize` is a hint
/// that saves regrowing the buffer of a large document; `reusedBuffer` lends
/// the memory of an earlier text.
[[nodiscard]] JsonWriter encoder(qsizetype expectedSize = 0, QByteArray reusedBuffer = {});
/// Parses the bytes of a library file strictly; throws LibraryCodingError.
[[nodiscard]] JsonTree decode(QByteArray bytes);

/// Years a stored date may have: four digits, and no year 0 (QDate has none).
inline constexpr int firstYear = 1;
inline constexpr int lastYear = 9999;

/// "2026-12-15T05:29:06Z": UTC, the fraction of a second cut off. Throws
/// LibraryCodingError for an invalid date or one outside the stored years.
[[nodiscard]] QByteArray dateText(const QDateTime &date);
/// The same text into `out` (dateTextLength bytes, no terminator); false
/// when the date cannot be stored.
inline constexpr qsizetype dateTextLength = 20;
[[nodiscard]] bool formatDate(const QDateTime &date, char *out);
/// An internet date-time without fractions: "2026-12-15T05:29:06Z" or with an
/// offset ("…06+02:00"), as a UTC date; none for any other text.
[[nodiscard]] std::optional<QDateTime> parseDate(std::string_view text);

/// The 36-character upper-case form.
[[nodiscard]] QByteArray uuidText(const QUuid &id);
/// The same text into `out` (uuidTextLength bytes, no terminator).
inline constexpr qsizetype uuidTextLength = 36;
void formatUuid(const QUuid &id, char *out);
/// 36 characters with hyphens at 8, 13, 18 and 23, hex digits of either case.
[[nodiscard]] std::optional<QUuid> parseUuid(std::string_view text);

/// The value of an ASCII hex digit of either case; -1 for any other byte.
[[nodiscard]] constexpr int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// Standard Base64 with padding; none for any other text.
[[nodiscard]] std::optional<QByteArray> parseBase64(std::string_view text);

} // namespace glimpsehold::LibraryCoding
