/*
 * Encodes an image in memory with Qt's PNG writer; a failed write gives none, never the bytes
 * written so far.
 */
#include "services/PNGEncoder.h"

#include <QBuffer>
#include <QImageWriter>

namespace glimpsehold::PNGEncoder {

std::optional<QByteArray> encode(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return std::nullopt;
    return data;
}

} // namespace glimpsehold::PNGEncoder
