#pragma once

#include "platform/time/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

namespace glimpsehold {

class UserDefaults;

/// Keeps a window's frame in the settings under one key, so the next run
/// opens it where it was. A drag sends a move for every step, so the frame is
/// written once it has stayed still for settlePause (on the clock), and at
/// once when the window hides, when the app quits and when the keeper goes.
class FrameAutosave final : public QObject {
    Q_OBJECT
public:
    static constexpr Duration settlePause = std::chrono::milliseconds(500);

    /// `window` must outlive the keeper.
    FrameAutosave(QWidget &window, QString key, std::shared_ptr<UserDefaults> defaults,
                  Clock &clock = Clock::shared());
    ~FrameAutosave() override;

    /// Puts the window at the frame written before; false when there is none.
    bool restore();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void frameChanged();
    /// Writes a frame that waits to be written, now.
    void saveWaitingFrame();
    void save();

    QPointer<QWidget> m_window;
    QString m_key;
    std::shared_ptr<UserDefaults> m_defaults;
    Clock &m_clock;
    Clock::TimerId m_waiting = 0;
};

} // namespace glimpsehold
