/*
 * Turns a map of settings into JSON text and back. toJson() and toVariant() convert single values
 * and recurse into nested ones; byte arrays, which JSON lacks, travel as an object with one tagged
 * Base64 member. readObject() first tries Qt's parser on the whole text. If that fails,
 * salvagedObject() walks the text with a MemberScanner and keeps the members that parse on their
 * own, so one bad value need not cost the others. Top-level nulls are dropped on reading.
 */
#include "platform/settings/DefaultsJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>

namespace glimpsehold::DefaultsJson {

namespace {

const QString dataTag = u"$data"_qs;

// A member's name as Qt writes it back: Qt's writer drops a byte-order mark
// that starts a name, and one reader keeps it where the other drops it.
QString memberName(QString name)
{
    if (name.startsWith(QChar(0xFEFF)))
        name.remove(0, 1);
    return name;
}

QJsonArray arrayOf(const QVariantList &items)
{
    QJsonArray array;
    for (const QVariant &item : items)
        array.append(toJson(item));
    return array;
}

template <typename Map>
QJsonObject objectOf(const Map &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), toJson(it.value()));
    return object;
}

// An object is bytes only with exactly one member, named by the tag and holding a valid Base64
// string. In any other case toVariant() reads it as an ordinary map, so its members are kept.
std::optional<QByteArray> taggedBytes(const QJsonObject &object)
{
    if (object.size() != 1 || memberName(object.begin().key()) != dataTag || !object.begin().value().isString())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(object.begin().value().toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Finds where the members of a damaged settings file start and end, so each
// value is parsed on its own. Positions are byte offsets; `end` when the text
// runs out first.
class MemberScanner {
public:
    // Keeps a reference to the text, which must outlive the scanner.
    explicit MemberScanner(const QByteArray &bytes) : m_bytes(bytes), m_end(bytes.size()) {}

    [[nodiscard]] qsizetype end() const { return m_end; }
    [[nodiscard]] char at(qsizetype position) const { return m_bytes.at(position); }

    [[nodiscard]] qsizetype skipSpace(qsizetype position) const
    {
        while (position < m_end && (at(position) == ' ' || at(position) == '\t' || at(position) == '\n'
                                    || at(position) == '\r'))
            ++position;
        return position;
    }

    // From an opening quote to after its closing one.
    [[nodiscard]] qsizetype stringEnd(qsizetype position) const
    {
        // A backslash skips the byte after it, so an escaped quote does not end the string. Should
        // the text stop right after a backslash, the position passes the end and m_end is
        // returned.
        for (++position; position < m_end; ++position) {
            if (at(position) == '\\')
                ++position;
            else if (at(position) == '"')
                return position + 1;
        }
        return m_end;
    }

    // The comma or closing brace that ends the value starting at `position`:
    // the first one outside strings and brackets.
    [[nodiscard]] qsizetype valueEnd(qsizetype position) const
    {
        // Both kinds of bracket share one count, without checking that they pair. In [1,2],"b":3
        // the first comma is at depth 1 and passed over; the one after the bracket ends the value.
        // A stray "]" leaves the depth at 0.
        int depth = 0;
        while (position < m_end) {
            const char c = at(position);
            if (c == '"') {
                position = stringEnd(position);
                continue;
            }
            if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                if (depth == 0 && c == '}')
                    return position;
                depth = std::max(0, depth - 1);
            } else if (c == ',' && depth == 0) {
                return position;
            }
            ++position;
        }
        return m_end;
    }

    // The one JSON value in [from, to), if it is one.
    [[nodiscard]] std::optional<QJsonValue> value(qsizetype from, qsizetype to) const
    {
        QJsonParseError error;
        // The brackets let a bare number or string parse as a document. They also expose a bad
        // range: an empty one gives no element, "1,2" gives two, and both are refused.
        const QJsonDocument document =
            QJsonDocument::fromJson('[' + m_bytes.mid(from, to - from) + ']', &error);
        if (error.error != QJsonParseError::NoError || document.array().size() != 1)
            return std::nullopt;
        return document.array().first();
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_end;
};

ReadObject salvagedObject(const QByteArray &bytes)
{
    const MemberScanner scan(bytes);
    qsizetype position = bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
    position = scan.skipSpace(position);
    // Empty text is not treated as damage: it gives the same default result that readObject()
    // starts from.
    if (position == scan.end())
        return {};
    if (scan.at(position) != '{')
        return {{}, false};
    ReadObject read;
    read.isWhole = false; // the strict reader refused it: something in it is bad
    ++position;
    while (true) {
        position = scan.skipSpace(position);
        if (position == scan.end() || scan.at(position) == '}')
            break;
        // The member's name, then its value up to the next comma or brace.
        std::optional<QString> key;
        // A member without a quoted name or a colon gets no key: its text is still scanned to the
        // next comma or brace, then dropped.
        if (scan.at(position) == '"') {
            const qsizetype keyEnd = scan.stringEnd(position);
            if (const std::optional<QJsonValue> name = scan.value(position, keyEnd); name && name->isString())
                key = memberName(name->toString());
            position = scan.skipSpace(keyEnd);
            if (position < scan.end() && scan.at(position) == ':')
                ++position;
            else
                key.reset();
        }
        // In {"a":1,"b":tru,"c":3} the value of b ends at the second comma and fails to parse,
        // while a and c are kept.
        const qsizetype valueEnd = scan.valueEnd(position);
        if (key) {
            if (const std::optional<QJsonValue> json = scan.value(position, valueEnd)) {
                const QVariant value = toVariant(*json);
                if (value.isValid())
                    read.values.insert(*key, value);
            }
        }
        if (valueEnd == scan.end() || scan.at(valueEnd) == '}')
            break;
        // Past the comma, so each round moves forward and the loop ends.
        position = valueEnd + 1;
    }
    return read;
}

} // namespace

QByteArray fileText(const QVariantMap &values)
{
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(it.key(), toJson(it.value()));
    // Qt writes U+FEFF as it is, but reading drops one that starts a string:
    // written as an escape, a name that begins with one reads back the same.
    return QJsonDocument(object).toJson(QJsonDocument::Indented).replace("\xef\xbb\xbf", "\\ufeff");
}

ReadObject readObject(const QByteArray &bytes)
{
    QJsonParseError error;
    // The parser gives up at the first error and returns no members, hence the second way. Valid
    // JSON that is not an object takes it too and comes back empty and not whole.
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return salvagedObject(bytes);
    ReadObject read;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QVariant value = toVariant(it.value());
        if (value.isValid())
            read.values.insert(memberName(it.key()), value);
    }
    return read;
}

