#pragma once

#include "persistence/LibraryStore.h"
#include "platform/files/FileTrasher.h"
#include "platform/settings/MemoryUserDefaults.h"
#include "services/library/LibraryModel.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <stdexcept>

namespace glimpsehold::test {

/// A library folder in a temporary directory and a model over it, with
/// in-memory settings and a virtual clock.
class LibraryFixture {
public:
    QTemporaryDir dir;
    VirtualClock clock;
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    std::unique_ptr<LibraryModel> model;
    /// What the next open() gives the model; refuses every call unless replaced.
    std::shared_ptr<FileTrasher> trasher = std::make_shared<UnusedTrasher>();

    [[nodiscard]] QString root() const { return dir.path() + u"/Library"_qs; }
    [[nodiscard]] QString originals() const { return root() + u"/Originals"_qs; }
    [[nodiscard]] QString documentPath() const { return root() + u"/library.json"_qs; }

    /// Whether open() loads from a preread of the library, as a launch does,
    /// with "Originals" last changed long ago so that the preread's look at
    /// it is taken.
    static inline bool readsAhead = false;

    /// A new model over the folder, loaded: what a launch does. `beforeLoad`
    /// is given the model first, as the parts a launch builds before it loads.
    LibraryModel &open(const std::function<void(LibraryModel &)> &beforeLoad = {})
    {
        model.reset();
        model = std::make_unique<LibraryModel>(trasher, LibraryDirectory(root()),
                                               PreferenceStore(defaults),
                                               clock);
        if (beforeLoad)
            beforeLoad(*model);
        std::shared_ptr<LibraryPreread> preread;
        if (readsAhead) {
            dateBackAnHour(originals());
            preread = LibraryPreread::start(LibraryDirectory(root()));
        }
        model->load(LibraryModel::FileCheck::now, preread);
        return *model;
    }

    /// Writes the document with these records, as an earlier run would have
    /// (without taking the library: a model may have it open).
    void seed(const QList<ScreenshotRecord> &records)
    {
        LibraryStore store{LibraryDirectory(root()), clock};
        store.save(records);
    }

    /// A folder with a file in it where the document goes: every write fails,
    /// also as root. The document is kept aside until unblockDocument().
    void blockDocument() const
    {
        QFile::rename(documentPath(), asidePath());
        QDir().mkpath(documentPath());
        QFile marker(documentPath() + u"/keep"_qs);
        marker.open(QIODevice::WriteOnly);
    }
    void unblockDocument() const
    {
        QDir(documentPath()).removeRecursively();
        QFile::rename(asidePath(), documentPath());
    }
    void writeDocument(const QByteArray &bytes) const { writeFile(documentPath(), bytes); }

    [[nodiscard]] QByteArray document() const
    {
        QFile file(documentPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /// A small picture file; its format follows the name's extension.
    static bool writeImage(const QString &path, QSize size = {4, 3})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QDir().mkpath(QFileInfo(path).path());
        return image.save(path);
    }
    static bool writeFile(const QString &path, const QByteArray &text = "not a picture")
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

    static QUuid uuid(int n) { return QUuid::fromString(u"6A2B1C3D-0000-4000-8000-%1"_qs.arg(n, 12, 10, QChar(u'0'))); }
    static QString idText(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

    /// An Inbox capture whose image is named by its id.
    static ScreenshotRecord capture(const QUuid &id, const QDateTime &createdAt, std::optional<qint64> number = {},
                                    const QString &name = {})
    {
        ScreenshotRecord record;
        record.id = id;
        record.createdAt = createdAt;
        record.origin = ScreenshotOrigin::captured(CaptureMode::area);
        record.storedFilename = idText(id) + u".png"_qs;
        record.pixelWidth = 4;
        record.pixelHeight = 3;
        record.name = name;
        record.captureNumber = number;
        return record;
    }

    static ScreenshotRecord saved(ScreenshotRecord record, const QString &filePath)
    {
        record.exportInfo = ExportInfo{filePath, QFileInfo(filePath).path(), record.createdAt, std::nullopt};
        return record;
    }

private:
    [[nodiscard]] QString asidePath() const { return dir.path() + u"/library.json.aside"_qs; }

    // Nothing here removes records.
    class UnusedTrasher final : public FileTrasher {
    public:
        std::optional<QString> trash(const QString &) override { throw std::logic_error("unexpected trash"); }
    };
};

inline QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, 7), QTime(hour, minute, second), Qt::UTC);
}

} // namespace glimpsehold::test
