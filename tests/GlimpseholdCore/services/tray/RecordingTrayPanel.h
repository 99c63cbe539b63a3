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
    /// Where a panel that may be destroyed during the test also writes its
    /// calls, each after `name` and ": ".
    QStringList *sharedLog = nullptr;
    QString name;

    void show() override { record(u"show"_qs); }
    void hide() override { record(u"hide"_qs); }
    void dispose() override { record(u"dispose"_qs); }
    void setCollapsed(bool collapsed) override { record((collapsed ? u"collapse"_qs : u"expand"_qs)); }
    void refreshContentLayout() override { record(u"refit"_qs); }
    void islandMoveChanged(bool moving) override { record((moving ? u"island move"_qs : u"island still"_qs)); }
    void requestKeyboard(TrayKeyboardRequest request) override
    {
        switch (request) {
        case TrayKeyboardRequest::take:
            record(u"take keyboard"_qs);
            return;
        case TrayKeyboardRequest::leave:
            record(u"leave keyboard"_qs);
            return;
        case TrayKeyboardRequest::giveBack:
            record(u"give keyboard back"_qs);
            return;
        }
    }
    void chooseSaveFolder(const std::optional<QString> &startingAt,
                          std::function<void(std::optional<QString>)> completion) override
    {
        record(u"choose folder"_qs);
        chooserStart = startingAt;
        chooserCompletion = std::move(completion);
    }
    void presentationModeChanged() override { record(u"mode changed"_qs); }
    std::optional<QRectF> noticeAnchor() const override { return anchor; }
    std::optional<QRectF> noticeAnchor(std::optional<std::uint32_t>) const override { return anchor; }

    /// Ends the open chooser with `folder` (none: cancelled).
    void answerChooser(const std::optional<QString> &folder)
    {
        auto completion = std::exchange(chooserCompletion, nullptr);
        completion(folder);
    }
    void record(const QString &call)
    {
        calls << call;
        if (sharedLog)
            *sharedLog << name + u": "_qs + call;
    }
    /// What was asked since the last look.
    QStringList takeCalls() { return std::exchange(calls, {}); }
};

} // namespace glimpsehold::test
