#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>
#include <QWidget>

namespace glimpsehold {

class TrayController;
class TrayHeaderButton;
class TrayPresentation;
class TrayThumbnailPile;

/// The plain header of a floating or top-centre tray, 54 points high: open,
/// the title (or the drop-status capsule), the Inbox badge and the pin;
/// closed, the thumbnail pile, "Glimpsehold" and how many captures wait. A
/// click on the closed one opens the tray, except the floating island's,
/// whose presses move the island.
class TrayPlainHeader final : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 54;

    TrayPlainHeader(TrayController &tray, const TrayPresentation &presentation, bool compact,
                    QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] TrayHeaderButton *pinButton() const { return m_pin; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void refresh();

    TrayController &m_tray;
    const TrayPresentation &m_presentation;
    bool m_compact;
    TrayHeaderButton *m_pin = nullptr;
    TrayThumbnailPile *m_pile = nullptr;
};

/// The two wings beside a camera notch in an open notch tray: the title (or
/// the capsule) on the left, the Inbox badge and the pin on the right.
class TrayNotchWings final : public QWidget {
    Q_OBJECT
public:
    TrayNotchWings(TrayController &tray, const TrayPresentation &presentation, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] qreal wingWidth() const;

    TrayController &m_tray;
    const TrayPresentation &m_presentation;
    TrayHeaderButton *m_pin;
};

/// The closed notch: clear over a camera notch, black where the tray draws
/// it; a click opens the tray.
class TrayNotchCompact final : public QAbstractButton {
    Q_OBJECT
public:
    TrayNotchCompact(TrayController &tray, const TrayPresentation &presentation, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TrayPresentation &m_presentation;
};

/// The closed floating island: the brand mark, which pulses with an accent
/// ring when captures arrive. Presses reach the panel, which moves the
/// island or opens it; assistive technologies press it as a button.
class TrayIslandIcon final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 44;

    explicit TrayIslandIcon(TrayController &tray, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {side, side}; }

    /// Under reduced motion the ring shows and hides without growing the mark.
    void setPulsing(bool pulsing, bool reduceMotion);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_pulsing = false;
    qreal m_pulse = 0; // 0 at rest, 1 pulsing
    bool m_scales = true;
    QVariantAnimation m_pulseAnimation;
};

} // namespace glimpsehold
