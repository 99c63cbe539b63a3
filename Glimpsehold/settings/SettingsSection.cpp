/*
 * Builds a title with a painted, rounded panel beneath it and stacks rows inside the panel. The
 * constructor creates the Group widget and puts the m_rows layout on it; addRow and addLabelledRow
 * append to that layout, so rows appear in call order and become children of the group. Group
 * paints the panel and repaints when the selected theme changes.
 */
#include "settings/SettingsSection.h"

#include "looks/ThemeLook.h"
#include "models/Theme.h"
#include "looks/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace glimpsehold {

class SettingsSection::Group final : public QWidget {
public:
    explicit Group(QWidget *parent) : QWidget(parent)
    {
        connect(&ThemeRuntime::shared(), &ThemeRuntime::selectedChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeLook look(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset keeps the 1-wide border inside the widget: a stroke centred on 0.5
        // covers 0 to 1, where one centred on 0 would lose its outer half.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), groupCornerRadius, groupCornerRadius);
        painter.fillPath(shape, look(Theme::Shell::panel));
        painter.strokePath(shape, QPen(look(Theme::Shell::panelBorder), 1));
    }
};

// m_rows is constructed on m_group, so m_group must stay declared before it in the class.
SettingsSection::SettingsSection(const QString &title, QWidget *parent)
    : QWidget(parent), m_group(new Group(this)), m_rows(new QVBoxLayout(m_group))
{
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *header = new ThemedLabel(title, TextStyle::headline, &ThemeLook::text, this);
    header->setContentsMargins(groupPadding / 2, 0, 0, 0);
    layout->addWidget(header);
    layout->addWidget(m_group);
    m_rows->setContentsMargins(groupPadding, groupPadding, groupPadding, groupPadding);
    m_rows->setSpacing(rowSpacing);
}

void SettingsSection::addRow(QWidget *row)
{
    m_rows->addWidget(row);
}

void SettingsSection::addLabelledRow(const QString &label, QWidget *value)
{
    auto *row = new QWidget(m_group);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *text = new ThemedLabel(label, TextStyle::body, &ThemeLook::text, row);
    text->setBuddy(value);
    layout->addWidget(text, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch();
    layout->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_rows->addWidget(row);
}

} // namespace glimpsehold
