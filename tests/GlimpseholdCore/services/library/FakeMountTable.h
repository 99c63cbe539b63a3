#pragma once

#include "platform/files/MountTable.h"

namespace glimpsehold::test {

/// A mount table that says what the test put into it: "/" alone until told more.
class FakeMountTable final : public MountTable {
public:
    Snapshot snapshot{{{u"/"_qs, u"ext4"_qs}}, {}};

    Snapshot current() override { return snapshot; }

    void mount(const QString &path, const QString &type = u"ext4"_qs) { snapshot.mounted << Mount{path, type}; }
    void unmount(const QString &path)
    {
        snapshot.mounted.removeIf([&](const Mount &mount) { return mount.mountPath == path; });
    }
};

} // namespace glimpsehold::test
