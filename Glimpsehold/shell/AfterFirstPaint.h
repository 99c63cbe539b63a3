#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace glimpsehold {

/// Runs work that can wait until a window of the app has painted for the
/// first time, so it never holds back what the user sees at launch; or after
/// `latest` when nothing paints by then (a launch into the tray alone).
class AfterFirstPaint final : public QObject {
    Q_OBJECT
public:
    /// `work` runs once, on the GUI thread, on the turn of the event loop
    /// after that paint; never if `owner` is destroyed first.
    static void run(QObject *owner, std::function<void()> work,
                    std::chrono::milliseconds latest = std::chrono::seconds(2));

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AfterFirstPaint(QObject *owner, std::function<void()> work);
    void finish();

    std::function<void()> m_work;
};

} // namespace glimpsehold
