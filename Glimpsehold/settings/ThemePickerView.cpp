/*
 * Lays out one card per theme and ties them to the appearance controller. Selection makes a round
 * trip: a click only sets the controller's theme, and its themeChanged signal brings
 * showSelection() to move the mark. heightForWidth() and resizeEvent() must pass the same card
 * count and card height to ThemePickerRules, or the grid would not fit the height it asked for.
 */
#include "settings/ThemePickerView.h"

#include "looks/AppearanceController.h"
#include "models/ThemePickerRules.h"
#include "settings/ThemeCard.h"

#include <cmath>

namespace glimpsehold {

namespace {
// Three columns at their narrowest.
constexpr int preferredWidth = int(3 * ThemePickerRules::minimumColumnWidth + 2 * ThemePickerRules::spacing);
} // namespace

ThemePickerView::ThemePickerView(AppearanceController &appearance, QWidget *parent)
    : QWidget(parent), m_appearance(&appearance)
{
    setAccessibleName(u"Color theme"_qs);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const AppTheme theme : allCases<AppTheme>()) {
        auto *card = new ThemeCard(theme, this);
        connect(card, &ThemeCard::clicked, this, [this, theme] {
            if (m_appearance)
                m_appearance->setTheme(theme);
        });
        m_cards << card;
    }
    connect(&appearance, &AppearanceController::themeChanged, this, &ThemePickerView::showSelection);
    // No signal has come yet, so the first mark is set by hand, once the cards exist.
    showSelection();
}

int ThemePickerView::heightForWidth(int width) const
{
    // Rounded up, since a height of 300.2 cut to 300 would clip the last row.
    return int(std::ceil(ThemePickerRules::height(width, int(m_cards.size()), ThemeCard::cardHeight())));
}

QSize ThemePickerView::sizeHint() const
{
    return {preferredWidth, heightForWidth(preferredWidth)};
}

QSize ThemePickerView::minimumSizeHint() const
{
    const int narrowest = int(ThemePickerRules::minimumColumnWidth);
    return {narrowest, heightForWidth(narrowest)};
}

void ThemePickerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the cards; frame i belongs to card i.
    const QList<QRectF> frames = ThemePickerRules::cardFrames(width(), int(m_cards.size()), ThemeCard::cardHeight());
    for (qsizetype index = 0; index < m_cards.size(); ++index)
        m_cards[index]->setGeometry(frames[index].toRect());
}

void ThemePickerView::showSelection()
{
    // Once the controller is gone, the mark falls back to the native theme.
    const AppTheme selected = m_appearance ? m_appearance->theme() : AppTheme::native;
    for (ThemeCard *card : std::as_const(m_cards))
        card->setSelectedTheme(card->theme() == selected);
}

} // namespace glimpsehold
