#pragma once

#include <QImage>
#include <QList>

namespace glimpsehold::RecognitionImage {

/// One grey byte a pixel, every pixel flattened onto white first (a
/// window's transparent shadow would otherwise read as black). Null for a
/// null image.
[[nodiscard]] QImage greyOnWhite(const QImage &image);

/// The side of the squares textOnWhite() judges one at a time.
inline constexpr int tileSide = 16;
/// A square whose lightest and darkest pixels are closer than this holds no
/// text: it is plain background.
inline constexpr int plainRange = 16;

/// The grey image with every background made white and all text dark,
/// whatever the screen's colours: the engine takes large dark areas (a dark
/// desktop round a light window, a dark window on a light one) for pictures
/// and reads no text inside them. Each tileSide square is judged alone: a
/// plain one turns white; in any other, the tone most of its pixels are
/// nearer to is the background, which is moved to white, and where it is the
/// darker tone the square is inverted first. Text keeps its contrast.
/// Works in place on an image passed by move.
[[nodiscard]] QImage textOnWhite(QImage grey);

/// Text lines lower than this, in pixels, are read at twice the size: the
/// engine finds and reads small screen text (a 1× display's 11 to 16 pixel
/// UI text) far better enlarged, above all on mixed light and dark areas.
inline constexpr int smallLineHeight = 20;
/// The most pixels an enlarged image may have: twice a 2560 × 1440 screen
/// each way. The engine keeps several 32-bit copies of what it reads.
inline constexpr qint64 largestEnlargedPixels = qint64(5120) * 2880;

/// How many times to enlarge an image of `size` whose text lines, as the
/// engine's layout found them at its own size, are `lineHeights` high: 2 when
/// their median is below smallLineHeight or no line was found (the text may
/// be too small to find), 1 otherwise or when twice the size would exceed
/// largestEnlargedPixels.
[[nodiscard]] int enlargement(QList<int> lineHeights, QSize size);

} // namespace glimpsehold::RecognitionImage
