/*
 * Writes indented JSON straight into one byte buffer through a moving cursor. A value first passes
 * through beforeValue(), which uses the stack of open containers to place the comma, line break
 * and indentation; inside an object, key() has done that already and only leaves a flag for the
 * value. The methods then reserve room for their longest possible output, fill it through a plain
 * pointer and move the cursor past what they used. Calls must be balanced, with keys in ascending
 * order, and take() ends the text; only assertions check this, so a build without them writes
 * whatever order it is given.
 */
#include "persistence/JsonWriter.h"

#include "persistence/LibraryCoding.h"
#include "persistence/LibraryCodingError.h"

#include <charconv>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace glimpsehold {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";
constexpr char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// ASCII that goes into a string unchanged.
constexpr bool isPlain(char16_t c)
{
    // The slash is not plain because this writer puts it out as "\/". The vector tests in
    // copyPlainRun must stop at the same characters as this one.
    return c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\' && c != u'/';
}

char *escapeUnit(char *out, char16_t c)
{
    *out++ = '\\';
    switch (c) {
    case u'"': *out++ = '"'; return out;
    case u'\\': *out++ = '\\'; return out;
    case u'/': *out++ = '/'; return out;
    case u'\b': *out++ = 'b'; return out;
    case u'\f': *out++ = 'f'; return out;
    case u'\n': *out++ = 'n'; return out;
    case u'\r': *out++ = 'r'; return out;
    case u'\t': *out++ = 't'; return out;
    default:
        *out++ = 'u';
        *out++ = hexDigits[(c >> 12) & 0xF];
        *out++ = hexDigits[(c >> 8) & 0xF];
        *out++ = hexDigits[(c >> 4) & 0xF];
        *out++ = hexDigits[c & 0xF];
        return out;
    }
}

// Copies the leading plain ASCII of [unit, end) to `out`, eight units at a
// time; returns how many units it copied.
qsizetype copyPlainRun(const char16_t *unit, const char16_t *end, char *out)
{
    qsizetype copied = 0;
#ifdef __SSE2__
    const __m128i below = _mm_set1_epi16(0x20);
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i backslash = _mm_set1_epi16('\\');
    const __m128i slash = _mm_set1_epi16('/');
    const __m128i asciiLimit = _mm_set1_epi16(0x7F);
    while (end - unit - copied >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(unit + copied));
        // Units above 0x7F, as unsigned: saturating subtraction leaves them non-zero.
        const __m128i beyondAscii = _mm_subs_epu16(units, asciiLimit);
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmplt_epi16(units, below), _mm_cmpeq_epi16(units, quote)),
            _mm_or_si128(_mm_cmpeq_epi16(units, backslash), _mm_cmpeq_epi16(units, slash)));
        // The inner comparison marks the units within ASCII and the outer one inverts it, which
        // leaves the bits set for units above 0x7F.
        const __m128i stop = _mm_or_si128(special, _mm_cmpeq_epi16(_mm_cmpeq_epi16(beyondAscii, _mm_setzero_si128()),
                                                                   _mm_setzero_si128()));
        // One special unit gives up the whole block; the loop below still copies the plain units
        // in front of it.
        if (_mm_movemask_epi8(stop) != 0)
            break;
        // Narrows eight units to eight bytes. Nothing is lost, since the tests above let only
        // ASCII through.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + copied), _mm_packus_epi16(units, units));
        copied += 8;
    }
#endif
    while (unit + copied < end && isPlain(unit[copied])) {
        out[copied] = char(unit[copied]);
        ++copied;
    }
    return copied;
}

} // namespace

JsonWriter::JsonWriter(qsizetype expectedSize, QByteArray reusedBuffer) : m_buffer(std::move(reusedBuffer))
{
    // Takes up the full capacity of a reused buffer, whose old content is simply overwritten. The
    // array's size is room and not text: until take(), the cursor alone tells how much has been
    // written.
    m_buffer.resize(std::max({expectedSize, m_buffer.capacity(), qsizetype(256)}));
    m_cursor = m_buffer.data();
    m_limit = m_cursor + m_buffer.size();
    m_levels.reserve(8);
}

void JsonWriter::grow(qsizetype count)
{
    // Resizing may move the bytes, so the cursor is kept as an offset and both pointers are set
    // anew. Pointers into the buffer obtained earlier are invalid afterwards. With 250 of 256
    // bytes used and 1000 wanted, doubling is not enough and the size becomes 1250.
    const qsizetype used = m_cursor - m_buffer.data();
    m_buffer.resize(std::max(m_buffer.size() * 2, used + count));
    m_cursor = m_buffer.data() + used;
    m_limit = m_buffer.data() + m_buffer.size();
}

