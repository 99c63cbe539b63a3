#pragma once

#include <QImage>
#include <QRect>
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

/// Two tones this close count as the same when tiles are compared.
inline constexpr int sameTone = 24;
/// How far round a square, in squares across and down, its background is
/// looked for: wide enough that a bold letter's square sees the line it
/// stands in, narrow enough that a button's label sees its button's fill
/// rather than the page beyond it.
inline constexpr QSize backgroundReach(2, 1);

/// The grey image with every background made white and all text dark,
/// whatever the screen's colours: the engine takes large dark areas (a dark
/// desktop round a light window, a dark window on a light one, a filled
/// button) for pictures and reads no text inside them, and it reads light
/// text on dark worse. Tones are told apart by luminance alone, so coloured
/// text (links, code) counts as text like any other. Each tileSide square is
/// judged by its darkest and lightest pixels: a plain one turns white. A
/// square beside plain squares of both its tones lies where two backgrounds
/// meet (the edge of a button or a window): both its tones turn white. Any
/// other square's background is the tone most pixels are nearer to across
/// the squares round it (backgroundReach) that have the same two tones
/// (within sameTone); it is shifted so that its background is white, and
/// inverted first where that is its darker tone. Text keeps its contrast
/// and its anti-aliasing. Works in place on an image passed by move.
[[nodiscard]] QImage textOnWhite(QImage grey);

/// A dark shape is judged when it holds a dark square this wide: text strokes
/// are thinner, save large bold ones.
inline constexpr int solidSide = 5;
/// Pixels darker than this make up shapes: a light grey fill is a fill too.
inline constexpr int fillLevel = 240;
/// Inside a shape whose commonest tone (its fill) is at least lightestText,
/// pixels labelContrast darker are a label, when there are smallestLabel of
/// them. Text's own strokes are darker than lightestText: a bold letter's
/// core is its commonest tone, its anti-aliased rim lighter.
inline constexpr int lightestText = 128;
inline constexpr int labelContrast = 48;
inline constexpr int smallestLabel = 8;
/// A shape with nothing inside is cleared only when it fills this much of its
/// box: an icon, a disc (79 %), a switch. A bold letter fills less.
inline constexpr double clearedShare = 0.75;

/// The grey image of dark text on white without the filled shapes
/// textOnWhite() leaves where its squares are larger than what they hold (a
/// badge, a pill, an avatar, a button or a selected row barely taller than
/// its label, an icon): the engine takes such a shape for a picture or a
/// letter, and joins the text beside it into one block with it. A solid
/// shape (holding a solidSide square) whose light fill holds darker text
/// becomes white with its label dark; one of one tone that encloses nothing, fills
/// clearedShare of its box, is at least half as wide as tall and about as
/// tall as `textHeight` (the page's lines) or taller is made white. Works in
/// place.
[[nodiscard]] QImage openFilledShapes(QImage grey, int textHeight);

/// Pixels darker than this make up the glyphs clearDotsInZeros() looks at:
/// a dot's anti-aliased edge is lighter.
inline constexpr int dotLevel = 160;

/// The grey image of dark text on white without the dot some monospace faces
/// draw inside their zero, which the engine reads as "©", "@", "6" or "8". A
/// dot is a glyph no larger than a quarter of `textHeight` each way, apart
/// from everything, whose nearest glyph left, right, above and below it is
/// one and the same: a zero, half as tall as the text or taller but no taller,
/// narrower than tall, with the dot in its middle third each way. Works in
/// place.
[[nodiscard]] QImage clearDotsInZeros(QImage grey, int textHeight);

/// The grey image at `size`, each pixel the average of the pixels it
/// covers when shrunk, bilinear when enlarged. In grey throughout, with one
/// row of sums besides the two images: Qt scales smoothly only in 32 bits a
/// pixel, and for a 4K screen that held five times the grey image's memory.
/// Null when memory runs short.
[[nodiscard]] QImage scaledGrey(const QImage &grey, QSize size);

