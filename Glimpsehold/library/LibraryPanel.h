#pragma once

#include "models/DynamicColor.h"
#include "models/AppTheme.h"

#include <QPointer>
#include <QWidget>

namespace glimpsehold {

/// One of the library window's two panels, the section content and the
/// inspector: its content on a fill in a rectangle with 9-pixel rounded
/// corners, cut to that shape, and a 1-pixel border inside its edge. The
/// window's chrome colour lies around it, so the corners are cut by
/// painting that colour over them.
class LibraryPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 9;
    using Fill = DynamicColor (*)(AppTheme);

    explicit LibraryPanel(Fill fill, QWidget *parent = nullptr);

    /// Puts `content` in the panel, filling it; the earlier content is deleted.
    void setContent(QWidget *content);
    [[nodiscard]] QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Fill m_fill;
    QPointer<QWidget> m_content;
    QWidget *m_edge = nullptr;
};

} // namespace glimpsehold
