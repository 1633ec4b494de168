#include "catalog/compression.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

namespace tamso {
namespace {

QByteArray Compressed(const QByteArray &plain, int level = -1)
{
    QByteArray bytes = plain;
    EXPECT_EQ(CompressBytes(bytes, level), Z_OK);
    return bytes;
}

QByteArray RandomBytes(qsizetype n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (char &c : bytes)
        c = static_cast<char>(gen.bounded(256));
    return bytes;
}

// bytes with the bits of mask flipped in the byte at index.
QByteArray Flipped(QByteArray bytes, qsizetype index, char mask)
{
    bytes[index] = static_cast<char>(bytes[index] ^ mask);
    return bytes;
}

TEST(Compression, RoundTripsAnyBytes)
{
    const QByteArray cases[] = {QByteArray(), QByteArray("x"), RandomBytes(64 * 1024), QByteArray(1 << 20, '\0')};
    for (const QByteArray &plain : cases) {
        QByteArray bytes = Compressed(plain);
        ASSERT_EQ(UncompressBytes(bytes, plain.size()), Z_OK) << plain.size();
        EXPECT_EQ(bytes, plain);
    }
}

TEST(Compression, DamagedBodiesNeverGivePartialData)
{
    // A body that expands a few times over goes through the whole-buffer
    // inflate; one that expands more than 64 times through zlib's.  Both
    // refuse the same damage alike.
    for (const QByteArray &plain :
         {RandomBytes(5000) + QByteArray(20000, 'a'), RandomBytes(500) + QByteArray(1 << 20, 'a')}) {
        SCOPED_TRACE(plain.size());
        const QByteArray good = Compressed(plain);
        const QByteArray flipped = Flipped(good, good.size() / 2, 0x55);
        const QByteArray badChecksum = Flipped(good, good.size() - 1, 1);

        struct Case {
            const char *name;
            QByteArray stream;
            int64_t length;
            int code; // 1: any error (where a flip lands decides which zlib meets first)
        } cases[] = {
            {"stored length one short", good, plain.size() - 1, Z_BUF_ERROR},
            {"stored length one long", good, plain.size() + 1, Z_DATA_ERROR},
            {"stored length zero", good, 0, Z_BUF_ERROR},
            {"negative length", good, -1, Z_DATA_ERROR},
            {"length beyond any expansion", good, int64_t(good.size()) * 2000, Z_DATA_ERROR},
            {"huge length from a few bytes", good.left(10), 0x7FFFFFFF, Z_DATA_ERROR},
            {"truncated stream", good.left(good.size() - 10), plain.size(), Z_DATA_ERROR},
            {"stream without its checksum", good.left(good.size() - 4), plain.size(), Z_DATA_ERROR},
            {"flipped byte inside", flipped, plain.size(), 1},
            {"wrong checksum", badChecksum, plain.size(), Z_DATA_ERROR},
            {"not a zlib header", QByteArray("\x04\x00ZKAT\x04\x00", 8), 1000, Z_DATA_ERROR},
            {"empty input", QByteArray(), 0, Z_DATA_ERROR},
        };
        for (const Case &c : cases) {
            QByteArray bytes = c.stream;
            const int code = UncompressBytes(bytes, c.length);
            if (c.code == 1)
                EXPECT_LT(code, 0) << c.name;
            else
                EXPECT_EQ(code, c.code) << c.name;
            EXPECT_TRUE(bytes.isEmpty()) << c.name;
        }
    }
}

// Expands a stream window by window as a reader passing over it does,
// keeping keepBytes of each window into the next, and checks the rest.
bool ExpandInWindows(const QByteArray &stream, int64_t length, std::size_t window, std::size_t keepBytes,
                     QByteArray &out)
{
    ZlibExpander e(window);
    out.clear();
    if (!e.Start(stream.constData(), static_cast<std::size_t>(stream.size()), length))
        return false;
    out.append(reinterpret_cast<const char *>(e.begin()), e.end() - e.begin());
    while (e.left() > 0) {
        const std::size_t held = static_cast<std::size_t>(e.end() - e.begin());
        const std::size_t kept = std::min(keepBytes, held);
        if (!e.More(e.end() - kept))
            return false;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(e.begin()), static_cast<qsizetype>(kept)), out.right(kept));
        out.append(reinterpret_cast<const char *>(e.begin()) + kept, e.end() - e.begin() - static_cast<qsizetype>(kept));
    }
    return e.Finish();
}

