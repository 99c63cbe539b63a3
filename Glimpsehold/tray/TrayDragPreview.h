#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QStringList>

namespace glimpsehold {

class ThemeLook;

/// The picture under the pointer while captures are dragged out of the tray:
/// up to three cards stacked, the first file's in front and lowest, each
/// further one peeking out up and to the right, and a count badge when more
/// than one file goes. It uses the theme's panel colours, not the dark tray's.
namespace TrayDragPreview {

inline constexpr QSize imageSize{194, 152};
inline constexpr int maximumCards = 3;

/// How many cards `fileCount` files show.
[[nodiscard]] int cardCount(qsizetype fileCount);
/// Card `index` (0: the front one) in the image.
[[nodiscard]] QRectF cardRect(int index);
/// "7 captures"; empty for a single file, which has no badge.
[[nodiscard]] QString badgeText(qsizetype fileCount);

/// The image for `files`, each card showing its file's thumbnail (a file
/// that gives none leaves its card plain).
[[nodiscard]] QImage image(const QStringList &files, const ThemeLook &look, qreal devicePixelRatio);

} // namespace TrayDragPreview

} // namespace glimpsehold
