#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include "persistence/LargeBlockAllocator.h"

#include <optional>
#include <string_view>
#include <vector>

namespace glimpsehold {

class JsonTree;
class JsonObject;
class JsonArray;

/// A string that many values of a document repeat (a folder, an app's name):
/// read once, and shared by every equal one after it.
struct RepeatedString {
    QString text;
};

/// One value inside a JsonTree; a view that is valid while its tree lives.
/// The typed readers throw LibraryCodingError naming `member` when the value
/// is of another kind or not in the library's form.
class JsonValue {
public:
    enum class Type : quint8 { null, boolean, number, string, array, object };

    [[nodiscard]] Type type() const;

    /// Supported types: QString, RepeatedString, qint64 (a whole number that
    /// fits), bool, QDateTime, QUuid, QByteArray (Base64 text), JsonObject,
    /// JsonArray.
    template <typename T>
    [[nodiscard]] T to(std::string_view member) const;

private:
    friend class JsonTree;
    friend class JsonObject;
    friend class JsonArray;
    JsonValue(const JsonTree *tree, quint32 index) : m_tree(tree), m_index(index) {}

    // Throws unless the value is a string.
    void requireString(std::string_view member) const;
    // The unescaped text of a string value (decoded into `scratch` only when escaped).
    [[nodiscard]] std::string_view text(std::string_view member, QByteArray &scratch) const;
    // A string value in one of the library's text forms, read by `parse`.
    template <typename T, typename Parse>
    [[nodiscard]] T parsedText(std::string_view member, Parse parse, const char *problem) const;

    const JsonTree *m_tree;
    quint32 m_index;
};

template <> QString JsonValue::to<QString>(std::string_view member) const;
template <> RepeatedString JsonValue::to<RepeatedString>(std::string_view member) const;
template <> qint64 JsonValue::to<qint64>(std::string_view member) const;
template <> bool JsonValue::to<bool>(std::string_view member) const;
template <> QDateTime JsonValue::to<QDateTime>(std::string_view member) const;
template <> QUuid JsonValue::to<QUuid>(std::string_view member) const;
template <> QByteArray JsonValue::to<QByteArray>(std::string_view member) const;
template <> JsonObject JsonValue::to<JsonObject>(std::string_view member) const;
template <> JsonArray JsonValue::to<JsonArray>(std::string_view member) const;

/// An object inside a JsonTree. A member whose value is null counts as missing.
/// When a name occurs twice, the last one counts.
class JsonObject {
public:
    /// The member's value; throws LibraryCodingError when it is missing or of another kind.
    template <typename T>
    [[nodiscard]] T required(std::string_view key) const
    {
        return requiredValue(key).to<T>(key);
    }
    /// None when the member is missing or null; throws when it is of another kind.
    template <typename T>
    [[nodiscard]] std::optional<T> member(std::string_view key) const
    {
        const std::optional<JsonValue> value = find(key);
        return value ? std::optional<T>(value->to<T>(key)) : std::nullopt;
    }
    /// The member's value unless it is missing or null.
    [[nodiscard]] std::optional<JsonValue> find(std::string_view key) const;

private:
    friend class JsonValue;
    JsonObject(const JsonTree *tree, quint32 index) : m_tree(tree), m_index(index) {}
    [[nodiscard]] JsonValue requiredValue(std::string_view key) const;

    const JsonTree *m_tree;
    quint32 m_index;
};

/// Reads a stored value from its object in a library file; specialised next
/// to each stored type's coding. Throws LibraryCodingError.
template <typename T>
T fromJson(const JsonObject &json);
/// The same from a Qt JSON object (settings that hold JSON).
template <typename T>
T fromJson(const QJsonObject &json);

/// An array inside a JsonTree, walked front to back.
class JsonArray {
public:
    class Iterator {
    public:
        JsonValue operator*() const { return JsonValue(m_tree, m_index); }
        Iterator &operator++();
        bool operator==(const Iterator &) const = default;

    private:
        friend class JsonArray;
        Iterator(const JsonTree *tree, quint32 index) : m_tree(tree), m_index(index) {}
        const JsonTree *m_tree;
        quint32 m_index;
    };

    [[nodiscard]] qsizetype size() const;
    [[nodiscard]] Iterator begin() const;
    [[nodiscard]] Iterator end() const;

private:
    friend class JsonValue;
    JsonArray(const JsonTree *tree, quint32 index) : m_tree(tree), m_index(index) {}

    const JsonTree *m_tree;
    quint32 m_index;
};

/// A strictly parsed JSON text (RFC 8259: UTF-8, nothing after the value, a
/// leading byte-order mark allowed) held as a flat list of nodes over its own
/// bytes. Strings and numbers are decoded only when read, which keeps reading
/// a large document cheap. Not copyable: the views point into it.
class JsonTree {
public:
    /// Throws LibraryCodingError for anything that is not such a text, and for
    /// containers nested more than `maxDepth` deep.
    [[nodiscard]] static JsonTree parse(QByteArray bytes);
    static constexpr int maxDepth = 256;

    JsonTree(JsonTree &&) = default;
    JsonTree &operator=(JsonTree &&) = default;

    [[nodiscard]] JsonValue root() const { return JsonValue(this, 0); }

private:
    friend class JsonValue;
    friend class JsonObject;
    friend class JsonArray;
    friend class JsonParser;

    struct Node {
        quint32 start;  // first byte: after the quote of a string, the bracket of a container
        quint32 length; // bytes of a string's content or of a number
        quint32 end;    // index after this node's subtree
        quint32 count;  // elements of an array, members of an object
        JsonValue::Type type;
        bool isEscaped; // a string holding escapes
        bool boolean;
    };

    JsonTree() = default;

    [[nodiscard]] std::string_view raw(const Node &node) const
    {
        return {m_bytes.constData() + node.start, node.length};
    }

    QByteArray m_bytes;
    std::vector<Node, LargeBlockAllocator<Node>> m_nodes;
    // The repeated strings read so far, by their text in m_bytes. A tree is
    // read on one thread at a time.
    mutable QHash<QByteArrayView, QString> m_repeated;
};

} // namespace glimpsehold
