/*
 * Shows the appearance preferences as a row of joined buttons, one of them chosen, and keeps them
 * in step with an AppearanceController. A click writes the preference to the controller; the
 * controller's change signals run showState, which checks the matching button and sets whether the
 * row is enabled. Toggles, palette changes and enabled changes lead on to tintSymbols, which
 * redraws the icons. A button's id in the group is its preference's index in allCases, and the
 * methods rely on that match.
 */
#include "settings/AppearancePicker.h"

#include "looks/AppearanceController.h"
#include "looks/FocusRing.h"
#include "looks/Symbols.h"
#include "models/SettingsRules.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace glimpsehold {

namespace {
constexpr int segmentSymbolSide = 14;
constexpr qreal segmentRadius = 4;

/// One segment. The chosen one is filled with the accent, its words and
/// symbol in the colour drawn on the accent: Fusion's pressed look barely
/// differs from the others on a dark window.
class Segment final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!isChecked()) {
            QToolButton::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The Inactive group is left out, so the choice stays as clear in a background window.
        // When disabled, the fill is the Active accent at 45% opacity and the text colour comes
        // from the Disabled group.
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
        QColor fill = palette().color(QPalette::Active, QPalette::Highlight);
        if (!isEnabled())
            fill.setAlphaF(0.45f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), segmentRadius, segmentRadius);
        painter.fillPath(shape, fill);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // A style may shift the label of a sunken or checked button; with these flags cleared it
        // is laid out as for a button at rest.
        option.state &= ~(QStyle::State_Sunken | QStyle::State_On | QStyle::State_Raised);
        option.palette.setColor(QPalette::ButtonText, palette().color(group, QPalette::HighlightedText));
        // Draws the label alone, since the complete tool button would put its own panel over the
        // accent fill.
        style()->drawControl(QStyle::CE_ToolButtonLabel, &option, &painter, this);
        if (hasFocus() && option.state.testFlag(QStyle::State_KeyboardFocusChange))
            FocusRing::paint(painter, QRectF(rect()), segmentRadius, palette().color(QPalette::HighlightedText));
    }
};
} // namespace

AppearancePicker::AppearancePicker(AppearanceController &appearance, QWidget *parent)
    : QWidget(parent), m_appearance(&appearance), m_segments(new QButtonGroup(this))
{
    setAccessibleName(u"Native appearance"_qs);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QList<AppearancePreference> preferences = allCases<AppearancePreference>();
    for (qsizetype index = 0; index < preferences.size(); ++index) {
        auto *segment = new Segment(this);
        segment->setText(title(preferences[index]));
        segment->setAccessibleName(title(preferences[index]));
        segment->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        segment->setCheckable(true);
        segment->setAutoRaise(false);
        m_segments->addButton(segment, int(index));
        layout->addWidget(segment);
    }
    m_segments->setExclusive(true);
    // The chosen segment's symbol takes the colour drawn on the accent.
    connect(m_segments, &QButtonGroup::idToggled, this, [this] { tintSymbols(); });
    // idClicked follows clicks and not setChecked, so showState can check a segment without
    // writing the preference back.
    connect(m_segments, &QButtonGroup::idClicked, this, [this](int index) {
        if (m_appearance)
            m_appearance->setPreference(allCases<AppearancePreference>().value(index));
    });
    connect(&appearance, &AppearanceController::preferenceChanged, this, &AppearancePicker::showState);
    connect(&appearance, &AppearanceController::themeChanged, this, &AppearancePicker::showState);
    showState();
    // showState reaches tintSymbols only through a toggle or an enabled change; this call colours
    // the icons even when neither happened.
    tintSymbols();
}

void AppearancePicker::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The colour is baked into each pixmap, so either change means drawing the icons again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        tintSymbols();
}

void AppearancePicker::showState()
{
    if (!m_appearance)
        return;
    const int checked = int(allCases<AppearancePreference>().indexOf(m_appearance->preference()));
    // indexOf gives -1 for a preference missing from the list. No button has that id, so the
    // checked segment then stays as it was.
    if (QAbstractButton *segment = m_segments->button(checked))
        segment->setChecked(true);
    setEnabled(SettingsRules::appearancePickerEnabled(m_appearance->theme()));
}

void AppearancePicker::tintSymbols()
{
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QList<AppearancePreference> preferences = allCases<AppearancePreference>();
    for (qsizetype index = 0; index < preferences.size(); ++index) {
        QAbstractButton *segment = m_segments->button(int(index));
        const QColor color =
            palette().color(group, segment->isChecked() ? QPalette::HighlightedText : QPalette::ButtonText);
        segment->setIcon(QIcon(Symbols::pixmap(systemImage(preferences[index]), segmentSymbolSide, color,
                                               devicePixelRatioF())));
    }
}

} // namespace glimpsehold
