#pragma once

#include "models/Animation.h"
#include "models/PanelResizeRules.h"

#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace glimpsehold {

class LibraryPanel;

/// The library window's middle row, leading to trailing: the activity rail,
/// the section's panel, and while the inspector shows, the resize handle and
/// the inspector's panel at its width. Showing and hiding the inspector
/// slides it in from the trailing edge with a fade while the section panel
/// narrows or widens with it; with reduced motion only the fade remains.
class LibraryBody final : public QWidget {
    Q_OBJECT
public:
    static constexpr int railPadding = 6;     // after the rail
    static constexpr int trailingPadding = 6; // after the last panel
    static constexpr int handleGap = PanelResizeRules::layoutWidth;   // the handle's share of the row
    static constexpr int handleOverlap = PanelResizeRules::overlap;   // its strip reaches this far into each panel

    /// Takes `rail` and the two panels as children; `handle` may be null.
    LibraryBody(QWidget *rail, LibraryPanel *section, QWidget *handle, LibraryPanel *inspector,
                bool reduceMotion, QWidget *parent = nullptr);

    /// Shows or hides the inspector with `motion`.
    void setInspectorShown(bool shown, const Animation &motion);
    [[nodiscard]] bool isInspectorShown() const { return m_shown; }
    /// The inspector's width while it shows.
    void setInspectorWidth(double width);

    /// Where each part lies with the inspector `progress` of the way in
    /// (0 hidden, 1 shown), in a row of `size`: pure geometry.
    struct Frames {
        QRect rail;
        QRect section;
        QRect handle;
        QRect inspector;
    };
    [[nodiscard]] static Frames frames(QSize size, int railWidth, int inspectorWidth, qreal progress);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    void setProgress(qreal progress);

    QWidget *m_rail;
    LibraryPanel *m_section;
    QWidget *m_handle;
    LibraryPanel *m_inspector;
    QGraphicsOpacityEffect *m_fade = nullptr;
    bool m_reduceMotion;
    bool m_shown = false;
    int m_inspectorWidth = 300;
    qreal m_slide = 0;   // how far the inspector has moved in
    qreal m_opacity = 0; // how far it has faded in
    QVariantAnimation m_motion;
};

} // namespace glimpsehold
