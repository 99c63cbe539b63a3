#pragma once

#include "models/TrayMode.h"
#include "platform/time/TaskSlot.h"
#include "services/tray/TrayDesktop.h"

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace glimpsehold {

/// What the desktop around one display's panel means for its tray: whether
/// the pointer is over the tray, whether a press landed outside it, and
/// whether a full-screen window hides the closed top-centre tray.
///
/// The pointer is sampled 30 times a second only while a sample can differ:
/// while it is over or right beside the tray, while the panel moves or is
/// dragged, and while the hidden tray's pointer moves. Otherwise nothing is
/// sampled until the pointer comes over the panel's window (pointerEntered())
/// or, hidden, moves at all. The window list is read only while the closed
/// top-centre tray is shown, when the desktop says windows changed, at most
/// once a pause. Timed by the given clock (docs/tray.md).
class TrayPanelPolicy final : public QObject {
    Q_OBJECT
public:
    static constexpr int samplesPerSecond = 30;
    static constexpr Duration sampleInterval{1000 / samplesPerSecond};
    /// The closed top-centre tray looks whether a full-screen window covers
    /// its screen at most once in this.
    static constexpr Duration fullScreenCheckPause{500};

    /// What the policy reads of its panel, which keeps the window.
    struct Panel {
        /// Where the window stands; none while there is none.
        std::function<std::optional<QRectF>()> windowFrame;
        /// Whether the window is mapped.
        std::function<bool()> isWindowVisible;
        /// The frame of the screen the panel stands on; none without screens.
        std::function<std::optional<QRectF>()> screenFrame;
        /// Whether `point` is over the tray's outline drawn in `frame`, cut
        /// around `notch` (the notch counts with its edges).
        std::function<bool(const QPointF &point, const QRectF &frame, const std::optional<QRectF> &notch)>
            isOverOutline;
    };

    /// `pointer` is where the pointer is, in global coordinates.
    TrayPanelPolicy(Clock &clock, std::function<QPointF()> pointer, Panel panel,
                    std::unique_ptr<TrayDesktop> desktop, QObject *parent = nullptr);
    ~TrayPanelPolicy() override;

    // --- what the panel reports

    /// Shown (until hidden()): presses count, the pointer is followed.
    void shown();
    void hidden();
    /// The window went for good.
    void windowDisposed();
    void setMode(TrayMode mode);
    void setCollapsed(bool collapsed);
    /// The panel starts moving to `frame`, cut around `notch`: until
    /// frameSettled(), the tray counts as standing there, and the pointer is
    /// sampled throughout and once after.
    void frameChanging(const QRectF &frame, const std::optional<QRectF> &notch);
    void frameSettled();
    /// The tray stands at `frame` now, not moving (an island or an edge
    /// being dragged).
    void setFrame(const QRectF &frame);
    /// The island or an edge is being dragged: the pointer is followed
    /// throughout.
    void setDragged(bool dragged);
    /// The pointer came over the panel's window (a crossing, a move, a file
    /// dragged over it): sampled at once and from then on.
    void pointerEntered();
    /// Samples the pointer now; samples go on while one can differ.
    void samplePointer();

    [[nodiscard]] bool isSamplingPointer() const { return m_samples.isActive(); }
    /// The closed top-centre tray is out of sight and lets clicks through;
    /// the pointer at the screen's top edge still opens it.
    [[nodiscard]] bool isHiddenByFullScreen() const { return m_hiddenByFullScreen; }

signals:
    /// Every sample: whether the pointer is over the tray.
    void sampled(bool overTray);
    /// A press landed outside the tray's frame while it was shown.
    void pressedOutside();
    void hiddenByFullScreenChanged(bool hidden);

private:
    void pressed();
    void pointerMoved();
    void windowsChanged();

    /// The frame the tray counts as standing at: where it is going while it moves.
    [[nodiscard]] QRectF frameNow(const QRectF &window) const;
    /// Samples from now on, the first `atOnce` or after an interval.
    void startSampling(bool atOnce);
    void scheduleSample();
    /// After a sample: goes on while the pointer may be over the tray, the
    /// panel moves or is dragged, or (hidden) the pointer `moved`.
    void followPointer(const QPointF &pointer, bool moved);
    /// Whether `pointer` is over or right beside what the tray covers.
    [[nodiscard]] bool isNearTray(const QPointF &pointer, const QRectF &window) const;
    /// Whether the closed top-centre tray steps aside now.
    [[nodiscard]] bool stepsAside() const;
    /// The closed top-centre tray follows the windows; the hidden one, the pointer's moves.
    void updateWindowWatch();
    void updateMotionWatch();
    /// Reads the window list now.
    void checkFullScreen();
    void setHiddenByFullScreen(bool hidden);

    std::function<QPointF()> m_pointer;
    Panel m_panel;
    std::unique_ptr<TrayDesktop> m_desktop;
    TaskSlot m_samples;
    bool m_isShown = false;
    TrayMode m_mode = TrayMode::topCenter;
    bool m_collapsed = false;
    QRectF m_frame;
    std::optional<QRectF> m_notch;
    bool m_isMoving = false;
    bool m_isDragged = false;
    bool m_movedSinceSample = false;
    std::unique_ptr<TrayDesktop::Watch> m_pressWatch;
    std::unique_ptr<TrayDesktop::Watch> m_windowWatch;
    std::unique_ptr<TrayDesktop::Watch> m_motionWatch;
    /// The pause after a look at the windows; changes meanwhile are looked at when it ends.
    TaskSlot m_fullScreenPause;
    bool m_windowsChangedMeanwhile = false;
    bool m_screenCovered = false;
    /// The top of the screen found covered: above the tray when it hangs
    /// below a top panel, which the full-screen window hides too.
    qreal m_coveredScreenTop = 0;
    bool m_hiddenByFullScreen = false;
};

} // namespace glimpsehold
