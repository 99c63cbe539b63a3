#pragma once

#include "library/CardAction.h"

#include <QMenu>

namespace glimpsehold {

/// The context menu of one screenshot: its card actions in list order, the
/// destructive ones written in the theme's warning colour.
class CardActionMenu final : public QMenu {
    Q_OBJECT
public:
    explicit CardActionMenu(const QList<CardAction> &actions, QWidget *parent = nullptr);

    /// Whether the menu item runs a destructive card action.
    [[nodiscard]] static bool isDestructive(const QAction *action);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};

} // namespace glimpsehold
