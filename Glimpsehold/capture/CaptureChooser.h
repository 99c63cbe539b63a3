#pragma once

#include "capture/ChooserPanel.h"
#include "services/capture/CaptureChooserPresenting.h"

#include <QObject>
#include <QPointer>

class QKeyEvent;

namespace glimpsehold {


/// Opens and closes the capture chooser: a card centred on the screen under
/// the pointer that never brings the app to the front. S, W or A or a click
/// on a row chooses; Escape, a click outside or a second show() closes it
/// silently. A new panel is built on every show().
class CaptureChooser final : public CaptureChooserPresenting {
    Q_OBJECT
public:
    using CaptureChooserPresenting::CaptureChooserPresenting;
    ~CaptureChooser() override;

    void show(const std::optional<QString> &shortcut) override;
    void dismiss() override;
    [[nodiscard]] bool isOpen() const override { return !m_panel.isNull(); }

    /// The open panel, or none.
    [[nodiscard]] ChooserPanel *panel() const { return m_panel; }

    /// Where a panel of `size` stands centred in a screen's `visibleFrame`.
    [[nodiscard]] static QPoint centredOrigin(const QRect &visibleFrame, const QSize &size);

private:
    bool handleKey(QKeyEvent *event);
    void choose(CaptureMode mode);
    void close();

    QPointer<ChooserPanel> m_panel;
};

} // namespace glimpsehold
