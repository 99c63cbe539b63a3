/*
 * Walks a raw deflate stream block by block to find where its final block starts and where the
 * stream ends, then patches the bytes so that more blocks can follow. The bit reader feeds the
 * Huffman decoder, whose symbols are stepped over without producing output. A failure at any level
 * ends the walk, and leaveOpen() writes nothing until the walk has succeeded.
 */
#include "services/images/DeflateJoin.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace glimpsehold::DeflateJoin {

namespace {

constexpr int maxCodeLength = 15;

// Reads a deflate stream's bits, low bit first. Bits past the end read as
// zeros; skip() tells whether the bits taken were all there.
class BitReader {
public:
    BitReader(const uchar *data, qint64 size) : m_data(data), m_size(size) {}

    [[nodiscard]] qint64 position() const { return m_bit; }

    // The next `count` bits (at most 25) without taking them.
    [[nodiscard]] quint32 peek(int count) const
    {
        // Up to 7 bits of the first byte may be taken already, which leaves 25 of the 32 loaded:
        // hence the limit on `count`.
        const qint64 byte = m_bit >> 3;
        quint32 word = 0;
        if (byte + 4 <= m_size) {
            std::memcpy(&word, m_data + byte, 4);
            word = qFromLittleEndian(word);
        } else {
            for (qint64 i = 0; byte + i < m_size && i < 4; ++i)
                word |= quint32(m_data[byte + i]) << (8 * i);
        }
        return (word >> (m_bit & 7)) & ((quint32(1) << count) - 1);
    }

    bool skip(qint64 count)
    {
        // The position moves even when this fails, so a reader is of no further use after a false.
        m_bit += count;
        return m_bit <= m_size * 8;
    }

    std::optional<quint32> take(int count)
    {
        const quint32 value = peek(count);
        return skip(count) ? std::optional(value) : std::nullopt;
    }

    // To the next byte boundary, as a stored block starts.
    void align() { m_bit = (m_bit + 7) & ~qint64(7); }

private:
    const uchar *m_data;
    qint64 m_size;
    qint64 m_bit = 0;
};

// A canonical Huffman code, decoded through one table indexed by the next
// `m_bits` bits of the stream.
class HuffmanCode {
public:
    // False when the lengths describe no prefix code (too many short codes).
    bool build(const uchar *lengths, int count)
    {
        // The lengths index this array, so each must be at most 15; the dynamic header keeps to
        // that by storing symbols below 16.
        std::array<int, maxCodeLength + 1> perLength{};
        for (int s = 0; s < count; ++s)
            ++perLength[lengths[s]];
        perLength[0] = 0;
        int left = 1;
        m_bits = 0;
        for (int length = 1; length <= maxCodeLength; ++length) {
            // The number of codes still free at this length: each free prefix splits in two with
            // one more bit. Three codes of length 1 give 2 - 3 = -1, more than can exist.
            left = 2 * left - perLength[length];
            if (left < 0)
                return false;
            if (perLength[length] > 0)
                m_bits = length;
        }
        std::array<quint32, maxCodeLength + 2> next{};
        // The first code of each length. Lengths 2, 1, 3, 3 give first codes 0, 2 and 6, so the
        // symbols get 10, 0, 110 and 111 in binary.
        for (int length = 1; length <= maxCodeLength; ++length)
            next[length + 1] = (next[length] + quint32(perLength[length])) << 1;
        // An incomplete code (one distance code, or none) leaves entries empty.
        m_table.assign(size_t(1) << m_bits, 0);
        for (int s = 0; s < count; ++s) {
            const int length = lengths[s];
            if (length == 0)
                continue;
            const quint32 code = next[length]++;
            // Deflate sends a Huffman code from its high bit, while peek() puts the first bit
            // lowest, so the index needs the code reversed.
            quint32 reversed = 0;
            for (int b = 0; b < length; ++b)
                reversed |= ((code >> b) & 1) << (length - 1 - b);
            // Fills each index whose low bits are this code, whatever follows it. In a 3-bit table
            // the code 10, reversed to 01, takes entries 1 and 5.
            for (quint32 at = reversed; at < m_table.size(); at += quint32(1) << length)
                m_table[at] = quint32(length) << 16 | quint32(s);
        }
        return true;
    }