TEST(Compression, AStreamExpandedInWindowsIsTakenOnTheSameTerms)
{
    // Window by window, whatever the window and however much of each is
    // kept into the next (which grows it), a stream gives exactly its bytes
    // and is refused for every damage the whole expansion refuses.
    const QByteArray plain = RandomBytes(3000) + QByteArray(20000, 'a') + RandomBytes(2000);
    const QByteArray good = Compressed(plain);
    const QByteArray flipped = Flipped(good, good.size() / 2, 0x55);
    const QByteArray badChecksum = Flipped(good, good.size() - 1, 1);
    // The same deflate data under a header that asks for a preset
    // dictionary (its id after the header).
    const QByteArray dictionary = QByteArray("\x78\xBB\x01\x02\x03\x04", 6) + good.mid(2);
    // Stored blocks end on a byte, where the sum follows at once.
    const QByteArray stored = Compressed(plain, 0);
    struct Case {
        const char *name;
        QByteArray stream;
        int64_t length;
    } cases[] = {
        {"whole", good, plain.size()},
        {"empty body", Compressed(QByteArray()), 0},
        {"bytes after the stream", good + QByteArray("junk"), plain.size()},
        {"stored length one short", good, plain.size() - 1},
        {"stored length one long", good, plain.size() + 1},
        {"stored length zero", good, 0},
        {"negative length", good, -1},
        {"length beyond any expansion", good, int64_t(good.size()) * 2000},
        {"truncated stream", good.left(good.size() - 10), plain.size()},
        {"stream without its checksum", good.left(good.size() - 4), plain.size()},
        {"checksum cut short", good.left(good.size() - 2), plain.size()},
        {"flipped byte inside", flipped, plain.size()},
        {"wrong checksum", badChecksum, plain.size()},
        {"not a zlib header", QByteArray("\x04\x00ZKAT\x04\x00", 8), 1000},
        {"preset dictionary asked for", dictionary, plain.size()},
        {"stored blocks", stored, plain.size()},
        {"stored blocks, wrong checksum", Flipped(stored, stored.size() - 2, 4), plain.size()},
        {"stored blocks, checksum cut short", stored.left(stored.size() - 1), plain.size()},
        {"stored blocks, bytes after the stream", stored + QByteArray(8, '\0'), plain.size()},
        {"empty input", QByteArray(), 0},
    };
    for (const Case &c : cases) {
        QByteArray whole = c.stream;
        const bool taken = UncompressBytes(whole, c.length) == Z_OK;
        for (const std::size_t window : {std::size_t(64), std::size_t(1000), std::size_t(64) << 10}) {
            for (const std::size_t keep : {std::size_t(0), std::size_t(10), window * 3 / 4}) {
                QByteArray out;
                EXPECT_EQ(ExpandInWindows(c.stream, c.length, window, keep, out), taken)
                    << c.name << ", window " << window << ", kept " << keep;
                if (taken) {
                    EXPECT_EQ(out, whole) << c.name << ", window " << window << ", kept " << keep;
                }
            }
        }
    }
    QByteArray whole = good;
    EXPECT_EQ(UncompressBytes(whole, plain.size()), Z_OK);
}

TEST(Compression, Adler32AgreesWithZlib)
{
    // Every length around the vector step and the reduction run, at odd
    // offsets, continued from a running sum, and the all-0xFF input that
    // comes nearest to overflowing the unreduced sums.
    const QByteArray random = RandomBytes(3 * 5552 + 200);
    const QByteArray ones(3 * 5552 + 200, '\xFF');
    for (const QByteArray *data : {&random, &ones}) {
        const auto *p = reinterpret_cast<const unsigned char *>(data->constData());
        for (std::size_t n : {0, 1, 31, 32, 33, 63, 64, 65, 100, 5535, 5536, 5552, 5553, 11104, 3 * 5552 + 190}) {
            for (std::size_t offset : {0, 1, 7}) {
                const uint32_t expected = static_cast<uint32_t>(adler32_z(1, p + offset, n));
                EXPECT_EQ(Adler32(1, p + offset, n), expected) << n << " at " << offset;
                const uint32_t running = static_cast<uint32_t>(adler32_z(0xFFF0FFF0u % 65521u, p + offset, n));
                EXPECT_EQ(Adler32(0xFFF0FFF0u % 65521u, p + offset, n), running) << n << " continued";
            }
        }
    }
}

TEST(Compression, ExpandingIntoAReusedBuffer)
{
    // One buffer through bodies of growing and shrinking size, a damaged one
    // between them: each result is exactly its own body.
    const QByteArray big = RandomBytes(300000) + QByteArray(200000, 'b');
    const QByteArray small = QByteArray("small body");
    const QByteArray damaged = Compressed(big).left(1000);
    QByteArray buffer;
    for (const QByteArray *plain : {&big, &small, &big}) {
        const QByteArray packed = Compressed(*plain);
        ASSERT_EQ(ExpandZlib(packed.constData(), static_cast<std::size_t>(packed.size()), plain->size(), buffer), Z_OK);
        EXPECT_EQ(buffer, *plain);
        EXPECT_EQ(ExpandZlib(damaged.constData(), static_cast<std::size_t>(damaged.size()), big.size(), buffer),
                  Z_DATA_ERROR);
        EXPECT_TRUE(buffer.isEmpty());
    }
}

TEST(Compression, FileFormRoundTripsAndRefusesDamage)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("plain.bin");
    const QString packed = dir.filePath("packed.bin");
    const QString target = dir.filePath("out.bin");
    const QByteArray plain = RandomBytes(3000) + QByteArray(3000, 'z');
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plain);
    }
    ASSERT_EQ(CompressFile(source, packed, -1), Z_OK);
    ASSERT_EQ(UncompressFile(packed, target), Z_OK);
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), plain);
    out.close();

    QFile in(packed);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray whole = in.readAll();
    in.close();
    // A current catalog handed to the older-format reader: its first four
    // bytes read as a length of over a gigabyte.
    const QByteArray catalogStart("\x04\x00ZKAT\x04\x00\x00\x00\x00\x00", 12);
    struct Case {
        const char *name;
        QByteArray bytes;
        int code; // 1: any error (where a flip lands decides which zlib meets first)
    } cases[] = {
        {"truncated", whole.left(whole.size() - 7), Z_DATA_ERROR},
        {"shorter than the length", whole.left(3), Z_DATA_ERROR},
        {"catalog of the current format", catalogStart, Z_DATA_ERROR},
    };
    for (const Case &c : cases) {
        const QString damaged = dir.filePath("damaged.bin");
        const QString never = dir.filePath("never.bin");
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(UncompressFile(damaged, never), c.code) << c.name;
        EXPECT_FALSE(QFile::exists(never)) << c.name;
    }
    EXPECT_EQ(UncompressFile(dir.filePath("missing.bin"), target), Z_ERRNO);
}

} // namespace
} // namespace tamso
