#pragma once

#include <QWidget>

namespace glimpsehold {

/// The tray's welcome while the Inbox is empty: a drop symbol, a title and a
/// two-line invitation, centred in the space it is given.
class TrayEmptyState final : public QWidget {
    Q_OBJECT
public:
    explicit TrayEmptyState(QWidget *parent = nullptr);

    [[nodiscard]] static QString title();
    [[nodiscard]] static QString message();

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace glimpsehold
