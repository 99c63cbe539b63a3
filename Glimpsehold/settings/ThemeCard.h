#pragma once

#include "models/AppTheme.h"

#include <QAbstractButton>

namespace glimpsehold {

/// One theme of the theme picker: a miniature window in the theme's colours,
/// its title with a check mark when selected, and its light or dark note.
/// Clicking anywhere on it, padding included, reports clicked().
class ThemeCard final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int padding = 9;
    static constexpr int spacing = 8;      // between the preview, the title row and the note
    static constexpr int previewHeight = 56;
    static constexpr double cornerRadius = 12;

    explicit ThemeCard(AppTheme theme, QWidget *parent = nullptr);

    [[nodiscard]] AppTheme theme() const { return m_theme; }
    [[nodiscard]] bool isSelectedTheme() const { return m_isSelected; }
    void setSelectedTheme(bool selected);

    /// Every card's height: the same for all, from the fonts.
    [[nodiscard]] static int cardHeight();
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintPreview(QPainter &painter, const QRectF &frame) const;

    AppTheme m_theme;
    bool m_isSelected = false;
};

} // namespace glimpsehold
