#include "settings/AppearancePicker.h"

#include "looks/AppearanceController.h"
#include "looks/Symbols.h"
#include "models/SettingsRules.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace glimpsehold {

namespace {
constexpr int segmentSymbolSide = 14;
}

AppearancePicker::AppearancePicker(AppearanceController &appearance, QWidget *parent)
    : QWidget(parent), m_appearance(&appearance), m_segments(new QButtonGroup(this))
{
    setAccessibleName(u"Native appearance"_qs);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QList<AppearancePreference> preferences = allCases<AppearancePreference>();
    for (qsizetype index = 0; index < preferences.size(); ++index) {
        auto *segment = new QToolButton(this);
        segment->setText(title(preferences[index]));
        segment->setAccessibleName(title(preferences[index]));
        segment->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        segment->setCheckable(true);
        segment->setAutoRaise(false);
        m_segments->addButton(segment, int(index));
        layout->addWidget(segment);
    }
    m_segments->setExclusive(true);
    connect(m_segments, &QButtonGroup::idClicked, this, [this](int index) {
        if (m_appearance)
            m_appearance->setPreference(allCases<AppearancePreference>().value(index));
    });
    connect(&appearance, &AppearanceController::preferenceChanged, this, &AppearancePicker::showState);
    connect(&appearance, &AppearanceController::themeChanged, this, &AppearancePicker::showState);
    showState();
    tintSymbols();
}

void AppearancePicker::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        tintSymbols();
}

void AppearancePicker::showState()
{
    if (!m_appearance)
        return;
    const int checked = int(allCases<AppearancePreference>().indexOf(m_appearance->preference()));
    if (QAbstractButton *segment = m_segments->button(checked))
        segment->setChecked(true);
    setEnabled(SettingsRules::appearancePickerEnabled(m_appearance->theme()));
}

void AppearancePicker::tintSymbols()
{
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor color = palette().color(group, QPalette::ButtonText);
    const QList<AppearancePreference> preferences = allCases<AppearancePreference>();
    for (qsizetype index = 0; index < preferences.size(); ++index) {
        QAbstractButton *segment = m_segments->button(int(index));
        segment->setIcon(QIcon(Symbols::pixmap(systemImage(preferences[index]), segmentSymbolSide, color,
                                               devicePixelRatioF())));
    }
}

} // namespace glimpsehold
