#include "platform/desktop/ProcessInfo.h"

#include <QFile>
#include <QFileInfo>

namespace glimpsehold::ProcessInfo {

namespace {

QString procPath(qint32 pid, const char *entry)
{
    return u"/proc/"_qs + QString::number(pid) + u'/' + QLatin1String(entry);
}

} // namespace

std::optional<std::uint64_t> startTimeFromStat(const QByteArray &stat)
{
    // "pid (comm) state ppid …": comm may hold spaces and parentheses, so the
    // fields start after the last ')'. State is field 3, start time field 22.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    const QByteArray &state = fields[0];
    if (state == "Z" || state == "X" || state == "x")
        return std::nullopt;
    bool ok = false;
    const std::uint64_t start = fields[19].toULongLong(&ok);
    return ok ? std::optional(start) : std::nullopt;
}

std::optional<std::uint64_t> startTime(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    QFile file(procPath(pid, "stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return startTimeFromStat(file.readAll());
}

QString name(qint32 pid)
{
    QFile file(procPath(pid, "comm"));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString executableName(qint32 pid)
{
    if (pid <= 0)
        return {};
    QString target = QFileInfo(procPath(pid, "exe")).symLinkTarget();
    const QString deleted = u" (deleted)"_qs; // the program was replaced since it started
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return QFileInfo(target).fileName();
}

} // namespace glimpsehold::ProcessInfo
