/*
 * Checks that a finished raw deflate stream can be left open in place, so that a second stream
 * appended to it inflates as one run of data. The helpers build streams with zlib and libdeflate,
 * and zlib's own inflate judges the joined result. The tests grow the buffer by five bytes before
 * DeflateJoin::leaveOpen and, when it succeeds, cut the buffer to the length it returns before
 * appending. Input that is no whole stream must be refused with its bytes unchanged.
 */
#include "services/images/DeflateJoin.h"

#include "TestMain.h"

#include <QRandomGenerator>
#include <QTest>

#include <libdeflate.h>
#include <zlib.h>

using namespace glimpsehold;

namespace {

// `text` as one raw deflate stream by zlib, with `level` and `strategy`.
QByteArray zlibStream(const QByteArray &text, int level, int strategy)
{
    // Negative window bits ask zlib for bare deflate data with a 32 KiB window: no header before
    // it and no checksum after it, either of which would stand between two joined streams.
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
        return {};
    // The single deflate call below must find room for everything. If it did not, the result would
    // not be Z_STREAM_END and the caller would get an empty array.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(text.size()))) + 16, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // avail_out counts the bytes left unused, so the difference is the length of the stream.
    out.resize(out.size() - qsizetype(stream.avail_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

QByteArray libdeflateStream(const QByteArray &text, int level)
{
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(level);
    // The bound is the worst case for this compressor, so compression cannot return 0 for want of
    // room.
    QByteArray out(qsizetype(libdeflate_deflate_compress_bound(compressor, size_t(text.size()))), Qt::Uninitialized);
    const size_t length =
        libdeflate_deflate_compress(compressor, text.constData(), size_t(text.size()), out.data(), size_t(out.size()));
    libdeflate_free_compressor(compressor);
    out.resize(qsizetype(length));
    return out;
}

// Raw deflate data inflated up to its final block; empty on any error.
std::optional<QByteArray> inflated(const QByteArray &stream)
{
    z_stream in{};
    if (inflateInit2(&in, -15) != Z_OK)
        return std::nullopt;
    // One inflate call with Z_FINISH needs the whole output to fit. 4 MiB is ample: the longest
    // joined text here is 300,000 + 5,000 bytes.
    QByteArray out(1 << 22, Qt::Uninitialized);
    in.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    in.avail_in = uInt(stream.size());
    in.next_out = reinterpret_cast<Bytef *>(out.data());
    in.avail_out = uInt(out.size());
    const int result = inflate(&in, Z_FINISH);
    out.resize(out.size() - qsizetype(in.avail_out));
    inflateEnd(&in);
    // A stream that runs out of input before a final block does not reach Z_STREAM_END, which is
    // how the tests recognise one that was left open.
    if (result != Z_STREAM_END)
        return std::nullopt;
    return out;
}

// Lines of a screen's text: long repeats, short ones and literals.
QByteArray text(int length, quint32 seed)
{
    // The seed fixes the text, so a failing row fails again on the next run. About one piece in
    // eight is a single random byte, and the rest are whole words that repeat.
    static const QList<QByteArray> words = {"capture ", "library ", "const ", "return ", "\n", "0x7ffd ", "Inbox "};
    QRandomGenerator random(seed);
    QByteArray made;
    while (made.size() < length)
        made += random.bounded(8) == 0 ? QByteArray(1, char(random.bounded(256))) : words[random.bounded(words.size())];
    // The last word may run past the length, so the surplus is cut off. A length of 0 skips the
    // loop and gives an empty text.
    made.truncate(length);
    return made;
}

// Evenly random bytes offer a compressor nothing to shorten, which drives it to stored blocks.
QByteArray noise(int length)
{
    QByteArray made(length, Qt::Uninitialized);
    QRandomGenerator random(5);
    for (char &byte : made)
        byte = char(random.bounded(256));
    return made;
}

} // namespace

class tst_DeflateJoin : public QObject {
    Q_OBJECT
private slots:
    void aStreamLeftOpenIsFollowedByAnother_data();
    void aStreamLeftOpenIsFollowedByAnother();
    void everyEndingBitIsJoined();
    void whatIsNoWholeStreamIsRefused_data();
    void whatIsNoWholeStreamIsRefused();
};

void tst_DeflateJoin::aStreamLeftOpenIsFollowedByAnother_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("stream");
    const QByteArray screen = text(300'000, 1);
    // Every kind of block, from both compressors
    QTest::newRow("stored blocks") << screen << zlibStream(screen, 0, Z_DEFAULT_STRATEGY);
    QTest::newRow("fixed codes") << screen << zlibStream(screen, 6, Z_FIXED);
    QTest::newRow("dynamic codes") << screen << zlibStream(screen, 9, Z_DEFAULT_STRATEGY);
    QTest::newRow("literals only") << screen << zlibStream(screen, 6, Z_HUFFMAN_ONLY);
    QTest::newRow("runs only") << screen << zlibStream(screen, 6, Z_RLE);
    QTest::newRow("libdeflate, fastest") << screen << libdeflateStream(screen, 1);
    QTest::newRow("libdeflate, level 7") << screen << libdeflateStream(screen, 7);
    QTest::newRow("libdeflate, smallest") << screen << libdeflateStream(screen, 12);
    // The empty second cell tells the test to compress the first one with libdeflate itself. A
    // stored block holds at most 65,535 bytes, so 70,000 need more than one.
    QTest::newRow("libdeflate, stored blocks") << noise(70'000) << QByteArray();
    // Even empty input yields a stream with a final block, so these two rows still have an end to
    // open.
    QTest::newRow("libdeflate, nothing") << QByteArray() << libdeflateStream(QByteArray(), 7);
    QTest::newRow("zlib, nothing") << QByteArray() << zlibStream(QByteArray(), 6, Z_DEFAULT_STRATEGY);
}

void tst_DeflateJoin::aStreamLeftOpenIsFollowedByAnother()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, stream);
    if (stream.isEmpty())
        stream = libdeflateStream(first, 7);
    QVERIFY(!stream.isEmpty() || first.isEmpty());
    // leaveOpen is told the old length only, while the buffer has five bytes more. That is enough
    // for an empty stored block: at most one new byte for its three header bits, then four for its
    // lengths.
    const qint64 size = stream.size();
    stream.resize(size + 5);
    const std::optional<qint64> open = DeflateJoin::leaveOpen(reinterpret_cast<uchar *>(stream.data()), size);
    QVERIFY(open);
    QVERIFY(*open <= size + 5);
    stream.resize(qsizetype(*open));
    // Left open, it ends nothing: the next stream's data follows it.
    QVERIFY(!inflated(stream));
    const QByteArray second = text(5'000, 3);
    QCOMPARE(inflated(stream + libdeflateStream(second, 7)), first + second);
}

void tst_DeflateJoin::everyEndingBitIsJoined()
{
    // Fixed codes end wherever the data takes them: all eight bit positions.
    QSet<qint64> endingBits;
    for (int length = 0; length < 64; ++length) {
        const QByteArray first = text(length, quint32(10 + length));
        QByteArray stream = zlibStream(first, 6, Z_FIXED);
        const std::optional<DeflateJoin::StreamEnds> ends =
            DeflateJoin::streamEnds(reinterpret_cast<const uchar *>(stream.constData()), stream.size());
        QVERIFY(ends);
        // The end is counted in bits, so it is rounded up to bytes: an end at bit 21 gives (21 +
        // 7) / 8 = 3. The result must be the full length, with no byte left over.
        QCOMPARE((ends->end + 7) / 8, stream.size());
        endingBits.insert(ends->end % 8);
        const qint64 size = stream.size();
        stream.resize(size + 5);
        const std::optional<qint64> open = DeflateJoin::leaveOpen(reinterpret_cast<uchar *>(stream.data()), size);
        QVERIFY(open);
        stream.resize(qsizetype(*open));
        QCOMPARE(inflated(stream + zlibStream("next", 6, Z_FIXED)), first + "next");
    }
    // Unless all eight positions turned up among the 64 lengths, the joins above would have missed
    // a case.
    QCOMPARE(endingBits.size(), 8);
}

void tst_DeflateJoin::whatIsNoWholeStreamIsRefused_data()
{
    QTest::addColumn<QByteArray>("stream");
    const QByteArray whole = libdeflateStream(text(40'000, 4), 7);
    QTest::newRow("cut short") << whole.left(whole.size() - 1);
    QTest::newRow("cut in half") << whole.left(whole.size() / 2);
    QTest::newRow("bytes after the end") << whole + QByteArray(1, '\0');
    QTest::newRow("no final block") << QByteArray("\x00\x00\x00\xff\xff", 5); // an empty stored block, not final
    // 0x07 has its three lowest bits set: the final-block bit, then block type 3, which deflate
    // reserves.
    QTest::newRow("reserved block type") << QByteArray(1, char(0x07));
    // The length field says 1, so its complement should read 0xFFFE, but the bytes hold 0.
    QTest::newRow("stored length not complemented") << QByteArray("\x01\x01\x00\x00\x00\x41", 6);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("noise") << noise(4'000);
}

void tst_DeflateJoin::whatIsNoWholeStreamIsRefused()
{
    QFETCH(QByteArray, stream);
    const qint64 size = stream.size();
    const QByteArray before = stream;
    stream.resize(size + 5);
    // The spare room is there as in the joining tests, so a refusal can only come from the data
    // itself. It must be decided before any byte is changed.
    QVERIFY(!DeflateJoin::leaveOpen(reinterpret_cast<uchar *>(stream.data()), size));
    QCOMPARE(stream.left(size), before); // left as it was
}

GLIMPSEHOLD_TEST_MAIN(tst_DeflateJoin)
#include "tst_deflatejoin.moc"
