/*
 * Turns dates, UUIDs and bytes into their stored text and back. Both date directions go through a
 * count of seconds since 1970, split into days and time of day, and both test it against the same
 * first and last second, so neither yields a date the other would refuse. The formatters fill
 * memory the caller provides, and the functions returning a QByteArray wrap them. The parsers
 * check the length before they index the text, and report bad input as an empty optional rather
 * than by throwing.
 */
#include "persistence/LibraryCoding.h"

#include "persistence/LibraryCodingError.h"

#include <array>
#include <cstring>

namespace glimpsehold::LibraryCoding {

namespace {

constexpr qint64 secondsPerDay = 86400;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar, and
// back (H. Hinnant's civil-date algorithms).
qint64 daysFromCivil(qint64 year, unsigned month, unsigned day)
{
    // Years are counted from March, which puts the leap day at the end. January and February
    // therefore belong to the year before.
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = unsigned(year - era * 400);
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 31 for April,
    // 306 for January.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01 itself, era 4
    // gives 584388 and the day of the era is 135080, so the result is 0.
    return era * 146097 + qint64(dayOfEra) - 719468;
}

struct CivilDate {
    qint64 year;
    unsigned month;
    unsigned day;
};

CivilDate civilFromDays(qint64 days)
{
    days += 719468;
    // Division truncates towards zero, so negative days are shifted first to round down. That
    // keeps dayOfEra between 0 and 146096.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    // Leap days are taken out before dividing by 365, or the last day of an era would open a year
    // too many: 146096 becomes 145999, which gives year 399 and not 400.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return {qint64(yearOfEra) + era * 400 + (month <= 2), month, day};
}

// 2000 is a leap year, 1900 is not.
bool isLeapYear(qint64 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned daysInMonth(qint64 year, unsigned month)
{
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

const qint64 firstSecond = daysFromCivil(firstYear, 1, 1) * secondsPerDay;
const qint64 lastSecond = daysFromCivil(lastYear, 12, 31) * secondsPerDay + secondsPerDay - 1;

// The decimal value of `count` digits at `text`, or -1 when one is not a digit.
int decimal(const char *text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Fills from the right and pads with zeros, so 7 in two places gives "07". The value must not be
// negative, and digits beyond `count` are dropped.
void putDigits(char *out, qint64 value, int count)
{
    for (int i = count - 1; i >= 0; --i, value /= 10)
        out[i] = char('0' + value % 10);
}

// The value of each Base64 digit; -1 for every other byte.
constexpr auto base64Values = [] {
    // "=" keeps -1 as well, so padding in a wrong place is refused like any foreign byte.
    std::array<signed char, 256> values{};
    values.fill(-1);
    constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(digits[i])] = static_cast<signed char>(i);
    return values;
}();

} // namespace

JsonWriter encoder(qsizetype expectedSize, QByteArray reusedBuffer)
{
    return JsonWriter(expectedSize, std::move(reusedBuffer));
}

JsonTree decode(QByteArray bytes)
{
    return JsonTree::parse(std::move(bytes));
}

bool formatDate(const QDateTime &date, char *out)
{
    if (!date.isValid())
        return false;
    const qint64 msecs = date.toMSecsSinceEpoch();
    // Cut to the second towards the past, also before 1970.
    const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    // Besides enforcing the stored years, this ensures that the year fits the four digits written
    // below.
    if (seconds < firstSecond || seconds > lastSecond)
        return false;
    // Rounds down as well, so the time of day is never negative: second -1 is day -1 and second
    // 86399, written as 1969-12-31T23:59:59Z.
    const qint64 days = seconds >= 0 ? seconds / secondsPerDay : -((-seconds + secondsPerDay - 1) / secondsPerDay);
    const qint64 secondOfDay = seconds - days * secondsPerDay;
    const CivilDate civil = civilFromDays(days);
    putDigits(out, civil.year, 4);
    out[4] = '-';
    putDigits(out + 5, civil.month, 2);
    out[7] = '-';
    putDigits(out + 8, civil.day, 2);
    out[10] = 'T';
    putDigits(out + 11, secondOfDay / 3600, 2);
    out[13] = ':';
    putDigits(out + 14, secondOfDay / 60 % 60, 2);
    out[16] = ':';
    putDigits(out + 17, secondOfDay % 60, 2);
    out[19] = 'Z';
    return true;
}

QByteArray dateText(const QDateTime &date)
{
    QByteArray text(dateTextLength, Qt::Uninitialized);
    // The member name stays empty because only the caller knows which member the date belongs to.
    if (!formatDate(date, text.data()))
        throw LibraryCodingError(QString(), u"is not a date between the years 1 and 9999."_qs);
    return text;
}

std::optional<QDateTime> parseDate(std::string_view text)
{
    // yyyy-MM-ddTHH:mm:ss then "Z" or ±HH:mm
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    const char *p = text.data();
    if (p[4] != '-' || p[7] != '-' || p[10] != 'T' || p[13] != ':' || p[16] != ':')
        return std::nullopt;
    const int year = decimal(p, 4), month = decimal(p + 5, 2), day = decimal(p + 8, 2);
    const int hour = decimal(p + 11, 2), minute = decimal(p + 14, 2), second = decimal(p + 17, 2);
    // A field with a non-digit came back as -1 and fails its lower bound here. The month must be
    // tested before daysInMonth, which uses it as an array index.
    if (year < firstYear || month < 1 || month > 12 || day < 1
        || day > int(daysInMonth(year, unsigned(month))) || hour < 0 || hour > 23 || minute < 0
        || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    qint64 offsetSeconds = 0;
    if (text.size() == 20) {
        if (p[19] != 'Z')
            return std::nullopt;
    } else {
        const int offsetHours = decimal(p + 20, 2), offsetMinutes = decimal(p + 23, 2);
        if ((p[19] != '+' && p[19] != '-') || p[22] != ':' || offsetHours < 0 || offsetHours > 23
            || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        // The offset is local time minus UTC, hence subtracted below: 05:29:06+02:00 becomes
        // 03:29:06 UTC.
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (p[19] == '-' ? -1 : 1);
    }
    const qint64 seconds = daysFromCivil(year, unsigned(month), unsigned(day)) * secondsPerDay
        + hour * 3600 + minute * 60 + second - offsetSeconds;
    // A valid local date can still leave the range through its offset: 0001-01-01T00:00:00+01:00
    // falls in year 0.
    if (seconds < firstSecond || seconds > lastSecond)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC);
}

void formatUuid(const QUuid &id, char *out)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // Shifts take the high byte first whatever the machine's byte order, matching what fromRfc4122
    // expects in parseUuid.
    const uchar bytes[16] = {
        uchar(id.data1 >> 24), uchar(id.data1 >> 16), uchar(id.data1 >> 8), uchar(id.data1),
        uchar(id.data2 >> 8),  uchar(id.data2),       uchar(id.data3 >> 8), uchar(id.data3),
        id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]};
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = '-';
        *out++ = digits[bytes[i] >> 4];
        *out++ = digits[bytes[i] & 0xF];
    }
}

QByteArray uuidText(const QUuid &id)
{
    QByteArray text(uuidTextLength, Qt::Uninitialized);
    formatUuid(id, text.data());
    return text;
}

std::optional<QUuid> parseUuid(std::string_view text)
{
    if (text.size() != uuidTextLength)
        return std::nullopt;
    uchar bytes[16];
    for (std::size_t i = 0, byte = 0; i < uuidTextLength; i += 2, ++byte) {
        // The step past a hyphen happens inside the loop, so `i` is again at the first digit of a
        // pair. The last pair starts at 34, which keeps `i + 1` within the text.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
        }
        const int high = hexValue(text[i]), low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[byte] = uchar(high << 4 | low);
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes, 16));
}

std::optional<QByteArray> parseBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    // A text that is not empty has at least four characters here, so looking at the last two is in
    // bounds.
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    QByteArray bytes(qsizetype(text.size() / 4 * 3 - padding), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(bytes.data());
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool isLast = i + 4 == text.size();
        const std::size_t digits = isLast ? 4 - padding : 4;
        unsigned group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // Padding places count as zero bits without a lookup. In "A===" only two are taken as
            // padding, so the remaining "=" is looked up and refused.
            const int value = k < digits ? base64Values[static_cast<unsigned char>(text[i + k])] : 0;
            if (value < 0)
                return std::nullopt;
            group = (group << 6) | unsigned(value);
        }
        *out++ = uchar(group >> 16);
        // Two digits carry one byte, three carry two, and four carry three: "QQ==" gives the group
        // 0x410000 and the single byte 0x41. This matches the size reserved above.
        if (digits > 2)
            *out++ = uchar(group >> 8);
        if (digits > 3)
            *out++ = uchar(group);
    }
    return bytes;
}

} // namespace glimpsehold::LibraryCoding
