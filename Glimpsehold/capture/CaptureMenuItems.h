#pragma once

#include "models/ScreenshotRecord.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace glimpsehold {

class CaptureCoordinator;

/// One menu item per capture mode, "Capture Entire Screen", "Capture Window"
/// and "Capture Selected Area" with their symbols, each starting a capture of
/// its mode. All are disabled while a capture runs. They carry no shortcut.
class CaptureMenuItems : public QObject {
    Q_OBJECT
public:
    explicit CaptureMenuItems(CaptureCoordinator &capture, QObject *parent = nullptr);

    /// In the order of the modes.
    [[nodiscard]] const QList<QAction *> &actions() const { return m_actions; }
    /// Adds the items to a menu or a tool bar.
    void addTo(QWidget *widget) const;

    /// "Capture " and the mode's title.
    [[nodiscard]] static QString label(CaptureMode mode);

private:
    void refresh();

    QPointer<CaptureCoordinator> m_capture;
    QList<QAction *> m_actions;
};

} // namespace glimpsehold
