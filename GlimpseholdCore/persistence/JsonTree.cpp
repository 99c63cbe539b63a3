/*
 * Turns a JSON text into a flat list of nodes in document order, then decodes single values from
 * it when a reader asks. The parser checks the grammar and the UTF-8 in one pass and records where
 * each value lies in the bytes; the typed readers slice those bytes again and rely on the checks
 * already made. A container's node stands before the nodes of its contents, and its end index lets
 * a walk step over the whole subtree. An object member takes two neighbouring entries, the name
 * and then the value. Problems in the text or in a value's kind leave as LibraryCodingError.
 */
#include "persistence/JsonTree.h"

#include "persistence/LibraryCoding.h"
#include "persistence/LibraryCodingError.h"

#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace glimpsehold {

namespace {

using LibraryCoding::hexValue;

// For faults of the text as a whole: the member name stays empty, since the parser knows no member
// to blame.
[[noreturn]] void failText(const char *problem)
{
    throw LibraryCodingError(QString(), QString::fromLatin1(problem));
}

[[noreturn]] void failMember(std::string_view member, const char *problem)
{
    throw LibraryCodingError(QString::fromUtf8(member.data(), qsizetype(member.size())),
                             QString::fromLatin1(problem));
}

// The four hex digits after "\u" (already checked by the parser).
char16_t escapedUnit(const char *digits)
{
    // The first digit is the most significant: "00e9" gives 0x00E9. Half of a surrogate pair is
    // returned as it is, and the two halves meet again in the output string.
    return char16_t((hexValue(digits[0]) << 12) | (hexValue(digits[1]) << 8)
                    | (hexValue(digits[2]) << 4) | hexValue(digits[3]));
}

// The character an escape stands for: everything but "\u" and its digits.
char16_t simpleEscape(char c)
{
    switch (c) {
    case 'b': return u'\b';
    case 'f': return u'\f';
    case 'n': return u'\n';
    case 'r': return u'\r';
    case 't': return u'\t';
    default: return char16_t(c); // '"', '\\' and '/'
    }
}

// Decodes the content of a string that holds escapes, which the parser has
// checked, UTF-8 included: never more UTF-16 units than bytes.
QString unescaped(std::string_view raw)
{
    QString result(qsizetype(raw.size()), Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(result.data());
    auto *const begin = out;
    const auto *p = reinterpret_cast<const unsigned char *>(raw.data());
    const auto *const end = p + raw.size();
    while (p < end) {
        // The bytes after `p` are read without a bounds check: the parser has refused sequences
        // and escapes that are cut short.
        const unsigned char c = *p;
        if (c == '\\') {
            if (p[1] == 'u') {
                *out++ = escapedUnit(reinterpret_cast<const char *>(p + 2));
                p += 6;
            } else {
                *out++ = simpleEscape(char(p[1]));
                p += 2;
            }
        } else if (c < 0x80) {
            *out++ = c;
            ++p;
        } else if (c < 0xE0) {
            *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c < 0xF0) {
            *out++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            // Beyond U+FFFF a character takes two units: F0 9F 98 80 gives U+1F600, stored as D83D
            // DE00.
            const char32_t point = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *out++ = QChar::highSurrogate(point);
            *out++ = QChar::lowSurrogate(point);
            p += 4;
        }
    }
    result.truncate(out - begin);
    return result;
}

// The bytes of a string that holds escapes, for the ASCII forms (dates, UUIDs,
// Base64). An escape beyond ASCII becomes a byte no such form accepts.
QByteArray unescapedAscii(std::string_view raw)
{
    QByteArray result(qsizetype(raw.size()), Qt::Uninitialized);
    char *out = result.data();
    for (const char *p = raw.data(), *end = p + raw.size(); p < end;) {
        // Bytes beyond ASCII that stand in the text unescaped are copied unchanged, and it is left
        // to the form's own parser to judge them. Base64 often comes this way, because JsonWriter
        // writes its "/" as "\/".
        if (*p != '\\') {
            *out++ = *p++;
        } else if (p[1] == 'u') {
            const char16_t unit = escapedUnit(p + 2);
            *out++ = unit < 0x80 ? char(unit) : '\xff';
            p += 6;
        } else {
            *out++ = char(simpleEscape(p[1]));
            p += 2;
        }
    }
    result.truncate(out - result.data());
    return result;
}

// A JSON number as a whole 64-bit value, from its exact decimal form: "3",
// "3.0" and "3e0" are whole, "3.5" and "1e19" are not.
std::optional<qint64> wholeNumber(std::string_view lexeme)
{
    // Collects the significant digits and a power of ten, without going through a double, which
    // would round large values. "3.50e1" gives the digits 350 with exponent -2, the "e1" raises
    // that to -1, and dropping the trailing zero leaves 35 with exponent 0. The parser has checked
    // the form, so there is at least one digit.
    const char *p = lexeme.data();
    const char *const end = p + lexeme.size();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // Longer than the 19 digits of the largest int64, because trailing zeros are stored too and
    // are only dropped later.
    char digits[24];
    int digitCount = 0;
    int exponent = 0;
    bool inFraction = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        // Zeros in front of the first significant digit are not stored, but after the point they
        // still shift the value: "0.05e2" stores 5 with exponent -2, and the "e2" brings it back
        // to 5.
        if (digitCount == 0 && *p == '0') { // leading zeros carry no digits
            if (inFraction)
                --exponent;
            continue;
        }
        // With the buffer full, only zeros can still follow. Before the point each multiplies by
        // ten; after it they change nothing.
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
        // The cap keeps a long exponent from overflowing: "1e99999999999" stops at 100000, which
        // the check on the digit count below refuses.
        long long value = 0;
        for (; p < end; ++p)
            value = std::min<long long>(value * 10 + (*p - '0'), 100000);
        exponent += int(negativeExponent ? -value : value);
    }
    // Moving trailing zeros into the exponent makes equal values look equal: "3.0" arrives as 30
    // with exponent -1 and becomes 3 with exponent 0. Without it, the test for a negative exponent
    // would refuse "3.0".
    while (digitCount > 0 && digits[digitCount - 1] == '0') {
        --digitCount;
        ++exponent;
    }
    // Only zeros were read, so the value is 0 whatever the sign or exponent: "-0", "0.00" and
    // "0e999" all end here.
    if (digitCount == 0)
        return 0;
    // The last stored digit is not zero now, so a negative exponent means a real fraction. The
    // largest int64 has 19 digits; the loop below settles the 19-digit values that are still too
    // large.
    if (exponent < 0 || digitCount + exponent > 19)
        return std::nullopt;
    // Accumulate as a negative number, whose range holds the int64 minimum.
    qint64 value = 0;
    for (int i = 0; i < digitCount + exponent; ++i) {
        const int digit = i < digitCount ? digits[i] - '0' : 0;
        // Tests before multiplying, since signed overflow is undefined. At -922337203685477580 a
        // next digit of 8 just reaches the minimum and passes; for a 9 the limit becomes
        // -922337203685477579 and the value is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    // 9223372036854775808 fits only with a minus sign: the minimum has no positive counterpart,
    // and negating it would overflow.
    if (!negative) {
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

// The first byte at or after `p` that is not plain ASCII inside a string
// (a quote, a backslash, a control character or a byte beyond ASCII),
// sixteen bytes at a time; the caller looks at the rest one by one.
const char *skipPlainAscii(const char *p, const char *end)
{
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    // Loads only whole blocks, so nothing past `end` is read. Fewer than sixteen bytes are left to
    // the caller, as is the entire string in a build without SSE2.
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // As signed bytes, those beyond ASCII are negative: below the space too.
        const __m128i stop = _mm_or_si128(_mm_cmplt_epi8(bytes, space),
                                          _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
        // Bit i of the mask stands for byte i, so the count of trailing zero bits is the distance
        // to the first byte that stops the run.
        const int mask = _mm_movemask_epi8(stop);
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    Q_UNUSED(end);
    return p;
}

} // namespace

// A recursive-descent parser that checks the whole grammar, UTF-8 included,
// and records a node per value.
class JsonParser {
public:
    // Keeps raw pointers into the tree's bytes, so those must not change while the parser runs.
    JsonParser(JsonTree &tree)
        : m_tree(tree), m_begin(tree.m_bytes.constData()), m_p(m_begin),
          m_end(m_begin + tree.m_bytes.size())
    {
    }

    // The value's node is the first one pushed, which is why JsonTree::root() can take index 0.
    // Offsets count from the start of the bytes, a skipped byte-order mark included.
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

    // Fits 32 bits because JsonTree::parse refuses longer texts first.
    quint32 offset(const char *p) const { return quint32(p - m_begin); }

    // Returns an index and not a reference: nodes pushed later may make the vector move its
    // storage.
    quint32 push(Type type, const char *start)
    {
        m_tree.m_nodes.push_back(Node{offset(start), 0, 0, 0, type, false, false});
        return quint32(m_tree.m_nodes.size() - 1);
    }

    // What was pushed since `index` is its subtree, so the current size is the index just past it.
    // A value without children gets its own index plus one.
    void close(quint32 index) { m_tree.m_nodes[index].end = quint32(m_tree.m_nodes.size()); }

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // Compares the word only and not what follows: "truex" passes here and fails at the caller,
    // which wants a comma, a closing bracket or the end of the text.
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
        case '{': return container(depth + 1, Type::object);
        case '[': return container(depth + 1, Type::array);
        case '"': return string();
        // The node is recorded before the word is checked; that does no harm, because a wrong word
        // throws and the unfinished tree is dropped. The flag must be set while this node is still
        // the last one.
        case 't': close(push(Type::boolean, m_p)); m_tree.m_nodes.back().boolean = true; return expect("true");
        case 'f': close(push(Type::boolean, m_p)); return expect("false");
        case 'n': close(push(Type::null, m_p)); return expect("null");
        // Takes whatever starts no other value: a stray character or a missing value, as in
        // "[1,]", fails in digits().
        default: return number();
        }
    }

    // An object or an array: its elements (name, colon and value for an
    // object), separated by commas, up to the closing bracket.
    void container(int depth, Type type)
    {
        // Containers are parsed by recursion, so this limit bounds the call stack. The outermost
        // container has depth 1: 256 levels pass and the next one throws.
        if (depth > JsonTree::maxDepth)
            failText("The JSON text is nested too deeply.");
        const bool isObject = type == Type::object;
        const char closing = isObject ? '}' : ']';
        const quint32 index = push(type, m_p++);
        skipSpace();
        quint32 count = 0;
        // The empty container is settled before the loop, so inside it an element must follow
        // every comma. That is what refuses "[1,]" and a comma before a closing brace.
        if (m_p < m_end && *m_p == closing) {
            ++m_p;
        } else {
            for (;;) {
                if (isObject)
                    memberName();
                value(depth);
                ++count;
                skipSpace();
                if (m_p == m_end)
                    failText("The text ends inside an object or array.");
                if (*m_p == closing) {
                    ++m_p;
                    break;
                }
                if (*m_p++ != ',')
                    failText("Elements are not separated by commas.");
                skipSpace();
            }
        }
        // Looked up by index again, since the children's nodes may have moved the vector.
        m_tree.m_nodes[index].count = count;
        close(index);
    }

    // The name is pushed as an ordinary string node. It has no children, so the member's value
    // always lands at the next index; JsonObject::find depends on that.
    void memberName()
    {
        if (m_p == m_end || *m_p != '"')
            failText("An object member has no name.");
        string();
        skipSpace();
        if (m_p == m_end || *m_p++ != ':')
            failText("An object member has no value.");
        skipSpace();
    }

    void string()
    {
        // The node starts after the opening quote, and its length, set below, leaves out the
        // closing one, so raw() yields the bare content.
        const quint32 index = push(Type::string, ++m_p);
        bool isEscaped = false;
        for (;;) {
            // Plain ASCII first: by far the most common bytes.
            m_p = skipPlainAscii(m_p, m_end);
            // Finishes the run one byte at a time: the tail too short for a block, or everything
            // when there is no SSE2. It stops at a byte that needs a decision.
            while (m_p < m_end && static_cast<unsigned char>(*m_p) >= 0x20
                   && static_cast<unsigned char>(*m_p) < 0x80 && *m_p != '"' && *m_p != '\\')
                ++m_p;
            if (m_p == m_end)
                failText("The text ends inside a string.");
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"')
                break;
            if (c == '\\') {
                // Tells the readers to decode this string; without the flag they use its bytes as
                // they stand.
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
        // C0 and C1 are left out because they could only begin overlong forms of ASCII. A
        // continuation byte without a lead, 80 to BF, falls through to the error as well.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // The narrowed second byte does the rest: E0 80 would begin an overlong form, ED A0 80
            // would be the surrogate U+D800, and F4 90 would begin a value beyond U+10FFFF.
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
        // The length is compared first, so a sequence cut off by the end of the text is refused
        // before its missing bytes are read.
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

    // Checks the form only; whether the value is whole and fits is decided when it is read as
    // qint64.
    void number()
    {
        const quint32 index = push(Type::number, m_p);
        if (*m_p == '-')
            ++m_p;
        // After a leading zero no further digit is taken, so "012" ends as the number 0 and the
        // "1" fails at the caller.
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
    // Nodes keep 32-bit offsets. Each node takes at least one byte of text, so this limit also
    // makes the node indexes fit.
    if (bytes.size() >= qsizetype(std::numeric_limits<quint32>::max()))
        failText("The text is too large.");
    JsonTree tree;
    tree.m_bytes = std::move(bytes);
    // A library file takes one node per 12 to 30 bytes. Growing would copy
    // every node into fresh memory, where pages never touched cost nothing.
    tree.m_nodes.reserve(std::size_t(tree.m_bytes.size() / 8 + 4));
    JsonParser(tree).run();
    // Nodes hold offsets and not pointers, so the tree can be moved. A JsonValue does hold the
    // tree's address: take root() only once the tree is in its final place.
    return tree;
}

JsonValue::Type JsonValue::type() const
{
    return m_tree->m_nodes[m_index].type;
}

void JsonValue::requireString(std::string_view member) const
{
    if (type() != Type::string)
        failMember(member, "is not a string.");
}

// The returned view points into the tree's bytes or into `scratch`, so the caller must keep
// `scratch` alive and unchanged while it uses the view.
std::string_view JsonValue::text(std::string_view member, QByteArray &scratch) const
{
    requireString(member);
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    if (!node.isEscaped)
        return m_tree->raw(node);
    scratch = unescapedAscii(m_tree->raw(node));
    return {scratch.constData(), std::size_t(scratch.size())};
}

template <>
QString JsonValue::to<QString>(std::string_view member) const
{
    requireString(member);
    const JsonTree::Node &node = m_tree->m_nodes[m_index];
    const std::string_view raw = m_tree->raw(node);
    // QString::fromUtf8 drops a leading byte-order mark; in a name or a note it is text.
    const bool leadsWithMark = raw.starts_with("\xEF\xBB\xBF");
    return node.isEscaped || leadsWithMark ? unescaped(raw) : QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

// Looks the string up by its raw bytes, before any decoding, and the copies handed out share one
// buffer. The keys are views into the tree's own bytes and cost no copy. The same text written
// with different escapes gets an entry of its own, which costs memory but still reads correctly.
template <>
RepeatedString JsonValue::to<RepeatedString>(std::string_view member) const
{
    requireString(member);
    const std::string_view raw = m_tree->raw(m_tree->m_nodes[m_index]);
    const QByteArrayView key(raw.data(), qsizetype(raw.size()));
    if (const auto found = m_tree->m_repeated.constFind(key); found != m_tree->m_repeated.cend())
        return {*found};
    return {m_tree->m_repeated.insert(key, to<QString>(member)).value()};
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

// `parse` gets the text without its escapes and returns an empty optional for a bad form, which
// becomes an error naming the member. `scratch` is declared here so that it outlives the view
// passed to `parse`.
template <typename T, typename Parse>
T JsonValue::parsedText(std::string_view member, Parse parse, const char *problem) const
{
    QByteArray scratch;
    std::optional<T> value = parse(text(member, scratch));
    if (!value)
        failMember(member, problem);
    return std::move(*value);
}

template <>
QDateTime JsonValue::to<QDateTime>(std::string_view member) const
{
    return parsedText<QDateTime>(member, LibraryCoding::parseDate, "is not an internet date-time in whole seconds.");
}

template <>
QUuid JsonValue::to<QUuid>(std::string_view member) const
{
    return parsedText<QUuid>(member, LibraryCoding::parseUuid, "is not a UUID.");
}

template <>
QByteArray JsonValue::to<QByteArray>(std::string_view member) const
{
    return parsedText<QByteArray>(member, LibraryCoding::parseBase64, "is not valid Base64.");
}

// Copies nothing: the result is the same tree and index, seen as an object.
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

// Walks the names and jumps over each value's subtree. In {"a":[1,2],"b":3} the object is node 0,
// "a" is 1 and its array 2; the array's end is 5, the index of "b", and the end of the value 3 is
// 7, the object's own end. Each lookup scans all the members.
std::optional<JsonValue> JsonObject::find(std::string_view key) const
{
    const auto &nodes = m_tree->m_nodes;
    const quint32 end = nodes[m_index].end;
    std::optional<quint32> found;
    for (quint32 name = m_index + 1; name < end; name = nodes[name + 1].end) {
        const JsonTree::Node &node = nodes[name];
        // Lengths and first bytes tell most names apart without a call.
        const bool matches = node.isEscaped
            ? unescaped(m_tree->raw(node)) == QString::fromUtf8(key.data(), qsizetype(key.size()))
            : node.length == key.size() && (key.empty() || m_tree->m_bytes[node.start] == key[0])
                && std::memcmp(m_tree->m_bytes.constData() + node.start, key.data(), key.size()) == 0;
        // No early exit: a later member of the same name must replace this one.
        if (matches)
            found = name + 1;
    }
    // Judged after the walk, so a null in the last of several equal names hides an earlier value.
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

// Goes to the next element and not to the next node, so nested contents are skipped. Must not be
// called on the end iterator, whose index may lie past the last node.
JsonArray::Iterator &JsonArray::Iterator::operator++()
{
    m_index = m_tree->m_nodes[m_index].end;
    return *this;
}

qsizetype JsonArray::size() const
{
    return m_tree->m_nodes[m_index].count;
}

// The first element's node directly follows the array's. For an empty array that index is also its
// end, so begin() equals end().
JsonArray::Iterator JsonArray::begin() const
{
    return Iterator(m_tree, m_index + 1);
}

JsonArray::Iterator JsonArray::end() const
{
    return Iterator(m_tree, m_tree->m_nodes[m_index].end);
}

} // namespace glimpsehold