    // The next symbol, or -1 for a code the table does not hold.
    int decode(BitReader &in) const
    {
        // No symbol has a code, as for the distances of a block of literals alone; that is valid
        // until a distance is asked for.
        if (m_bits == 0)
            return -1;
        const quint32 entry = m_table[in.peek(m_bits)];
        const int length = int(entry >> 16);
        // The skip also refuses a code matched with the zeros that peek() supplies past the end.
        if (length == 0 || !in.skip(length))
            return -1;
        return int(entry & 0xffff);
    }

private:
    std::vector<quint32> m_table;
    int m_bits = 0;
};

constexpr std::array<int, 29> lengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> distanceExtraBits = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Walks a compressed block's symbols up to its end code. Only the lengths of
// the codes matter here: nothing is decompressed.
bool skipSymbols(BitReader &in, const HuffmanCode &literals, const HuffmanCode &distances)
{
    for (;;) {
        const int symbol = literals.decode(in);
        if (symbol < 0)
            return false;
        if (symbol < 256)
            continue;
        if (symbol == 256)
            return true;
        const int length = symbol - 257;
        // Symbols 286 and 287 have codes in the fixed table but no meaning, and are refused here.
        if (length >= int(lengthExtraBits.size()) || !in.skip(lengthExtraBits[size_t(length)]))
            return false;
        const int distance = distances.decode(in);
        if (distance < 0 || distance >= int(distanceExtraBits.size()) || !in.skip(distanceExtraBits[size_t(distance)]))
            return false;
    }
}

bool buildFixedCodes(HuffmanCode &literals, HuffmanCode &distances)
{
    // All 288 symbols take part, since the unused last two still shape the codes of the others.
    std::array<uchar, 288> literalLengths{};
    std::fill(literalLengths.begin(), literalLengths.begin() + 144, 8);
    std::fill(literalLengths.begin() + 144, literalLengths.begin() + 256, 9);
    std::fill(literalLengths.begin() + 256, literalLengths.begin() + 280, 7);
    std::fill(literalLengths.begin() + 280, literalLengths.end(), 8);
    std::array<uchar, 30> distanceLengths{};
    distanceLengths.fill(5);
    return literals.build(literalLengths.data(), int(literalLengths.size()))
           && distances.build(distanceLengths.data(), int(distanceLengths.size()));
}

bool readDynamicCodes(BitReader &in, HuffmanCode &literals, HuffmanCode &distances)
{
    // The reads must stay in this order; the counts are stored less 257, 1 and 4.
    const auto literalCount = in.take(5), distanceCount = in.take(5), lengthCodeCount = in.take(4);
    if (!literalCount || !distanceCount || !lengthCodeCount || *literalCount > 29 || *distanceCount > 29)
        return false;
    // The lengths arrive in this order, so those at the end can be left out and stay 0.
    constexpr std::array<int, 19> order = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::array<uchar, 19> lengthCodeLengths{};
    for (quint32 i = 0; i < *lengthCodeCount + 4; ++i) {
        const auto length = in.take(3);
        if (!length)
            return false;
        lengthCodeLengths[size_t(order[i])] = uchar(*length);
    }
    HuffmanCode lengthCode;
    if (!lengthCode.build(lengthCodeLengths.data(), int(lengthCodeLengths.size())))
        return false;

    // Both sets of lengths form one run, because a repeat may cross from the literals into the
    // distances. At most 286 + 30 = 316 entries are used.
    const int literalTotal = int(*literalCount) + 257, total = literalTotal + int(*distanceCount) + 1;
    std::array<uchar, 288 + 32> lengths{};
    for (int at = 0; at < total;) {
        const int symbol = lengthCode.decode(in);
        if (symbol < 0)
            return false;
        if (symbol < 16) {
            lengths[size_t(at++)] = uchar(symbol);
            continue;
        }
        uchar repeated = 0;
        std::optional<quint32> extra;
        int count = 0;
        // 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros and 18 writes 11 to
        // 138. Symbol 18 with extra bits of 5 gives 16 zeros.
        if (symbol == 16) {
            if (at == 0)
                return false;
            repeated = lengths[size_t(at - 1)];
            extra = in.take(2);
            count = 3;
        } else {
            extra = in.take(symbol == 17 ? 3 : 7);
            count = symbol == 17 ? 3 : 11;
        }
        if (!extra)
            return false;
        count += int(*extra);
        // Checked before the fill, which would otherwise run past the lengths announced.
        if (at + count > total)
            return false;
        std::fill_n(lengths.begin() + at, count, repeated);
        at += count;
    }
    if (lengths[256] == 0) // a block without its end code
        return false;
    return literals.build(lengths.data(), literalTotal)
           && distances.build(lengths.data() + literalTotal, int(*distanceCount) + 1);
}

} // namespace

std::optional<StreamEnds> streamEnds(const uchar *data, qint64 size)
{
    BitReader in(data, size);
    HuffmanCode literals, distances;
    // Each round takes at least the three header bits or returns, so the loop ends on any input.
    for (;;) {
        // Noted before the header is read, because leaveOpen() clears the bit at this very offset.
        const qint64 header = in.position();
        const auto final = in.take(1), type = in.take(2);
        if (!final || !type)
            return std::nullopt;
        switch (*type) {
        case 0: {
            in.align();
            // The length is followed by its ones' complement: 0x0005 needs 0xfffa.
            const auto length = in.take(16), complement = in.take(16);
            if (!length || !complement || *length != (~*complement & 0xffff) || !in.skip(qint64(*length) * 8))
                return std::nullopt;
            break;
        }
        case 1:
            if (!buildFixedCodes(literals, distances) || !skipSymbols(in, literals, distances))
                return std::nullopt;
            break;
        case 2:
            if (!readDynamicCodes(in, literals, distances) || !skipSymbols(in, literals, distances))
                return std::nullopt;
            break;
        default:
            return std::nullopt;
        }
        if (*final)
            return StreamEnds{header, in.position()};
    }
}

std::optional<qint64> leaveOpen(uchar *data, qint64 size)
{
    const std::optional<StreamEnds> ends = streamEnds(data, size);
    // The end rounded up to whole bytes must be the size, so trailing bytes are refused as well.
    if (!ends || (ends->end + 7) / 8 != size)
        return std::nullopt;
    // The final flag is the first bit of the block's header. At offset 13 it is bit 5 of byte 1.
    data[ends->finalBlock >> 3] &= uchar(~(1u << (ends->finalBlock & 7)));
    // The bits after the end code become the empty stored block's header
    // (not final, stored: three zeros) and its padding to the byte boundary.
    const int usedBits = int(ends->end & 7);
    qint64 at = size;
    if (usedBits != 0)
        data[at - 1] &= uchar((1u << usedBits) - 1);
    // With 5 bits used, the header's three zeros just fill the last byte; with 6 or more, or none
    // left over, they need another byte. The stream so grows by 4 or 5 bytes.
    if (usedBits == 0 || usedBits > 5)
        data[at++] = 0;
    for (const uchar byte : {0x00, 0x00, 0xff, 0xff}) // length 0 and its complement
        data[at++] = byte;
    return at;
}

} // namespace glimpsehold::DeflateJoin
