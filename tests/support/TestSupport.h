#pragma once

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace glimpsehold::test {

namespace detail {
// QCoro 0.8's waitFor never returns when the awaited task throws, so the task
// runs inside one that keeps the error and rethrows it after the loop ends.
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
}

inline QCoro::Task<> capture(QCoro::Task<> task, std::exception_ptr &error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}
} // namespace detail

/// For tests that build the whole app: settings, the library
/// (GLIMPSEHOLD_DATA_DIR), the Trash, caches and the runtime folder all go
/// into the returned temporary folder, which lives as long as it is kept.
/// Call before the QApplication is made.
[[nodiscard]] std::unique_ptr<QTemporaryDir> useTemporaryHome();

/// Runs a task to completion on a local event loop and returns its result,
/// rethrowing what the task threw (Debian's QCoro ships no test macros).
template <typename T>
T run(QCoro::Task<T> &&task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::capture(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        QCoro::waitFor(detail::capture(std::move(task), result, error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace glimpsehold::test