void JsonWriter::newLine(std::size_t depth)
{
    static constexpr char indentation[] = "\n                                                                ";
    // A line break and two spaces per level: depth 3 takes 7 bytes. Usual depths are copied from
    // the constant in one go; deeper ones are filled in.
    const qsizetype width = 1 + 2 * qsizetype(depth);
    char *out = ensure(width);
    if (width <= qsizetype(sizeof indentation - 1)) {
        std::memcpy(out, indentation, std::size_t(width));
    } else {
        *out = '\n';
        std::memset(out + 1, ' ', std::size_t(width - 1));
    }
    m_cursor += width;
}

void JsonWriter::beforeValue()
{
    // key() has already written the comma, the line break and the name, so the value follows on
    // the same line.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.empty()) {
        Q_ASSERT_X(m_cursor == m_buffer.data(), "JsonWriter", "a second value at the top level");
        return;
    }
    // An array element: all but the first put a comma behind the one before. The array [1,2] comes
    // out with each number on its own line, two spaces in.
    Level &level = m_levels.back();
    Q_ASSERT_X(!level.isObject, "JsonWriter", "an object member without a key");
    if (!level.isEmpty)
        put(',');
    level.isEmpty = false;
    newLine(m_levels.size());
}

void JsonWriter::key(std::string_view name)
{
    Q_ASSERT_X(!m_levels.empty() && m_levels.back().isObject && !m_afterKey, "JsonWriter",
               "a key outside an object");
    Level &level = m_levels.back();
    // Strictly ascending, so a repeated key trips this too.
    Q_ASSERT_X(level.isEmpty || level.lastKey < name, "JsonWriter", "keys out of code-point order");
    if (!level.isEmpty)
        put(',');
    level.isEmpty = false;
    level.lastKey = name;
    newLine(m_levels.size());
    quoted(name);
    char *out = ensure(2);
    out[0] = ':';
    out[1] = ' ';
    m_cursor += 2;
    m_afterKey = true;
}

void JsonWriter::beginContainer(char open, bool isObject)
{
    beforeValue();
    put(open);
    // Pushed only now, because beforeValue() must still see the container around this one.
    m_levels.push_back(Level{isObject});
}

void JsonWriter::endContainer(char close)
{
    Q_ASSERT_X(!m_levels.empty() && !m_afterKey, "JsonWriter", "unbalanced container");
    // Read before the level is popped. An empty container closes on the same line, as "{}";
    // otherwise the shorter stack puts the closing bracket at the depth of the line that opened
    // it.
    const bool wasEmpty = m_levels.back().isEmpty;
    m_levels.pop_back();
    if (!wasEmpty)
        newLine(m_levels.size());
    put(close);
}

void JsonWriter::beginObject() { beginContainer('{', true); }
void JsonWriter::endObject() { endContainer('}'); }
void JsonWriter::beginArray() { beginContainer('[', false); }
void JsonWriter::endArray() { endContainer(']'); }

void JsonWriter::quoted(std::string_view asciiText)
{
    // Room for two quotes and for text made up of slashes, each taking two bytes. No other
    // character is escaped here, so the caller must pass printable ASCII without quotes or
    // backslashes.
    char *out = ensure(qsizetype(asciiText.size()) * 2 + 2);
    *out++ = '"';
    for (const char c : asciiText) {
        if (c == '/')
            *out++ = '\\';
        else
            Q_ASSERT_X(isPlain(char16_t(c)), "JsonWriter", "text that needs escaping");
        *out++ = c;
    }
    *out++ = '"';
    m_cursor = out;
}

