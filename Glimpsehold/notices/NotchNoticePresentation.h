#pragma once

#include "models/NotchNotice.h"

#include <QEasingCurve>
#include <QObject>
#include <QSizeF>

#include <chrono>
#include <optional>

namespace glimpsehold {

/// How a change of isPresented plays out; none means at once.
struct NotchNoticeMotion {
    std::chrono::milliseconds duration;
    QEasingCurve easing;
};

/// What the notice view draws. The controller fills it; the view only reads it.
/// Setting an equal value notifies nobody.
class NotchNoticePresentation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const std::optional<NotchNotice> &notice() const { return m_notice; }
    [[nodiscard]] QSizeF notchSize() const { return m_notchSize; }
    [[nodiscard]] QSizeF size() const { return m_size; }
    [[nodiscard]] bool isPresented() const { return m_isPresented; }
    /// The motion of the latest change of isPresented.
    [[nodiscard]] const std::optional<NotchNoticeMotion> &presentedMotion() const { return m_motion; }

    /// Kept while the panel fades out, so the old notice fades with it.
    void setNotice(const std::optional<NotchNotice> &notice);
    void setNotchSize(QSizeF size);
    void setSize(QSizeF size);
    void setIsPresented(bool presented, std::optional<NotchNoticeMotion> motion);

signals:
    void noticeChanged();
    void geometryChanged();
    void isPresentedChanged();

private:
    std::optional<NotchNotice> m_notice;
    QSizeF m_notchSize{0, 0};
    QSizeF m_size{0, 0};
    bool m_isPresented = false;
    std::optional<NotchNoticeMotion> m_motion;
};

} // namespace glimpsehold
