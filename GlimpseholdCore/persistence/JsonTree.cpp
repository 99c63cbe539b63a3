#include "persistence/JsonTree.h"

#include "persistence/LibraryCoding.h"
#include "persistence/LibraryCodingError.h"

#include <cstring>
#include <limits>

namespace glimpsehold {

namespace {

[[noreturn]] void failText(const char *problem)
{
    throw LibraryCodingError(QString(), QString::fromLatin1(problem));
}

[[noreturn]] void failMember(std::string_view member, const char *problem)
{
    throw LibraryCodingError(QString::fromUtf8(member.data(), qsizetype(member.size())),
                             QString::fromLatin1(problem));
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

// The four hex digits after "\u" (already checked by the parser).
char16_t escapedUnit(const char *digits)
{
    return char16_t((hexValue(digits[0]) << 12) | (hexValue(digits[1]) << 8)
                    | (hexValue(digits[2]) << 4) | hexValue(digits[3]));
}

// Decodes the content of a string that holds escapes; the parser has checked it.
QString unescaped(std::string_view raw)
{
    QString result;
    result.reserve(qsizetype(raw.size()));
    const char *p = raw.data();
    const char *const end = p + raw.size();
    while (p < end) {
        const char *run = p;
        while (p < end && *p != '\\')
            ++p;
        if (p > run)
            result += QString::fromUtf8(run, p - run);
        if (p == end)
            break;
        ++p; // the backslash
        switch (*p++) {
        case '"': result += u'"'; break;
        case '\\': result += u'\\'; break;
        case '/': result += u'/'; break;
        case 'b': result += u'\b'; break;
        case 'f': result += u'\f'; break;
        case 'n': result += u'\n'; break;
        case 'r': result += u'\r'; break;
        case 't': result += u'\t'; break;
        default: // 'u'
            result += QChar(escapedUnit(p));
            p += 4;
            break;
        }
    }
    return result;
}

// A JSON number as a whole 64-bit value, from its exact decimal form: "3",
// "3.0" and "3e0" are whole, "3.5" and "1e19" are not.
std::optional<qint64> wholeNumber(std::string_view lexeme)
{
    const char *p = lexeme.data();
    const char *const end = p + lexeme.size();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[24];
    int digitCount = 0;
    int exponent = 0;
    bool inFraction = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        if (digitCount == 0 && *p == '0') { // leading zeros carry no digits
            if (inFraction)
                --exponent;
            continue;
        }
        if (digitCount == int(sizeof digits)) {
            if (*p != '0')
                return std::nullopt; // more significant digits than any int64
            if (!inFraction)
                ++exponent;
            continue;
        }
        digits[digitCount++] = *p;
        if (inFraction)
            --exponent;
    }
    if (p < end) { // the exponent
        ++p;
        const bool negativeExponent = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        long long value = 0;
        for (; p < end; ++p)
            value = std::min<long long>(value * 10 + (*p - '0'), 100000);
        exponent += int(negativeExponent ? -value : value);
    }
    while (digitCount > 0 && digits[digitCount - 1] == '0') {
        --digitCount;
        ++exponent;
    }
    if (digitCount == 0)
        return 0;
    if (exponent < 0 || digitCount + exponent > 19)
        return std::nullopt;
    // Accumulate as a negative number, whose range holds the int64 minimum.
    qint64 value = 0;
    for (int i = 0; i < digitCount + exponent; ++i) {
        const int digit = i < digitCount ? digits[i] - '0' : 0;
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

} // namespace

// A recursive-descent parser that checks the whole grammar, UTF-8 included,
// and records a node per value.
class JsonParser {
public:
    JsonParser(JsonTree &tree)
        : m_tree(tree), m_begin(tree.m_bytes.constData()), m_p(m_begin),
          m_end(m_begin + tree.m_bytes.size())
    {
    }

    void run()
    {
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        skipSpace();
        value(0);
        skipSpace();
        if (m_p != m_end)
            failText("The text goes on after its JSON value.");
    }

private:
    using Node = JsonTree::Node;
    using Type = JsonValue::Type;

    quint32 offset(const char *p) const { return quint32(p - m_begin); }

    quint32 push(Type type, const char *start)
    {
        m_tree.m_nodes.push_back(Node{offset(start), 0, 0, 0, type, false, false});
        return quint32(m_tree.m_nodes.size() - 1);
    }

    void close(quint32 index) { m_tree.m_nodes[index].end = quint32(m_tree.m_nodes.size()); }

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    void expect(const char *word)
    {
        const std::size_t length = std::strlen(word);
        if (std::size_t(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0)
            failText("The text is not valid JSON.");
        m_p += length;
    }

    void value(int depth)
    {
        if (m_p == m_end)
            failText("The text ends before its JSON value does.");
        switch (*m_p) {
        case '{': return object(depth + 1);
        case '[': return array(depth + 1);
        case '"': return string();
        case 't': close(push(Type::boolean, m_p)); m_tree.m_nodes.back().boolean = true; return expect("true");
        case 'f': close(push(Type::boolean, m_p)); return expect("false");
        case 'n': close(push(Type::null, m_p)); return expect("null");
        default: return number();
        }
    }

    void object(int depth)
    {
        if (depth > JsonTree::maxDepth)
            failText("The JSON text is nested too deeply.");
        const quint32 index = push(Type::object, m_p++);
        skipSpace();
        quint32 count = 0;
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
        } else {
            for (;;) {
                if (m_p == m_end || *m_p != '"')
                    failText("An object member has no name.");
                string();
                skipSpace();
                if (m_p == m_end || *m_p++ != ':')
                    failText("An object member has no value.");
                skipSpace();
                value(depth);
                ++count;
                skipSpace();
                if (m_p == m_end)
                    failText("The text ends inside an object.");
                if (*m_p == '}') {
                    ++m_p;
                    break;
                }
                if (*m_p++ != ',')
                    failText("Object members are not separated by commas.");
                skipSpace();
            }
        }
        m_tree.m_nodes[index].count = count;
        close(index);
    }

    void array(int depth)
    {
        if (depth > JsonTree::maxDepth)
            failText("The JSON text is nested too deeply.");
        const quint32 index = push(Type::array, m_p++);
        skipSpace();
        quint32 count = 0;
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
        } else {
            for (;;) {
                value(depth);
                ++count;
                skipSpace();
                if (m_p == m_end)
                    failText("The text ends inside an array.");
                if (*m_p == ']') {
                    ++m_p;
                    break;
                }
                if (*m_p++ != ',')
                    failText("Array elements are not separated by commas.");
                skipSpace();
            }
        }
        m_tree.m_nodes[index].count = count;
        close(index);
    }

    void string()
    {
        const quint32 index = push(Type::string, ++m_p);
        bool isEscaped = false;
        for (;;) {
            // Plain ASCII first: by far the most common bytes.
            while (m_p < m_end && static_cast<unsigned char>(*m_p) >= 0x20
                   && static_cast<unsigned char>(*m_p) < 0x80 && *m_p != '"' && *m_p != '\\')
                ++m_p;
            if (m_p == m_end)
                failText("The text ends inside a string.");
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"')
                break;
            if (c == '\\') {
                isEscaped = true;
                escape();
            } else if (c < 0x20) {
                failText("A string holds a control character.");
            } else {
                multiByteCharacter();
            }
        }
        Node &node = m_tree.m_nodes[index];
        node.length = offset(m_p) - node.start;
        node.isEscaped = isEscaped;
        ++m_p; // the closing quote
        close(index);
    }

    void escape()
    {
        ++m_p;
        if (m_p == m_end)
            failText("The text ends inside a string.");
        switch (*m_p++) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
            return;
        case 'u':
            if (m_end - m_p < 4 || hexValue(m_p[0]) < 0 || hexValue(m_p[1]) < 0
                || hexValue(m_p[2]) < 0 || hexValue(m_p[3]) < 0)
                failText("A string holds a malformed \\u escape.");
            m_p += 4;
            return;
        default:
            failText("A string holds an unknown escape.");
        }
    }