bool isWholeNumberType(int typeId)
{
    // Bool is not among them, so toJson() reaches its own case for it and writes true, not 1.
    switch (typeId) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isFractionalNumberType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

QJsonValue toJson(const QVariant &value)
{
    if (!value.isValid())
        return QJsonValue(QJsonValue::Null);
    const int type = value.typeId();
    // Unsigned values need a test of their own: toLongLong() would turn one above
    // 9223372036854775807 negative. Up to there the number stays exact; above it, it is written as
    // a double and may be rounded, 18446744073709551615 becoming 18446744073709551616.
    if (type == QMetaType::ULong || type == QMetaType::ULongLong) {
        const qulonglong unsignedValue = value.toULongLong();
        if (unsignedValue <= qulonglong(std::numeric_limits<qint64>::max()))
            return qint64(unsignedValue);
        return double(unsignedValue);
    }
    if (isWholeNumberType(type))
        return value.toLongLong();
    if (isFractionalNumberType(type))
        return value.toDouble();
    switch (type) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        // The bytes "hi" become {"$data":"aGk="}.
        return QJsonObject{{dataTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    // Both list types read back as a QVariantList, just as a hash reads back as a QVariantMap.
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return arrayOf(value.toList());
    case QMetaType::QVariantMap:
        return objectOf(value.toMap());
    case QMetaType::QVariantHash:
        return objectOf(value.toHash());
    default:
        return QJsonValue::fromVariant(value);
    }
}

QVariant toVariant(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
    case QJsonValue::Double: // qlonglong for whole numbers, double otherwise
    case QJsonValue::String:
        return json.toVariant();
    case QJsonValue::Array: {
        QVariantList items;
        // A null item becomes an invalid QVariant and keeps its place, so the positions of the
        // others do not shift.
        for (const QJsonValue &item : json.toArray())
            items.append(toVariant(item));
        return items;
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        // The tag is looked for first; otherwise bytes would come back as a map.
        if (const auto bytes = taggedBytes(object))
            return *bytes;
        QVariantMap map;
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(memberName(it.key()), toVariant(it.value()));
        return map;
    }
    }
    return {};
}

} // namespace glimpsehold::DefaultsJson
