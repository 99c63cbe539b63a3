#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QUuid>

namespace glimpsehold {

class ScreenshotGrid;

/// What assistive technology sees of a screenshot grid: a list whose items
/// are buttons named after their screenshots, with the hint of the primary
/// action ("Press Return to name and save"), Press as the primary action and
/// one named action for each card action ("Copy Image", "Move to Trash…"),
/// built when asked for, so they follow the item's state.
class ScreenshotGridAccessible final : public QAccessibleWidget {
public:
    explicit ScreenshotGridAccessible(ScreenshotGrid *grid);
    ~ScreenshotGridAccessible() override;

    /// The factory QAccessible asks for every object; answers only for grids.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface *child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override;
    [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override;
    [[nodiscard]] QAccessibleInterface *focusChild() const override;

private:
    [[nodiscard]] ScreenshotGrid *grid() const;

    // One interface per record asked about, kept while the grid lives.
    mutable QHash<QUuid, QAccessible::Id> m_items;
};

} // namespace glimpsehold
