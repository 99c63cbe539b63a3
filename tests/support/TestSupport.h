#pragma once

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QEventLoop>

namespace glimpsehold::test {

/// Runs a task to completion on a local event loop and returns its result
/// (Debian's QCoro ships no test macros).
template <typename T>
T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace glimpsehold::test
