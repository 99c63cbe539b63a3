#pragma once

// The `tesseract` command as it comes, for comparison: its default settings
// (automatic page segmentation, LSTM, English), one run per image, timed from
// start to exit with the CPU time it used. It runs with OMP_THREAD_LIMIT=1, on
// one thread as our recognizer does: Debian's build otherwise starts a team
// of OpenMP threads that spin while they wait, and on a busy machine a 4K
// screen then takes a minute and more.

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace glimpsehold::bench {

struct PlainRun {
    QString text;
    double ms = 0;    // wall time, start to exit
    double cpuMs = 0; // user and system time of the process
    double peakMegabytes = 0; // its peak resident memory, as last seen while it ran
};

/// The peak resident memory of the running process `pid` ("VmHWM"), in
/// megabytes; 0 once it is gone. The rusage of a spawned child is no use for
/// this: at exec the child takes over the high-water mark of the memory it
/// shared with the spawning process, this bench's.
inline double peakMegabytesOf(pid_t pid)
{
    QFile status(u"/proc/%1/status"_qs.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

inline QString tesseractProgram()
{
    return QStandardPaths::findExecutable(u"tesseract"_qs);
}

/// Reads `image` with the tesseract command, writing `outputBase`.txt. None
/// when the command cannot run or fails.
inline std::optional<PlainRun> runPlainTesseract(const QString &image, const QString &outputBase)
{
    const QByteArray program = tesseractProgram().toLocal8Bit(), input = image.toLocal8Bit(),
                     output = outputBase.toLocal8Bit();
    std::vector<char *> arguments{const_cast<char *>("tesseract"), const_cast<char *>(input.constData()),
                                  const_cast<char *>(output.constData()), nullptr};
    std::vector<QByteArray> variables{"OMP_THREAD_LIMIT=1"};
    for (char **variable = environ; *variable; ++variable)
        if (!QByteArray(*variable).startsWith("OMP_THREAD_LIMIT="))
            variables.emplace_back(*variable);
    std::vector<char *> environment;
    for (QByteArray &variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.constData(), &actions, nullptr, arguments.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    double peak = 0;
    pid_t waited = 0;
    // Its high-water mark only grows: the last one read before it exits is its peak, near enough.
    while ((waited = wait4(child, &status, WNOHANG, &usage)) == 0) {
        peak = std::max(peak, peakMegabytesOf(child));
        usleep(5000);
    }
    if (waited != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    PlainRun run;
    run.peakMegabytes = peak;
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    const auto ms = [](const timeval &time) { return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    QFile text(outputBase + u".txt"_qs);
    if (!text.open(QIODevice::ReadOnly))
        return std::nullopt;
    run.text = QString::fromUtf8(text.readAll());
    return run;
}

} // namespace glimpsehold::bench
