#pragma once

#include <QtGlobal>

#include <optional>

namespace glimpsehold::DeflateJoin {

/// Where a raw deflate stream's final block begins and where the stream
/// ends, as bit offsets from its first byte (bits are counted from the low
/// bit of each byte, as deflate writes them).
struct StreamEnds {
    qint64 finalBlock = 0;
    qint64 end = 0;
};

/// The ends of the whole raw deflate stream at the start of `data`. None
/// when `data` is not a stream of valid blocks ended by a final one.
[[nodiscard]] std::optional<StreamEnds> streamEnds(const uchar *data, qint64 size);

/// Turns the whole raw deflate stream in `data` (as a compressor that knows
/// no sync flush writes it) into one that another stream may follow: its
/// final block is marked as not final and an empty stored block brings it
/// to a byte boundary, as zlib's sync flush ends a piece. The new size, at
/// most `size` + 5, which `data` must have room for; none when `size` bytes
/// are not exactly one whole stream.
[[nodiscard]] std::optional<qint64> leaveOpen(uchar *data, qint64 size);

} // namespace glimpsehold::DeflateJoin
