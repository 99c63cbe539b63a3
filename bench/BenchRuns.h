#pragma once

// What every bench does around its measurements: the runs asked for on its
// command line, the offscreen platform unless another is named, and the
// median of the times.

#include <QByteArray>
#include <QElapsedTimer>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace glimpsehold::bench {

/// The runs asked for by argv[index], at least one; `fallback` when none is.
inline int runsArgument(int argc, char **argv, int fallback, int index = 1)
{
    return argc > index ? std::max(1, std::atoi(argv[index])) : fallback;
}

/// Before the application object: the offscreen platform, unless
/// QT_QPA_PLATFORM names one.
inline void offscreenUnlessNamed()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

/// The middle value (the upper middle of an even count).
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// The median time of `runs` calls of `work`, in milliseconds.
template <typename Work>
double medianMs(int runs, Work &&work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(msSince(timer));
    }
    return median(std::move(times));
}

} // namespace glimpsehold::bench