    // One UTF-8 sequence of two to four bytes: no overlong forms, no
    // surrogates, nothing beyond U+10FFFF.
    void multiByteCharacter()
    {
        const auto *p = reinterpret_cast<const unsigned char *>(m_p);
        const auto available = m_end - m_p;
        const unsigned char lead = p[0];
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            failText("The text is not valid UTF-8.");
        }
        if (available < length || p[1] < low || p[1] > high)
            failText("The text is not valid UTF-8.");
        for (int i = 2; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                failText("The text is not valid UTF-8.");
        }
        m_p += length;
    }

    bool digit() const { return m_p < m_end && *m_p >= '0' && *m_p <= '9'; }

    void digits()
    {
        if (!digit())
            failText("The text is not valid JSON.");
        while (digit())
            ++m_p;
    }

    void number()
    {
        const quint32 index = push(Type::number, m_p);
        if (*m_p == '-')
            ++m_p;
        if (m_p < m_end && *m_p == '0')
            ++m_p;
        else
            digits();
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            digits();
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            digits();
        }
        Node &node = m_tree.m_nodes[index];
        node.length = offset(m_p) - node.start;
        close(index);
    }

    JsonTree &m_tree;
    const char *m_begin;
    const char *m_p;
    const char *m_end;
};

JsonTree JsonTree::parse(QByteArray bytes)
{
    if (bytes.size() >= qsizetype(std::numeric_limits<quint32>::max()))
        failText("The text is too large.");
    JsonTree tree;
    tree.m_bytes = std::move(bytes);
    // About one node per 24 bytes in pretty-printed library files.
    tree.m_nodes.reserve(std::size_t(tree.m_bytes.size() / 24 + 4));
    JsonParser(tree).run();
    return tree;
}

