#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QStringView>
#include <QUuid>

#include <string_view>
#include <vector>

namespace glimpsehold {

/// Streams one JSON text into a single growing buffer, in the library's form:
/// two spaces of indentation, one member or element per line, `"key": value`,
/// empty containers as `{}` and `[]`, "/" written as "\/", everything beyond
/// ASCII as UTF-8, no newline at the end. Equal to a sorted-key pretty printer
/// as long as the caller emits each object's keys in code-point order (checked
/// in debug builds); building no tree first is what makes large documents cheap.
class JsonWriter {
public:
    /// `reusedBuffer`'s memory is written over, which spares a large text the
    /// cost of fresh pages.
    explicit JsonWriter(qsizetype expectedSize = 0, QByteArray reusedBuffer = {});

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    /// The next member's name: printable ASCII without quotes or backslashes.
    void key(std::string_view name);

    void string(QStringView text);
    void integer(qint64 number);
    void boolean(bool value);
    /// Internet date-time text; throws LibraryCodingError when the date cannot be stored.
    void date(const QDateTime &date);
    void uuid(const QUuid &id);
    /// Base64 text.
    void bytes(const QByteArray &data);

    /// The finished text; the writer is empty afterwards.
    [[nodiscard]] QByteArray take();

private:
    struct Level {
        bool isObject;
        bool isEmpty = true;
        std::string_view lastKey = {};
    };

    void beforeValue();
    void beginContainer(char open, bool isObject);
    void endContainer(char close);
    void newLine(std::size_t depth);
    void quoted(std::string_view asciiText); // printable ASCII; '/' is escaped

    // Room for `count` more bytes at m_cursor.
    char *ensure(qsizetype count)
    {
        if (m_limit - m_cursor < count)
            grow(count);
        return m_cursor;
    }
    void grow(qsizetype count);
    void put(char c) { *ensure(1) = c, ++m_cursor; }

    QByteArray m_buffer; // its whole size is room; the text ends at m_cursor
    char *m_cursor = nullptr;
    char *m_limit = nullptr;
    std::vector<Level> m_levels;
    bool m_afterKey = false;
};

} // namespace glimpsehold