/// The engine reads screen text best, and fastest, when its lines (as its
/// layout measures them, ascenders to descenders) are about this many pixels
/// high: a 1× screen's UI text is smaller, a 2× screen's larger.
inline constexpr int idealLineHeight = 20;
/// Lines from this height up to largestLineHeight (excluded) are read at the
/// size they have. Below it the engine misses words, above it it only takes
/// longer: its layout's cost grows with the pixels.
inline constexpr int smallestLineHeight = 16;
inline constexpr int largestLineHeight = 26;
/// Where smaller text is enlarged to: just inside that band, not to
/// idealLineHeight, since every pixel added costs the engine time (a 1080p
/// page's 14-pixel lines at 20 pixels made it slower than the plain command).
inline constexpr int enlargedLineHeight = 17;
/// The most pixels an enlarged image may have: twice a 2560 × 1440 screen
/// each way. The engine keeps several 32-bit copies of what it reads.
inline constexpr qint64 largestEnlargedPixels = qint64(5120) * 2880;

/// The scale at which an image of `size` is first judged: 3/4 for images of
/// two 1080p screens or more, most of them HiDPI screens whose text is read
/// best at that scale; 1 for the others.
[[nodiscard]] double surveyScale(QSize size);

/// A row counts as inked where a pixel is darker than this: anti-aliased
/// edges included, so that thin ascenders and descenders count.
inline constexpr int inkLevel = 192;
/// The width of the strips lineHeights() looks at: wide enough to hold
/// letters that reach up and down, narrow enough that two columns of text
/// rarely share one.
inline constexpr int lineStripWidth = 256;
/// Runs of inked rows shorter than this are rules and specks, not lines.
inline constexpr int shortestLine = 5;

/// The heights of the text lines of a grey image of dark text on white, as
/// a cheap stand-in for what the layout measures (it agrees within a pixel
/// or two on real screens): each lineStripWidth strip's runs of inked rows,
/// joined across strips where they share most of their rows. Takes a few
/// milliseconds where the layout takes hundreds.
[[nodiscard]] QList<int> lineHeights(const QImage &grey);
/// The lower median of lineHeights(): the height of the page's text. 0
/// when nothing looks like a line.
[[nodiscard]] int textHeight(const QImage &grey);

/// The scale at which the engine first lays out a grey image of dark text on
/// white: where readingScale() would read it, judged from lineHeights() at
/// surveyScale(), so that most images are laid out once, at the scale they
/// are read at. surveyScale() when nothing in it looks like a line.
[[nodiscard]] double layoutScale(const QImage &grey);

/// The scale at which to read an image of `size` whose text lines, measured
/// at `surveyScale` (by the layout, or by lineHeights()), are `lineHeights`
/// high. Their lower median and lower quartile decide, so that a few tall
/// boxes taken for lines (a window's frame, a picture) never make the text
/// look larger than it is: the survey scale itself, so its layout is reused,
/// while the median is at least smallestLineHeight and the quartile below
/// largestLineHeight; otherwise the scale that brings a too small median to
/// enlargedLineHeight (at most 2), or a too large quartile to
/// idealLineHeight (at least 1/4). With no line found the text may be too
/// small to find: 2. An enlargement beyond largestEnlargedPixels reads the
/// image at its own size.
[[nodiscard]] double readingScale(QList<int> lineHeights, double surveyScale, QSize size);

/// The engine's layout sometimes takes a dense column of text (a listing's
/// dates and times) for a picture and skips it. Pictures no larger than this
/// share of the page are read again as text, the smallest first, as long as
/// together they stay within twice that share: a photo is read as nothing but
/// costs the engine as much time as text, so what is read again stays a small
/// part of the page's time.
inline constexpr double largestRereadPictureShare = 1.0 / 32;
/// A line read again from a picture is kept only when the engine is at least
/// this sure of it: text comes back at 80–95, a photo's texture mostly below
/// 60.
inline constexpr float rereadLineConfidence = 70;

/// The pictures of a page of `pageSize` to read again as text, after
/// largestRereadPictureShare, in the order given.
[[nodiscard]] QList<int> picturesToReread(const QList<QRect> &pictures, QSize pageSize);
/// Whether a picture's rows, inked or blank in the engine's black and white
/// page, look like lines of text worth reading again: two runs of inked rows
/// or more, parted by blank rows, none of them taller than three lines of the
/// largest text read as it is. A photo is inked in nearly every row.
[[nodiscard]] bool holdsLinesOfText(const QList<bool> &inkedRows);
/// Whether a line read again from a picture is text: the engine sure enough
/// of it, and a letter or a digit in it (a photo's edges come back as "|").
[[nodiscard]] bool isRereadLineText(const QString &line, float confidence);

} // namespace glimpsehold::RecognitionImage