JsonValue::Type JsonValue::type() const
{
    return m_tree->m_nodes[m_index].type;
}

std::string_view JsonValue::text(std::string_view member, QByteArray &scratch) const
{
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    if (node.type != Type::string)
        failMember(member, "is not a string.");
    if (!node.isEscaped)
        return m_tree->raw(node);
    scratch = unescaped(m_tree->raw(node)).toUtf8();
    return {scratch.constData(), std::size_t(scratch.size())};
}

template <>
QString JsonValue::to<QString>(std::string_view member) const
{
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    if (node.type != Type::string)
        failMember(member, "is not a string.");
    const std::string_view raw = m_tree->raw(node);
    return node.isEscaped ? unescaped(raw) : QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

template <>
qint64 JsonValue::to<qint64>(std::string_view member) const
{
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    if (node.type != Type::number)
        failMember(member, "is not a number.");
    const std::optional<qint64> value = wholeNumber(m_tree->raw(node));
    if (!value)
        failMember(member, "is not a whole number of 64 bits.");
    return *value;
}

template <>
bool JsonValue::to<bool>(std::string_view member) const
{
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    if (node.type != Type::boolean)
        failMember(member, "is not true or false.");
    return node.boolean;
}

template <>
QDateTime JsonValue::to<QDateTime>(std::string_view member) const
{
    QByteArray scratch;
    const std::optional<QDateTime> date = LibraryCoding::parseDate(text(member, scratch));
    if (!date)
        failMember(member, "is not an internet date-time in whole seconds.");
    return *date;
}

template <>
QUuid JsonValue::to<QUuid>(std::string_view member) const
{
    QByteArray scratch;
    const std::optional<QUuid> id = LibraryCoding::parseUuid(text(member, scratch));
    if (!id)
        failMember(member, "is not a UUID.");
    return *id;
}

template <>
QByteArray JsonValue::to<QByteArray>(std::string_view member) const
{
    QByteArray scratch;
    std::optional<QByteArray> data = LibraryCoding::parseBase64(text(member, scratch));
    if (!data)
        failMember(member, "is not valid Base64.");
    return std::move(*data);
}

template <>
JsonObject JsonValue::to<JsonObject>(std::string_view member) const
{
    if (type() != Type::object)
        failMember(member, "is not an object.");
    return JsonObject(m_tree, m_index);
}

template <>
JsonArray JsonValue::to<JsonArray>(std::string_view member) const
{
    if (type() != Type::array)
        failMember(member, "is not an array.");
    return JsonArray(m_tree, m_index);
}

std::optional<JsonValue> JsonObject::find(std::string_view key) const
{
    const auto &nodes = m_tree->m_nodes;
    const quint32 end = nodes[m_index].end;
    std::optional<quint32> found;
    for (quint32 name = m_index + 1; name < end; name = nodes[name + 1].end) {
        const JsonTree::Node &node = nodes[name];
        const bool matches = node.isEscaped
            ? unescaped(m_tree->raw(node)) == QString::fromUtf8(key.data(), qsizetype(key.size()))
            : m_tree->raw(node) == key;
        if (matches)
            found = name + 1;
    }
    if (!found || nodes[*found].type == JsonValue::Type::null)
        return std::nullopt;
    return JsonValue(m_tree, *found);
}

JsonValue JsonObject::requiredValue(std::string_view key) const
{
    const std::optional<JsonValue> value = find(key);
    if (!value)
        failMember(key, "is missing.");
    return *value;
}

JsonArray::Iterator &JsonArray::Iterator::operator++()
{
    m_index = m_tree->m_nodes[m_index].end;
    return *this;
}

qsizetype JsonArray::size() const
{
    return m_tree->m_nodes[m_index].count;
}

JsonArray::Iterator JsonArray::begin() const
{
    return Iterator(m_tree, m_index + 1);
}

JsonArray::Iterator JsonArray::end() const
{
    return Iterator(m_tree, m_tree->m_nodes[m_index].end);
}

} // namespace glimpsehold