void JsonWriter::string(QStringView text)
{
    // Has to come before the room is reserved: it writes to the buffer itself and may move it,
    // which would leave `out` dangling.
    beforeValue();
    // At most six bytes per UTF-16 unit (an escaped control character).
    char *out = ensure(text.size() * 6 + 2);
    *out++ = '"';
    const char16_t *unit = text.utf16();
    const char16_t *const end = unit + text.size();
    while (unit < end) {
        const qsizetype plain = copyPlainRun(unit, end, out);
        unit += plain;
        out += plain;
        if (unit == end)
            break;
        // The run stopped here, so this unit needs an escape or several bytes. Below 0x80 it is a
        // control character, quote, backslash or slash; U+00E9 becomes C3 A9.
        const char16_t c = *unit++;
        if (c < 0x80) {
            out = escapeUnit(out, c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && unit < end && QChar::isLowSurrogate(*unit)) {
            // Takes the second half of the pair as well, so D83D DE00 is written as the four bytes
            // of U+1F600 and not as two escapes.
            const char32_t point = QChar::surrogateToUcs4(c, *unit++);
            *out++ = char(0xF0 | (point >> 18));
            *out++ = char(0x80 | ((point >> 12) & 0x3F));
            *out++ = char(0x80 | ((point >> 6) & 0x3F));
            *out++ = char(0x80 | (point & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate has no UTF-8 form; the escape keeps it intact.
            out = escapeUnit(out, c);
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    *out++ = '"';
    m_cursor = out;
}

void JsonWriter::integer(qint64 number)
{
    beforeValue();
    // The longest value, the int64 minimum, takes 20 characters, so the conversion cannot run out
    // of room.
    char *out = ensure(24);
    m_cursor = std::to_chars(out, out + 24, number).ptr;
}

void JsonWriter::boolean(bool value)
{
    beforeValue();
    const std::string_view text = value ? "true" : "false";
    char *out = ensure(qsizetype(text.size()));
    std::memcpy(out, text.data(), text.size());
    m_cursor = out + text.size();
}

void JsonWriter::date(const QDateTime &date)
{
    char text[LibraryCoding::dateTextLength];
    // Formatted before anything is written, so the flag set by key() still stands and the error
    // can name the member. A date in an array or at the top level has no name to give.
    if (!LibraryCoding::formatDate(date, text)) {
        const bool hasKey = !m_levels.empty() && m_afterKey;
        throw LibraryCodingError(hasKey ? QString::fromLatin1(m_levels.back().lastKey) : QString(),
                                 u"is not a date between the years 1 and 9999."_qs);
    }
    beforeValue();
    quoted(std::string_view(text, sizeof text));
}

void JsonWriter::uuid(const QUuid &id)
{
    beforeValue();
    char *out = ensure(LibraryCoding::uuidTextLength + 2);
    // Formatted in place between the two quotes, without a temporary string.
    out[0] = '"';
    LibraryCoding::formatUuid(id, out + 1);
    out[LibraryCoding::uuidTextLength + 1] = '"';
    m_cursor = out + LibraryCoding::uuidTextLength + 2;
}

void JsonWriter::bytes(const QByteArray &data)
{
    beforeValue();
    // Four digits per three bytes, each possibly an escaped "/".
    char *out = ensure((data.size() + 2) / 3 * 8 + 2);
    *out++ = '"';
    // Masks to six bits, so the callers can shift the group without clearing its higher bits.
    const auto digit = [&out](unsigned value) {
        const char c = base64Digits[value & 0x3F];
        if (c == '/')
            *out++ = '\\';
        *out++ = c;
    };
    const auto *in = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype whole = data.size() / 3 * 3;
    for (qsizetype i = 0; i < whole; i += 3) {
        const unsigned group = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | in[i + 2];
        digit(group >> 18);
        digit(group >> 12);
        digit(group >> 6);
        digit(group);
    }
    if (const qsizetype rest = data.size() - whole; rest > 0) {
        // One or two bytes remain, and the missing ones count as zero. A single byte FF gives the
        // digits 63 and 48, "/" and "w", then two padding signs: "\/w==" in the text. Two bytes
        // give three digits and one sign.
        const unsigned group = (unsigned(in[whole]) << 16) | (rest == 2 ? unsigned(in[whole + 1]) << 8 : 0);
        digit(group >> 18);
        digit(group >> 12);
        if (rest == 2)
            digit(group >> 6);
        else
            *out++ = '=';
        *out++ = '=';
    }
    *out++ = '"';
    m_cursor = out;
}

QByteArray JsonWriter::take()
{
    Q_ASSERT_X(m_levels.empty() && !m_afterKey, "JsonWriter", "an unfinished text");
    // Cuts off the reserved room that was never written. The writer gives its buffer away and
    // drops its pointers, so it is finished after this call.
    m_buffer.truncate(m_cursor - m_buffer.data());
    m_cursor = m_limit = nullptr;
    return std::exchange(m_buffer, QByteArray());
}

} // namespace glimpsehold
