#include "persistence/LibraryCoding.h"

#include "persistence/LibraryCodingError.h"

#include <cstring>

namespace glimpsehold::LibraryCoding {

namespace {

constexpr qint64 secondsPerDay = 86400;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar, and
// back (H. Hinnant's civil-date algorithms).
qint64 daysFromCivil(qint64 year, unsigned month, unsigned day)
{
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = unsigned(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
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
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return {qint64(yearOfEra) + era * 400 + (month <= 2), month, day};
}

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

void putDigits(char *out, qint64 value, int count)
{
    for (int i = count - 1; i >= 0; --i, value /= 10)
        out[i] = char('0' + value % 10);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
        || c == '/';
}

} // namespace

JsonWriter encoder(qsizetype expectedSize)
{
    return JsonWriter(expectedSize);
}

JsonTree decode(QByteArray bytes)
{
    return JsonTree::parse(std::move(bytes));
}

QByteArray dateText(const QDateTime &date)
{
    if (!date.isValid())
        throw LibraryCodingError(QString(), u"is not a valid date."_qs);
    const qint64 msecs = date.toMSecsSinceEpoch();
    // Cut to the second towards the past, also before 1970.
    const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    if (seconds < firstSecond || seconds > lastSecond)
        throw LibraryCodingError(QString(), u"lies outside the years 1 to 9999."_qs);
    const qint64 days = seconds >= 0 ? seconds / secondsPerDay : -((-seconds + secondsPerDay - 1) / secondsPerDay);
    const qint64 secondOfDay = seconds - days * secondsPerDay;
    const CivilDate civil = civilFromDays(days);
    QByteArray text(20, Qt::Uninitialized);
    char *out = text.data();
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
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (p[19] == '-' ? -1 : 1);
    }
    const qint64 seconds = daysFromCivil(year, unsigned(month), unsigned(day)) * secondsPerDay
        + hour * 3600 + minute * 60 + second - offsetSeconds;
    if (seconds < firstSecond || seconds > lastSecond)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC);
}

QByteArray uuidText(const QUuid &id)
{
    QByteArray text = id.toByteArray(QUuid::WithoutBraces);
    return text.toUpper();
}

std::optional<QUuid> parseUuid(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (std::size_t i = 0; i < 36; ++i) {
        const bool isHyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (isHyphen ? text[i] != '-' : hexValue(text[i]) < 0)
            return std::nullopt;
    }
    return QUuid::fromString(QLatin1StringView(text.data(), 36));
}

std::optional<QByteArray> parseBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        if (!isBase64Character(text[i]))
            return std::nullopt;
    }
    auto result = QByteArray::fromBase64Encoding(QByteArray(text.data(), qsizetype(text.size())),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(*result);
}

} // namespace glimpsehold::LibraryCoding
