/*
 * Stores what the notice view draws and signals each real change; the two sizes share one signal,
 * so changing both notifies twice.
 */
#include "notices/NotchNoticePresentation.h"

namespace glimpsehold {

void NotchNoticePresentation::setNotice(const std::optional<NotchNotice> &notice)
{
    if (notice == m_notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}

void NotchNoticePresentation::setNotchSize(QSizeF size)
{
    if (size == m_notchSize)
        return;
    m_notchSize = size;
    emit geometryChanged();
}

void NotchNoticePresentation::setSize(QSizeF size)
{
    if (size == m_size)
        return;
    m_size = size;
    emit geometryChanged();
}

void NotchNoticePresentation::setIsPresented(bool presented, std::optional<NotchNoticeMotion> motion)
{
    // A repeated value also drops the motion passed with it.
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    // Stored before the signal, because the view reads the motion in its handler.
    m_motion = std::move(motion);
    emit isPresentedChanged();
}

} // namespace glimpsehold
