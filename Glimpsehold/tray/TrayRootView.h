#pragma once

#include "models/TrayRootRules.h"
#include "platform/time/TaskSlot.h"

#include <QPointer>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVBoxLayout;

namespace glimpsehold {

class TrayController;
class TrayFooterView;
class TrayIslandIcon;
class TrayPresentation;
class TraySaveView;

/// The root view of one tray panel: the open layer (header, content, footer)
/// over the closed form, cross-faded as the tray opens and closes, with the
/// rim, the outline of a file drag and the grip. It takes dropped image
/// files, pulses the floating island when captures arrive, and asks the
/// panel to refit when what sizes the tray changes. The panel paints the
/// glass beneath it. The captures themselves are the content view it is
/// given.
class TrayView final : public QWidget {
    Q_OBJECT
public:
    static constexpr Duration pulseDuration = std::chrono::milliseconds(650);

    struct Options {
        /// Fades need a compositor; without one the layers switch at once.
        bool fades = false;
        bool reduceMotion = false;
    };

    TrayView(TrayController &tray, const TrayPresentation &presentation, QWidget *content, Options options,
             QWidget *parent = nullptr);
    ~TrayView() override;

    [[nodiscard]] QWidget *expandedLayer() const { return m_expanded; }
    [[nodiscard]] QWidget *compactLayer() const { return m_compact; }
    [[nodiscard]] QWidget *content() const { return m_content; }
    /// The open inline form, while a save session is open.
    [[nodiscard]] TraySaveView *saveForm() const { return m_form; }
    [[nodiscard]] TrayFooterView *footer() const { return m_footer; }
    [[nodiscard]] bool isCapturePulsing() const { return m_capturePulsing; }
    [[nodiscard]] bool showsDropHighlight() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    /// Builds the header and the closed form the panel's kind asks for.
    void rebuildBands();
    void layoutLayers();
    void saveSessionChanged();
    void inboxChanged();
    void collapsedChanged();
    void startPulse();
    void setCapturePulsing(bool pulsing);
    void fadeLayer(QGraphicsOpacityEffect *effect, QVariantAnimation &animation, QWidget *layer, bool shown,
                   int milliseconds);

    TrayController &m_tray;
    const TrayPresentation &m_presentation;
    Options m_options;
    QWidget *m_expanded;
    QVBoxLayout *m_expandedLayout;
    QWidget *m_headerZone = nullptr;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    QWidget *m_content;
    TraySaveView *m_form = nullptr;
    TrayFooterView *m_footer;
    QWidget *m_compact;
    QVBoxLayout *m_compactLayout;
    QWidget *m_compactForm = nullptr;
    TrayIslandIcon *m_island = nullptr;
    QWidget *m_chrome;
    QGraphicsOpacityEffect *m_expandedOpacity;
    QGraphicsOpacityEffect *m_compactOpacity;
    QVariantAnimation m_expandedFade;
    QVariantAnimation m_compactFade;
    std::optional<TrayRootRules::HeaderZone> m_builtZone;
    std::optional<TrayRootRules::CompactForm> m_builtForm;
    QList<QUuid> m_inboxIDs;
    bool m_capturePulsing = false;
    TaskSlot m_capturePulseTask;
    /// Keeps what decides the tray's size, to refit only on a change.
    std::optional<qreal> m_formHeight;
    bool m_hadRemoval = false;
    qsizetype m_pendingTrashCount = 0;
};

} // namespace glimpsehold
