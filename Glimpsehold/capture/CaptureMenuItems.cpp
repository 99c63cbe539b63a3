/*
 * Creates one action per capture mode and keeps them enabled only while the coordinator exists and
 * is idle. Triggering an action asks the coordinator for that mode's capture. The actions belong
 * to this object, so they disappear from a widget they were added to when it is deleted.
 */
#include "capture/CaptureMenuItems.h"

#include "capture/CaptureLooks.h"
#include "services/capture/CaptureCoordinator.h"

#include <QAction>
#include <QWidget>

namespace glimpsehold {

CaptureMenuItems::CaptureMenuItems(CaptureCoordinator &capture, QObject *parent) : QObject(parent), m_capture(&capture)
{
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        auto *action = new QAction(CaptureLooks::symbol(systemImage(mode)), label(mode), this);
        connect(action, &QAction::triggered, this, [this, mode] {
            // The coordinator is not owned and may be gone before the menu.
            if (m_capture)
                m_capture->capture(mode);
        });
        m_actions.append(action);
    }
    connect(&capture, &CaptureCoordinator::isCapturingChanged, this, &CaptureMenuItems::refresh);
    // The signal reports changes only; a capture already running has to be read once here.
    refresh();
}

QString CaptureMenuItems::label(CaptureMode mode)
{
    return u"Capture "_qs + title(mode);
}

void CaptureMenuItems::addTo(QWidget *widget) const
{
    widget->addActions(m_actions);
}

void CaptureMenuItems::refresh()
{
    const bool enabled = m_capture && !m_capture->isCapturing();
    for (QAction *action : std::as_const(m_actions))
        action->setEnabled(enabled);
}

} // namespace glimpsehold
