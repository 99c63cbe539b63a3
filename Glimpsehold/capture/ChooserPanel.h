#pragma once

#include <QWidget>

#include <functional>

class QKeyEvent;

namespace glimpsehold {

/// The floating card that holds the capture chooser: a popup, so it takes
/// the keyboard without bringing the app to the front, and a click outside
/// closes it. Only ever built by CaptureChooser.
class ChooserPanel : public QWidget {
    Q_OBJECT
public:
    ChooserPanel();

    /// Offered every key press first; answers whether it handled it.
    std::function<bool(QKeyEvent *)> onKey;
    /// Run when the panel loses the keyboard: closed by a click outside, or hidden.
    std::function<void()> onResignKey;

    /// Hosts `content` and takes its size.
    void setContent(QWidget *content);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

} // namespace glimpsehold
