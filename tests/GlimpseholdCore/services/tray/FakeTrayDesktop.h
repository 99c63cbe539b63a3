#pragma once

#include "services/tray/TrayDesktop.h"

#include <map>
#include <memory>

namespace glimpsehold::test {

/// A desktop in the test's hands: it emits the signals the test asks for,
/// counts the watches that live, and reports a full-screen window as told.
class FakeTrayDesktop final : public TrayDesktop {
public:
    bool fullScreen = false;
    /// How often the windows were looked at.
    mutable int looks = 0;

    std::unique_ptr<Watch> watch(Events kind) override { return std::make_unique<Counted>(m_watches[kind]); }
    bool isCoveredByFullScreen(const QRectF &) const override
    {
        ++looks;
        return fullScreen;
    }

    [[nodiscard]] bool isWatching(Events kind) const
    {
        const auto found = m_watches.find(kind);
        return found != m_watches.end() && found->second > 0;
    }

private:
    class Counted final : public Watch {
    public:
        explicit Counted(int &count) : m_count(count) { ++m_count; }
        ~Counted() override { --m_count; }

    private:
        int &m_count;
    };
    std::map<Events, int> m_watches;
};

} // namespace glimpsehold::test
