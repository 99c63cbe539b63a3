#pragma once

#include "FakeTrasher.h"
#include "LibraryFixture.h"
#include "ModelChecks.h"

#include "platform/files/FileBookmark.h"

namespace glimpsehold::test {

/// A small PNG whatever the file's name, an extension-less one too.
inline void writePng(const QString &path)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QDir().mkpath(QFileInfo(path).path());
    image.save(path, "PNG");
}

/// A library whose removals reach a Trash folder of the test's own. Hidden,
/// like the real one, so following a moved saved file never looks inside.
struct RemovalLibrary {
    LibraryFixture library;
    std::shared_ptr<FakeTrasher> trash = std::make_shared<FakeTrasher>(library.dir.path() + u"/.Trash"_qs);

    RemovalLibrary() { library.trasher = trash; }

    /// Seeds the records, writes each one's image into "Originals" and opens the model.
    LibraryModel &open(const QList<ScreenshotRecord> &records)
    {
        for (const ScreenshotRecord &record : records)
            writePng(original(record));
        library.seed(records);
        return library.open();
    }

    [[nodiscard]] QString original(const ScreenshotRecord &record) const
    {
        return library.originals() + u'/' + record.storedFilename;
    }
    [[nodiscard]] QString trashing() const { return library.root() + u"/Trashing"_qs; }
    [[nodiscard]] QString stagingFolder(const QUuid &id) const
    {
        return trashing() + u'/' + LibraryFixture::idText(id);
    }
    /// A folder in the test's temporary directory.
    [[nodiscard]] QString folder(const QString &relative) const { return library.dir.path() + u'/' + relative; }

    /// A record saved as `name`.png into `folder` ("Shots" when empty), the
    /// saved file a copy of its library image; with a bookmark when asked.
    [[nodiscard]] ScreenshotRecord savedRecord(int n, const QString &name, QString folderPath = {},
                                               bool withBookmark = true) const
    {
        if (folderPath.isEmpty())
            folderPath = folder(u"Shots"_qs);
        ScreenshotRecord record = LibraryFixture::capture(LibraryFixture::uuid(n), at(9, n), n, name);
        const QString path = folderPath + u'/' + name + u".png"_qs;
        writePng(original(record));
        LibraryFixture::writeFile(path, readFile(original(record)));
        record = LibraryFixture::saved(record, path);
        if (withBookmark)
            record.exportInfo->bookmark = FileBookmark::create(path);
        return record;
    }
};

} // namespace glimpsehold::test
