#pragma once

#include "services/tray/TrayPanelPresenting.h"

#include <QStringList>

namespace glimpsehold::test {

/// A tray panel that shows nothing and writes down what it was asked, in
/// order. The folder chooser waits until the test answers it.
class RecordingTrayPanel final : public TrayPanelPresenting {
public:
    QStringList calls;
    /// Where the open chooser started; its completion, until answered.
    std::optional<QString> chooserStart;
    std::function<void(std::optional<QString>)> chooserCompletion;
    std::optional<QRectF> anchor;

    void show() override { calls << u"show"_qs; }
    void hide() override { calls << u"hide"_qs; }
    void dispose() override { calls << u"dispose"_qs; }
    void setCollapsed(bool collapsed) override { calls << (collapsed ? u"collapse"_qs : u"expand"_qs); }
    void refreshContentLayout() override { calls << u"refit"_qs; }
    void islandMoveChanged(bool moving) override { calls << (moving ? u"island move"_qs : u"island still"_qs); }
    void inlineEditingChanged(bool editing) override { calls << (editing ? u"key"_qs : u"not key"_qs); }
    void chooseSaveFolder(const std::optional<QString> &startingAt,
                          std::function<void(std::optional<QString>)> completion) override
    {
        calls << u"choose folder"_qs;
        chooserStart = startingAt;
        chooserCompletion = std::move(completion);
    }
    void presentationModeChanged() override { calls << u"mode changed"_qs; }
    std::optional<QRectF> noticeAnchor() const override { return anchor; }
    std::optional<QRectF> noticeAnchor(std::optional<std::uint32_t>) const override { return anchor; }

    /// Ends the open chooser with `folder` (none: cancelled).
    void answerChooser(const std::optional<QString> &folder)
    {
        auto completion = std::exchange(chooserCompletion, nullptr);
        completion(folder);
    }
    /// What was asked since the last look.
    QStringList takeCalls() { return std::exchange(calls, {}); }
};

} // namespace glimpsehold::test
