#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

/// What /proc tells about a process.
namespace glimpsehold::ProcessInfo {

/// When the process started, in clock ticks after boot: with the process id it
/// names one process for good, since ids are reused. None when no live
/// process has that id (a zombie has ended).
[[nodiscard]] std::optional<std::uint64_t> startTime(qint32 pid);
/// The start time in the text of /proc/PID/stat; none for an ended process
/// or text that is not such a line.
[[nodiscard]] std::optional<std::uint64_t> startTimeFromStat(const QByteArray &stat);

/// The process's own name (/proc/PID/comm), empty when unknown.
[[nodiscard]] QString name(qint32 pid);
/// The file name of the program the process runs (/proc/PID/exe), empty when
/// unknown.
[[nodiscard]] QString executableName(qint32 pid);

} // namespace glimpsehold::ProcessInfo
