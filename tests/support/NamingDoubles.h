#pragma once

#include "services/naming/NamingCoordinator.h"
#include "services/naming/NamingPanelPresenting.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace glimpsehold::test {

/// The naming window as its coordinator sees it: counts what it is asked and
/// keeps the folder chooser open until the test answers for the user.
class FakeNamingPanel final : public NamingPanelPresenting {
public:
    int shows = 0;
    int silentCloses = 0;
    bool visible = false;
    /// Where each chooser was asked to start.
    std::vector<std::optional<QString>> chooserStarts;

    void show() override
    {
        ++shows;
        visible = true;
    }
    void closeSilently() override
    {
        if (!visible)
            return;
        ++silentCloses;
        visible = false;
    }
    void chooseFolder(const std::optional<QString> &startingAt,
                      std::function<void(const std::optional<QString> &)> completion) override
    {
        chooserStarts.push_back(startingAt);
        m_chooser = std::move(completion);
    }

    [[nodiscard]] bool isChooserOpen() const { return bool(m_chooser); }
    /// The user picks `folder`, or cancels with none.
    void answerChooser(const std::optional<QString> &folder) { std::exchange(m_chooser, {})(folder); }

    /// A factory that hands the coordinator this panel; it must outlive the coordinator.
    [[nodiscard]] NamingCoordinator::PanelFactory factory()
    {
        return [this](NamingCoordinator &) { return std::make_unique<Handle>(*this); };
    }

private:
    // The coordinator owns what the factory makes; the test keeps the panel itself.
    class Handle final : public NamingPanelPresenting {
    public:
        explicit Handle(FakeNamingPanel &panel) : m_panel(panel) {}
        void show() override { m_panel.show(); }
        void closeSilently() override { m_panel.closeSilently(); }
        void chooseFolder(const std::optional<QString> &startingAt,
                          std::function<void(const std::optional<QString> &)> completion) override
        {
            m_panel.chooseFolder(startingAt, std::move(completion));
        }

    private:
        FakeNamingPanel &m_panel;
    };

    std::function<void(const std::optional<QString> &)> m_chooser;
};

} // namespace glimpsehold::test
