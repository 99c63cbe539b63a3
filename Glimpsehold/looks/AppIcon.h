#pragma once

#include "looks/AppIconCache.h"

#include <QWidget>

#include <optional>

namespace glimpsehold {

/// The icon of a screenshot's source application in a square of `size`
/// points; the "app.dashed" symbol at 85 % of it, in the text colour, when the
/// application has no identifier or is not installed.
class AppIcon : public QWidget {
    Q_OBJECT
public:
    AppIcon(std::optional<QString> bundleIdentifier, double size, QWidget *parent = nullptr,
            AppIconCache &cache = AppIconCache::shared());

    [[nodiscard]] std::optional<QString> bundleIdentifier() const { return m_bundleIdentifier; }
    void setBundleIdentifier(std::optional<QString> bundleIdentifier);
    [[nodiscard]] double iconSize() const { return m_size; }
    void setIconSize(double size);

    [[nodiscard]] QSize sizeHint() const override;

    /// The placeholder's share of the square.
    static constexpr double placeholderScale = 0.85;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> m_bundleIdentifier;
    double m_size;
    AppIconCache &m_cache;
};

} // namespace glimpsehold
