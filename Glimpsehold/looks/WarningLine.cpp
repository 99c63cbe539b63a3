/*
 * Builds a row of warning triangle and message text, shown or hidden by whether a message is
 * present.
 */
#include "looks/WarningLine.h"

#include "looks/ThemedLabel.h"

#include <QHBoxLayout>

namespace glimpsehold {

namespace {
constexpr int warningSymbolSide = 14;
}

WarningLine::WarningLine(QWidget *parent)
    : QWidget(parent), m_text(new ThemedLabel(QString(), TextStyle::callout, &ThemeLook::destructive, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Top alignment keeps the triangle beside the first line when the message wraps.
    layout->addWidget(ThemedLabel::symbol(u"exclamationmark.triangle.fill"_qs, warningSymbolSide,
                                          &ThemeLook::destructive, this),
                      0, Qt::AlignTop);
    m_text->setWordWrap(true);
    // Plain text shows characters such as < in a message literally, not as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(m_text, 1);
}

void WarningLine::setMessage(const std::optional<QString> &message)
{
    // An empty string still counts as a message and keeps the row visible.
    m_text->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

} // namespace glimpsehold
