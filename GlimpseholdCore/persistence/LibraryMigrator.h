#pragma once

#include "persistence/LibraryDocument.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace glimpsehold {

/// Why a library document could not be taken in.
class LibraryMigrationError : public std::exception {
public:
    enum class Kind {
        newerThanSupported, // a later format: leave the file alone
        unreadable,         // anything else: the file is damaged
    };

    [[nodiscard]] static LibraryMigrationError newerThanSupported(qint64 version)
    {
        return LibraryMigrationError(Kind::newerThanSupported, version);
    }
    [[nodiscard]] static LibraryMigrationError unreadable() { return LibraryMigrationError(Kind::unreadable, 0); }

    [[nodiscard]] Kind kind() const { return m_kind; }
    /// The document's version, for newerThanSupported.
    [[nodiscard]] qint64 version() const { return m_version; }
    [[nodiscard]] const char *what() const noexcept override;

private:
    LibraryMigrationError(Kind kind, qint64 version) : m_kind(kind), m_version(version) {}

    Kind m_kind;
    qint64 m_version;
};

namespace LibraryMigrator {

/// Reads the bytes of "library.json" of any version this app understands
/// (1 to 3, which share one form) as a current document. Throws
/// LibraryMigrationError: newerThanSupported for version 4 and later,
/// unreadable for everything else (the reason is dropped).
[[nodiscard]] LibraryDocument decode(const QByteArray &data);

/// What decode() made of arbitrary bytes. Calls std::abort() when decode()
/// answers anything but a current document or a LibraryMigrationError, or
/// when a decoded document does not come back equal after writing it and
/// reading it again. The fuzzer and the corpus test both run this.
enum class DecodeResult { decoded, newerThanSupported, unreadable };
DecodeResult checkedDecode(const std::uint8_t *data, std::size_t size);

} // namespace LibraryMigrator

} // namespace glimpsehold
