/*
 * Decides whether a click keeps the tray's selection, by walking up from the widget hit until it
 * meets a tile or a control marked with a dynamic property.
 */
#include "tray/TrayHitTesting.h"

#include "tray/TrayTile.h"

#include <QVariant>
#include <QWidget>

namespace glimpsehold::TrayHitTesting {

namespace {

constexpr const char *keepsSelectionProperty = "glimpseholdKeepsTraySelection";

} // namespace

void keepSelection(QWidget *control)
{
    control->setProperty(keepsSelectionProperty, true);
}

bool preservesSelection(const QWidget *hit)
{
    // The walk ends before the window itself, so the bare panel and a null `hit` both give false.
    for (const QWidget *widget = hit; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        if (qobject_cast<const TrayTile *>(widget) || widget->property(keepsSelectionProperty).toBool())
            return true;
    }
    return false;
}

} // namespace glimpsehold::TrayHitTesting
