#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QTemporaryDir>

#include <memory>

namespace glimpsehold::test {

/// Call in main() before the application exists: the offscreen platform then
/// shows these screens, in this order, instead of its one 800 × 600 screen.
/// Keep the returned folder, which holds the platform's settings, until the
/// application is gone; it goes with them.
[[nodiscard]] inline std::unique_ptr<QTemporaryDir> useOffscreenScreens(const QList<QRect> &screens)
{
    QJsonArray list;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect &screen = screens[i];
        list.append(QJsonObject{{u"name"_qs, u"Screen%1"_qs.arg(i + 1)}, {u"x"_qs, screen.x()}, {u"y"_qs, screen.y()},
                                {u"width"_qs, screen.width()}, {u"height"_qs, screen.height()},
                                {u"logicalDpi"_qs, 96}, {u"logicalBaseDpi"_qs, 96}, {u"dpr"_qs, 1}});
    }
    auto folder = std::make_unique<QTemporaryDir>();
    const QString path = folder->filePath(u"screens.json"_qs);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(QJsonObject{{u"screens"_qs, list}}).toJson());
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toUtf8());
    return folder;
}

} // namespace glimpsehold::test
