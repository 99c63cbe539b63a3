#pragma once

#include "models/Coding.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace glimpsehold {

/// The three kinds of capture. The raw value is what records store.
enum class CaptureMode { entireScreen, window, area };

QString rawValue(CaptureMode mode);
template <> std::optional<CaptureMode> fromRaw<CaptureMode>(QStringView raw);
template <> QList<CaptureMode> allCases<CaptureMode>();
/// Label of menus and chooser rows: "Entire Screen", "Window", "Selected Area".
QString title(CaptureMode mode);
/// The one-character key that picks the mode in the capture chooser.
QChar key(CaptureMode mode);
/// Symbol name shown beside the title.
QString systemImage(CaptureMode mode);

/// How a record entered the library.
struct ScreenshotOrigin {
    enum class Kind { imported, captured };

    Kind kind = Kind::captured;
    std::optional<QString> importedFromPath;
    std::optional<CaptureMode> captureMode;

    [[nodiscard]] static ScreenshotOrigin captured(CaptureMode mode);
    [[nodiscard]] static ScreenshotOrigin imported(const QString &fromPath);
    friend bool operator==(const ScreenshotOrigin &, const ScreenshotOrigin &) = default;
};

QString rawValue(ScreenshotOrigin::Kind kind);
template <> std::optional<ScreenshotOrigin::Kind> fromRaw<ScreenshotOrigin::Kind>(QStringView raw);

/// The application a screenshot came from.
struct SourceApp {
    QString name;
    std::optional<QString> bundleIdentifier;
    friend bool operator==(const SourceApp &, const SourceApp &) = default;
};

/// Where a record was saved.
struct ExportInfo {
    QString filePath;   // the saved PNG
    QString folderPath; // the folder, as the save standardized it
    QDateTime savedAt;
    std::optional<QByteArray> bookmark; // follows the file when it moves
    friend bool operator==(const ExportInfo &, const ExportInfo &) = default;
};

/// One screenshot. A record without `exportInfo` is in the Inbox.
struct ScreenshotRecord {
    QUuid id;
    QDateTime createdAt;
    ScreenshotOrigin origin;
    QString storedFilename; // its file in "Originals": one path component
    qint64 pixelWidth = 0;
    qint64 pixelHeight = 0;
    QString name;
    std::optional<qint64> captureNumber;
    QString note;
    std::optional<SourceApp> sourceApp;
    std::optional<ExportInfo> exportInfo; // stored as "export"
    std::optional<QString> draftDestinationPath;

    [[nodiscard]] bool isInInbox() const { return !exportInfo.has_value(); }
    /// Whether `name` is one the user did not choose (empty, or a default capture name).
    [[nodiscard]] bool hasAutomaticName() const;
    /// "Entire screen", "Window", "Selected area", "Imported image" or "Capture".
    [[nodiscard]] QString captureTypeLabel() const;

    friend bool operator==(const ScreenshotRecord &, const ScreenshotRecord &) = default;
};

/// Whether `name` can only mean a file directly inside "Originals": not empty,
/// no "/", not "." or "..", no NUL. Library documents are outside input, and
/// the name is joined to a folder.
[[nodiscard]] bool isValidStoredFilename(QStringView name);

/// The saved records of one destination folder, newest save first.
struct SavedFolderGroup {
    QString folderPath;
    QList<ScreenshotRecord> records;

    [[nodiscard]] const QString &id() const { return folderPath; }
    /// The folder's own name.
    [[nodiscard]] QString displayName() const;
    /// Groups the saved records by folder; groups in Finder order of their
    /// names, then by path.
    [[nodiscard]] static QList<SavedFolderGroup> groups(const QList<ScreenshotRecord> &records);

    friend bool operator==(const SavedFolderGroup &, const SavedFolderGroup &) = default;
};

} // namespace glimpsehold
