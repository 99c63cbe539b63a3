/*
 * A popup that hosts one widget and passes its keys and its disappearance to two callbacks. It
 * decides nothing itself: the owner sets the callbacks and clears them before hiding it on
 * purpose.
 */
#include "capture/ChooserPanel.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace glimpsehold {

ChooserPanel::ChooserPanel() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAccessibleName(u"Capture"_qs);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void ChooserPanel::setContent(QWidget *content)
{
    layout()->addWidget(content);
    adjustSize();
    // The size is final on return, so the owner can place and mask the panel before showing it.
    setFixedSize(sizeHint());
}

void ChooserPanel::keyPressEvent(QKeyEvent *event)
{
    if (onKey && onKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChooserPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (onResignKey)
        onResignKey();
}

} // namespace glimpsehold
