#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace glimpsehold::NotchNoticeSymbols {

// The notices' three small symbols, drawn so they look the same on every
// desktop whatever its icon theme holds.
inline const QString viewfinder = u"camera.viewfinder"_qs;
inline const QString checkmark = u"checkmark.circle.fill"_qs;
inline const QString exclamation = u"exclamationmark.circle"_qs;

/// Paints the symbol `name` centred in `box` in `color`.
void paint(QPainter &painter, const QString &name, const QRectF &box, const QColor &color);

} // namespace glimpsehold::NotchNoticeSymbols
