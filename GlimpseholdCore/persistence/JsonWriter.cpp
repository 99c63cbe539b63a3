#include "persistence/JsonWriter.h"

#include "persistence/LibraryCoding.h"
#include "persistence/LibraryCodingError.h"

#include <charconv>
#include <cstring>

namespace glimpsehold {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

// Bytes of ASCII that go into a string unchanged.
constexpr bool isPlain(char16_t c)
{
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

} // namespace

JsonWriter::JsonWriter(qsizetype expectedSize)
{
    m_buffer.resize(std::max<qsizetype>(expectedSize, 256));
    m_levels.reserve(8);
}

char *JsonWriter::reserve(qsizetype count)
{
    if (m_size + count > m_buffer.size())
        m_buffer.resize(std::max(m_buffer.size() * 2, m_size + count));
    return m_buffer.data() + m_size;
}

void JsonWriter::newLine(std::size_t depth)
{
    const qsizetype width = 1 + 2 * qsizetype(depth);
    char *out = reserve(width);
    *out = '\n';
    std::memset(out + 1, ' ', width - 1);
    commit(out + width);
}

void JsonWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.empty()) {
        Q_ASSERT_X(m_size == 0, "JsonWriter", "a second value at the top level");
        return;
    }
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
    Q_ASSERT_X(level.isEmpty || level.lastKey < name, "JsonWriter", "keys out of code-point order");
    if (!level.isEmpty)
        put(',');
    level.isEmpty = false;
    level.lastKey = name;
    newLine(m_levels.size());
    quoted(name);
    char *out = reserve(2);
    out[0] = ':';
    out[1] = ' ';
    commit(out + 2);
    m_afterKey = true;
}

void JsonWriter::beginContainer(char open, bool isObject)
{
    beforeValue();
    put(open);
    m_levels.push_back(Level{isObject});
}

void JsonWriter::endContainer(char close)
{
    Q_ASSERT_X(!m_levels.empty() && !m_afterKey, "JsonWriter", "unbalanced container");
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
    char *out = reserve(qsizetype(asciiText.size()) * 2 + 2);
    *out++ = '"';
    for (const char c : asciiText) {
        if (c == '/') {
            *out++ = '\\';
        } else {
            Q_ASSERT_X(isPlain(char16_t(c)), "JsonWriter", "text that needs escaping");
        }
        *out++ = c;
    }
    *out++ = '"';
    commit(out);
}

void JsonWriter::string(QStringView text)
{
    beforeValue();
    // At most six bytes per UTF-16 unit (an escaped control character).
    char *out = reserve(text.size() * 6 + 2);
    *out++ = '"';
    const char16_t *unit = text.utf16();
    const char16_t *const end = unit + text.size();
    while (unit < end) {
        const char16_t c = *unit++;
        if (isPlain(c)) {
            *out++ = char(c);
        } else if (c < 0x80) {
            out = escapeUnit(out, c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && unit < end && QChar::isLowSurrogate(*unit)) {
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
    commit(out);
}

void JsonWriter::integer(qint64 number)
{
    beforeValue();
    char *out = reserve(24);
    commit(std::to_chars(out, out + 24, number).ptr);
}

void JsonWriter::boolean(bool value)
{
    beforeValue();
    const std::string_view text = value ? "true" : "false";
    char *out = reserve(qsizetype(text.size()));
    std::memcpy(out, text.data(), text.size());
    commit(out + text.size());
}

void JsonWriter::date(const QDateTime &date)
{
    QByteArray text;
    try {
        text = LibraryCoding::dateText(date);
    } catch (const LibraryCodingError &error) {
        const Level *level = m_levels.empty() || !m_afterKey ? nullptr : &m_levels.back();
        throw LibraryCodingError(level ? QString::fromLatin1(level->lastKey) : QString(), error.problem());
    }
    beforeValue();
    quoted(std::string_view(text.constData(), text.size()));
}

void JsonWriter::uuid(const QUuid &id)
{
    beforeValue();
    const QByteArray text = LibraryCoding::uuidText(id);
    quoted(std::string_view(text.constData(), text.size()));
}

void JsonWriter::bytes(const QByteArray &data)
{
    beforeValue();
    const QByteArray text = data.toBase64();
    char *out = reserve(text.size() * 2 + 2);
    *out++ = '"';
    for (const char c : text) {
        if (c == '/')
            *out++ = '\\';
        *out++ = c;
    }
    *out++ = '"';
    commit(out);
}

QByteArray JsonWriter::take()
{
    Q_ASSERT_X(m_levels.empty() && !m_afterKey, "JsonWriter", "an unfinished text");
    m_buffer.truncate(m_size);
    m_size = 0;
    return std::exchange(m_buffer, QByteArray());
}

} // namespace glimpsehold
