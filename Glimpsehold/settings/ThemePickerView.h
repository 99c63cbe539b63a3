#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace glimpsehold {

class AppearanceController;
class ThemeCard;

/// The grid of the twelve colour themes. Clicking a card makes its theme the
/// app's theme; the check mark follows the controller's theme, wherever it
/// was changed. As many columns as fit the width it is given.
class ThemePickerView final : public QWidget {
    Q_OBJECT
public:
    explicit ThemePickerView(AppearanceController &appearance, QWidget *parent = nullptr);

    [[nodiscard]] const QList<ThemeCard *> &cards() const { return m_cards; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showSelection();

    QPointer<AppearanceController> m_appearance;
    QList<ThemeCard *> m_cards;
};

} // namespace glimpsehold
