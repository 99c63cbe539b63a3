#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRect>

namespace glimpsehold::test {

/// Call in main() before the application exists: the offscreen platform then
/// shows these screens, in this order, instead of its one 800 × 600 screen.
inline void useOffscreenScreens(const QList<QRect> &screens)
{
    QJsonArray list;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect &screen = screens[i];
        list.append(QJsonObject{{u"name"_qs, u"Screen%1"_qs.arg(i + 1)}, {u"x"_qs, screen.x()}, {u"y"_qs, screen.y()},
                                {u"width"_qs, screen.width()}, {u"height"_qs, screen.height()},
                                {u"logicalDpi"_qs, 96}, {u"logicalBaseDpi"_qs, 96}, {u"dpr"_qs, 1}});
    }
    const QString path = QDir::temp().filePath(u"glimpsehold-screens-%1.json"_qs.arg(QCoreApplication::applicationPid()));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(QJsonObject{{u"screens"_qs, list}}).toJson());
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toUtf8());
}

} // namespace glimpsehold::test
