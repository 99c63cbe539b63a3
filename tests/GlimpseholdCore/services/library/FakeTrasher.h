#pragma once

#include "platform/files/FileTrasher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <stdexcept>

namespace glimpsehold::test {

/// A Trash in a folder of the test's own: trashed items are moved there, in
/// order, so a test sees what left and what stayed. A path listed in
/// `refusals` fails with that reason and stays where it is.
class FakeTrasher final : public FileTrasher {
public:
    explicit FakeTrasher(QString folder) : m_folder(std::move(folder)) { QDir().mkpath(m_folder); }

    QStringList trashed; // the paths as given, in order
    QHash<QString, QString> refusals;

    std::optional<QString> trash(const QString &path) override
    {
        if (const auto refusal = refusals.constFind(path); refusal != refusals.cend())
            throw std::runtime_error(refusal->toStdString());
        const QString destination = m_folder + u'/' + QString::number(trashed.size()) + u'-' + QFileInfo(path).fileName();
        if (!QFile::rename(path, destination))
            throw std::runtime_error("No such file or directory");
        trashed << path;
        return destination;
    }

    /// The names of the trashed items, in order.
    [[nodiscard]] QStringList trashedNames() const
    {
        QStringList names;
        for (const QString &path : trashed)
            names << QFileInfo(path).fileName();
        return names;
    }

private:
    QString m_folder;
};

} // namespace glimpsehold::test
