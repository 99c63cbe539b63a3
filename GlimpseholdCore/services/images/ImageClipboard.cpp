/*
 * Offers one picture on the clipboard in several formats. copy() decodes the PNG bytes first, and
 * the decoded image feeds both the TIFF version and Qt's own image data, while the PNG goes out as
 * it came.
 */
#include "services/images/ImageClipboard.h"

#include "models/GlimpseholdError.h"
#include "services/images/ImageInfo.h"

#include <QBuffer>
#include <QClipboard>
#include <QImageWriter>
#include <QMimeData>

namespace glimpsehold::ImageClipboard {

namespace {

const QString pngType = u"image/png"_qs;
const QString tiffType = u"image/tiff"_qs;

QImage decoded(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    ImageInfo::prepare(reader);
    return reader.read();
}

QByteArray tiff(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    return writer.write(image) ? bytes : QByteArray();
}

} // namespace

void copy(const QByteArray &pngData, QClipboard &clipboard)
{
    // Decoding comes before clear(), so bytes that are no image cost the user nothing already on
    // the clipboard.
    const QImage image = decoded(pngData);
    if (image.isNull())
        throw GlimpseholdError::clipboardFailed();
    clipboard.clear();

    auto *item = new QMimeData;
    item->setData(pngType, pngData);
    // TIFF is optional: when Qt cannot write it, tiff() returns no bytes and the format is left
    // out.
    if (const QByteArray tiffData = tiff(image); !tiffData.isEmpty())
        item->setData(tiffType, tiffData);
    // Lets Qt offer the picture in the other formats a program may ask for.
    item->setImageData(image);
    clipboard.setMimeData(item);

    if (clipboard.mimeData() != item)
        throw GlimpseholdError::clipboardFailed();
}

} // namespace glimpsehold::ImageClipboard
