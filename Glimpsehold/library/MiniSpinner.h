#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace glimpsehold {

/// A small indeterminate progress indicator: spokes that fade round a
/// circle, turning only while the spinner is on screen.
class MiniSpinner final : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 11;

    explicit MiniSpinner(QWidget *parent = nullptr);

    [[nodiscard]] bool isTurning() const { return m_turn.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_leadingSpoke = 0;
    QVariantAnimation m_turn;
};

} // namespace glimpsehold
