#pragma once

#include "library/ShellIconButton.h"

#include <optional>

namespace glimpsehold {

/// A section button of the activity rail: its symbol filled and in the text
/// colour while its section shows, else outlined in the secondary colour,
/// with an optional count on an accent capsule at its top-trailing corner.
/// Checked exactly while selected, which is how assistive technology hears it.
class RailButton final : public ShellIconButton {
    Q_OBJECT
public:
    static constexpr QSize frame{40, 40};

    /// `symbol` names the outline; its filled form adds ".fill".
    RailButton(const QString &symbol, const QString &help, QWidget *parent = nullptr);

    [[nodiscard]] bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);

    [[nodiscard]] const std::optional<QString> &badge() const { return m_badge; }
    void setBadge(const std::optional<QString> &badge);
    /// Where the badge is drawn, in the button's coordinates.
    [[nodiscard]] QRectF badgeFrame() const;

protected:
    [[nodiscard]] QColor labelColor(const ThemeLook &look) const override;
    void paintLabel(QPainter &painter, const ThemeLook &look) override;
    void nextCheckState() override {} // the router decides what is selected

private:
    QString m_outline;
    std::optional<QString> m_badge;
};

} // namespace glimpsehold
