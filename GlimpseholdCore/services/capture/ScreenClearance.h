#pragma once

#include <functional>
#include <utility>

namespace glimpsehold {

/// The app's own windows kept off the screen for a capture. They come back,
/// once, when restore() is called or the clearance is destroyed.
class ScreenClearance {
public:
    ScreenClearance() = default;
    explicit ScreenClearance(std::function<void()> restore) : m_restore(std::move(restore)) {}
    ScreenClearance(ScreenClearance &&other) noexcept : m_restore(std::exchange(other.m_restore, {})) {}
    ScreenClearance &operator=(ScreenClearance &&other) noexcept
    {
        if (this != &other) {
            restore();
            m_restore = std::exchange(other.m_restore, {});
        }
        return *this;
    }
    ScreenClearance(const ScreenClearance &) = delete;
    ScreenClearance &operator=(const ScreenClearance &) = delete;
    ~ScreenClearance() { restore(); }

    /// Shows the windows again now; later calls do nothing.
    void restore()
    {
        if (const std::function<void()> restore = std::exchange(m_restore, {}))
            restore();
    }

private:
    std::function<void()> m_restore;
};

} // namespace glimpsehold
