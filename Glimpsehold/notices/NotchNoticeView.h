#pragma once

#include "platform/time/TaskSlot.h"
#include "notices/NotchNoticePresentation.h"

#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QGraphicsOpacityEffect;

namespace glimpsehold {

class TrayHoverButton;

/// Draws the current notice in the tray's dark chrome: the wings beside the
/// notch after a capture, the greeting that reveals the brand mark and the
/// title, or a card with a title, an explanation and one action.
class NotchNoticeView : public QWidget {
    Q_OBJECT
public:
    /// `enableCapture` and `openLibrary` run when their buttons are clicked.
    NotchNoticeView(NotchNoticePresentation &presentation, std::function<void()> enableCapture,
                    std::function<void()> openLibrary, Clock &clock = Clock::shared(), QWidget *parent = nullptr);

    /// Read at start and whenever the app becomes active again.
    void setReduceMotion(bool on);
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setTranslucent(bool translucent) { m_translucent = translucent; }

    /// How far the notice is shown (0 hidden … 1 shown) and how that maps to
    /// its look; the greeting's reveal of the brand and title (0 … 1).
    [[nodiscard]] qreal shownProgress() const { return m_shown; }
    [[nodiscard]] qreal contentScale() const;
    [[nodiscard]] qreal contentOffset() const;
    [[nodiscard]] qreal brandReveal() const { return m_reduceMotion ? 1.0 : m_brandReveal; }

    /// `text` wrapped to `width` in at most `maxLines` lines, the last one
    /// ending in "…" when text is left over.
    [[nodiscard]] static QStringList wrappedLines(const QString &text, const QFont &font, qreal width, int maxLines);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct CardLayout;
    [[nodiscard]] CardLayout cardLayout() const;
    void paintWings(QPainter &painter, const NotchNotice &notice);
    void paintReadyCard(QPainter &painter, const NotchNotice &notice);
    void paintStartupCard(QPainter &painter, const NotchNotice &notice);

    void noticeChanged();
    void presentedChanged();
    void restartReveal();
    void setShown(qreal shown);
    void layoutButtons();

    NotchNoticePresentation &m_presentation;
    bool m_reduceMotion = false;
    bool m_translucent = false;

    qreal m_shown = 0;
    QVariantAnimation m_shownAnimation;
    qreal m_brandReveal = 0;
    QVariantAnimation m_revealAnimation;
    TaskSlot m_revealDelay;
    std::optional<NotchNotice::Kind> m_lastKind;
    int m_previousCount = 0;
    int m_countTarget = 0;
    qreal m_countProgress = 1;
    QVariantAnimation m_countAnimation;

    QAbstractButton *m_enableCapture;
    TrayHoverButton *m_openLibrary;
    QGraphicsOpacityEffect *m_enableCaptureOpacity;
    QGraphicsOpacityEffect *m_openLibraryOpacity;
};

} // namespace glimpsehold
