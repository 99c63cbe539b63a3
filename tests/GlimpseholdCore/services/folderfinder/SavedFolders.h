#pragma once

#include "../library/LibraryFixture.h"

#include "persistence/PreferenceStore.h"

namespace glimpsehold::test {

/// A library holding saved screenshots in the given folders of its temporary
/// directory (a folder named twice holds two), with the recent save folders
/// as given.
struct SavedFolders {
    LibraryFixture library;
    LibraryModel *model = nullptr;

    SavedFolders(const QStringList &folders, const QStringList &recent)
    {
        QList<ScreenshotRecord> records;
        int n = 0;
        for (const QString &folder : folders) {
            ++n;
            ScreenshotRecord record = LibraryFixture::capture(LibraryFixture::uuid(n), at(9, n), n);
            record = LibraryFixture::saved(record, this->folder(folder) + u"/Shot %1.png"_qs.arg(n));
            LibraryFixture::writeImage(library.originals() + u'/' + record.storedFilename);
            LibraryFixture::writeImage(record.exportInfo->filePath);
            records << record;
        }
        library.seed(records);
        FolderPreferences preferences;
        for (const QString &folder : recent)
            preferences.recentFolderPaths << this->folder(folder);
        PreferenceStore(library.defaults).setFolderPreferences(preferences);
        model = &library.open();
    }

    [[nodiscard]] QString folder(const QString &name) const { return library.dir.path() + u'/' + name; }
};

} // namespace glimpsehold::test
