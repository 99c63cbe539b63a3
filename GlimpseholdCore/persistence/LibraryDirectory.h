#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace glimpsehold {

struct ScreenshotRecord;

/// The library folder and the names of its parts. A value: computed once at
/// start-up and copied into everything that keeps files there.
class LibraryDirectory {
public:
    /// The environment variable that moves the library.
    static constexpr QStringView overrideEnvironmentKey = u"GLIMPSEHOLD_DATA_DIR";
    /// The folder's name inside the user's data folder.
    static constexpr QStringView applicationSupportFolderName = u"GlimpseholdNative";
    /// The files the folder keeps besides the images.
    static constexpr QStringView documentFileName = u"library.json";
    static constexpr QStringView journalFileName = u"pending-exports.json";
    static constexpr QStringView textIndexFileName = u"text-index.json";
    static constexpr QStringView importJournalFileName = u"pending-imports.json-seq";
    /// Locked by the process that has the library.
    static constexpr QStringView lockFileName = u"library.lock";

    /// Keeps `root` made absolute against the current folder and standardized
    /// ("." and ".." components dropped; links are not resolved).
    explicit LibraryDirectory(const QString &root);

    /// GLIMPSEHOLD_DATA_DIR when set and not empty (a leading "~" or "~user"
    /// expanded, a relative path taken from the current folder); otherwise
    /// "GlimpseholdNative" in the XDG data folder.
    [[nodiscard]] static LibraryDirectory defaultDirectory(const QProcessEnvironment &environment);

    [[nodiscard]] const QString &root() const { return m_root; }
    /// The library's own copy of every record's image.
    [[nodiscard]] QString originals() const;
    /// Library copies staged while a removal can still be undone.
    [[nodiscard]] QString trashing() const;
    /// "library.json".
    [[nodiscard]] QString libraryFile() const;
    /// "library.lock".
    [[nodiscard]] QString lockFile() const;
    /// The names of the files the folder keeps besides the images: the
    /// document, the export journal, the text index, the import journal.
    [[nodiscard]] static const QStringList &fileNames();
    /// The record's image in "Originals". Records only ever hold a single
    /// file name there (see isValidStoredFilename).
    [[nodiscard]] QString originalURL(const ScreenshotRecord &record) const;

    /// Creates "Originals" and every missing folder above it, private to the
    /// user (0700); an existing folder is fine. Throws LibraryFileError.
    /// Does not create "Trashing".
    void createIfNeeded() const;

    /// Narrows the library's folders to 0700 and its files of its own to
    /// 0600 where they are wider (a library made under a loose umask, or by
    /// an older version), so no other user can plant a journal entry or a
    /// link. Links are never followed. A notice names what could not be
    /// narrowed (another user's folder, a refused change).
    [[nodiscard]] std::optional<QString> makePrivate() const;

    friend bool operator==(const LibraryDirectory &, const LibraryDirectory &) = default;

private:
    [[nodiscard]] QString child(const QString &name) const;

    QString m_root;
};

} // namespace glimpsehold
