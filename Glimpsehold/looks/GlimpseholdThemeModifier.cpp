#include "looks/GlimpseholdThemeModifier.h"

#include "looks/WindowPalettes.h"

#include <QWidget>

namespace glimpsehold {

GlimpseholdThemeModifier *GlimpseholdThemeModifier::apply(QWidget *root, ThemeRuntime &runtime)
{
    Q_ASSERT(root);
    // A root themed twice keeps one modifier.
    if (auto *existing = root->findChild<GlimpseholdThemeModifier *>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->restyle();
        return existing;
    }
    return new GlimpseholdThemeModifier(root, runtime);
}

GlimpseholdThemeModifier::GlimpseholdThemeModifier(QWidget *root, ThemeRuntime &runtime)
    : QObject(root), m_root(root), m_runtime(&runtime)
{
    connect(&runtime, &ThemeRuntime::selectedChanged, this, &GlimpseholdThemeModifier::restyle);
    restyle();
}

void GlimpseholdThemeModifier::restyle()
{
    if (!m_root || !m_runtime)
        return;
    // Under native an empty palette sets no role, so the root follows the
    // application's light or dark palette again.
    m_root->setPalette(WindowPalettes::themed(m_runtime->selected()).value_or(QPalette()));
    // Widgets that paint tokens read the theme itself, not only the palette.
    m_root->update();
    for (QWidget *child : m_root->findChildren<QWidget *>())
        child->update();
}

} // namespace glimpsehold
