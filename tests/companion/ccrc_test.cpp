/*
 * Checks the checksum class against published check values, zlib and a plain bitwise loop. cCRC
 * keeps a running register that AddBytes and AddString feed and Value reads, while the Calculate
 * methods give the result for one whole input. Crc32Update is the raw register step, without the
 * inversions before and after that a finished CRC-32 has. The file test covers what is hashed
 * beyond the file's own bytes and when there is no result at all.
 */
#include "companion/ccrc.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <random>
#include <vector>

using tamso::dupe::cCRC;
using tamso::dupe::Crc32Update;

TEST(cCRC, CheckValues)
{
    struct Row {
        int algorithm;
        QByteArray input;
        uint32_t expected;
    } rows[] = {
        {1, "123456789", 0xCBF43926u},
        {1, "abc", 0x352441C2u},
        {1, QByteArray(1, '\0'), 0xD202EF8Du},
        {1, "", 0u},
        {0, "123456789", 0x31C3u},
        {0, "abc", 0x9DD6u},
        {0, "", 0u},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.input.toHex().constData());
        cCRC crc;
        crc.SetAlgorithm(row.algorithm);
        // Results are signed: 0xCBF43926 has its top bit set and comes back as -873187034, so the
        // expected value is cast the same way.
        EXPECT_EQ(crc.CalculateBytes(std::span(reinterpret_cast<const uint8_t *>(row.input.constData()),
                                               size_t(row.input.size()))),
                  int32_t(row.expected));
        // The same object is used again without Clear, so a calculation must not start from what
        // the previous one left.
        EXPECT_EQ(crc.CalculateString(QString::fromLatin1(row.input)), int32_t(row.expected));
    }
}

TEST(cCRC, AlgorithmClearAndValue)
{
    cCRC crc;
    EXPECT_EQ(crc.Algorithm(), -1);
    EXPECT_EQ(crc.Value(), 0);
    crc.SetAlgorithm(5);
    // An unknown number is not taken over; the algorithm still reads -1.
    EXPECT_EQ(crc.Algorithm(), -1);
    crc.SetAlgorithm(0);
    EXPECT_EQ(crc.Algorithm(), 0);
    crc.AddString("abc");
    crc.Clear();
    EXPECT_EQ(crc.Value(), 0);
    // Value writes the register as it is: no complement.
    crc.SetAlgorithm(1);
    crc.SetValue(0);
    // Reading does complement for algorithm 1: a register of 0 comes back as ~0, which is -1.
    EXPECT_EQ(crc.Value(), -1);
}

TEST(cCRC, PiecesEqualOneCallAndZlib)
{
    std::mt19937 random(7);
    for (int algorithm : {0, 1}) {
        cCRC crc;
        crc.SetAlgorithm(algorithm);
        crc.Clear();
        crc.AddString("abc");
        const int32_t pieces = crc.AddString("def");
        EXPECT_EQ(pieces, crc.CalculateString("abcdef"));
    }
    for (int round = 0; round < 50; ++round) {
        std::vector<uint8_t> data(random() % 5000);
        for (auto &b : data)
            b = uint8_t(random());
        // No algorithm is set here: a new object computes CRC-32 even though Algorithm() reports
        // -1.
        cCRC crc;
        size_t at = 0;
        while (at < data.size()) {
            // A piece may be empty, which must leave the register alone; the minimum keeps the
            // last piece inside the data.
            const size_t n = std::min<size_t>(random() % 40, data.size() - at);
            crc.AddBytes(std::span(data.data() + at, n));
            at += n;
        }
        EXPECT_EQ(uint32_t(crc.Value()), uint32_t(crc32(0, data.data(), uInt(data.size()))));
    }
}

// The register step folds long runs in wide strides and handles the ragged
// head and tail of a block bytewise; every mix of start alignment and
// length, resumed from a register mid-stream too, must give what a plain
// bit-at-a-time CRC gives.
TEST(cCRC, UpdateMatchesBitwiseAtEveryLengthAndAlignment)
{
    // The reference takes bits lowest first, so it shifts right and uses the mirrored form of the
    // CRC-32 polynomial.
    const auto bitwise = [](uint32_t reg, const uint8_t *p, size_t n) {
        while (n--) {
            reg ^= *p++;
            for (int k = 0; k < 8; ++k)
                reg = (reg & 1) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
        }
        return reg;
    };
    // The spare 64 bytes leave room for the largest offset, 31, together with the largest length
    // of 1 MiB.
    std::vector<uint8_t> data((1 << 20) + 64);
    std::mt19937 random(11);
    for (auto &b : data)
        b = uint8_t(random());
    const size_t lengths[] = {0, 1, 3, 7, 8, 15, 16, 31, 32, 63, 64, 65, 127, 128, 129, 255, 256, 257,
                              1000, 4095, 4096, 4097, 65536 + 5, 1 << 20};
    for (size_t offset : {0, 1, 2, 3, 5, 8, 13, 16, 31}) {
        for (size_t length : lengths) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", length " << length);
            const uint8_t *p = data.data() + offset;
            EXPECT_EQ(Crc32Update(0xFFFFFFFFu, p, length), bitwise(0xFFFFFFFFu, p, length));
            EXPECT_EQ(Crc32Update(0x1234ABCDu, p, length), bitwise(0x1234ABCDu, p, length));
        }
    }
    // The check value through the step itself (CheckValues goes through the
    // class).
    const char *check = "123456789";
    EXPECT_EQ(~Crc32Update(0xFFFFFFFFu, reinterpret_cast<const uint8_t *>(check), 9), 0xCBF43926u);
}

TEST(cCRC, CalculateFiles)
{
    QTemporaryDir dir;
    const QString empty = dir.path() + "/empty", text = dir.path() + "/text";
    QFile(empty).open(QIODevice::WriteOnly);
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("123456789");
    }
    cCRC crc;
    // The sum covers one byte more than the size given, and that byte is zero. An empty file with
    // size 0 therefore equals the single zero byte in CheckValues, and size 9 hashes ten bytes.
    EXPECT_EQ(crc.CalculateFiles(empty, 0), 0xD202EF8Du);
    const QByteArray plusZero("123456789\0", 10);
    EXPECT_EQ(crc.CalculateFiles(text, 9), uint32_t(crc32(0, reinterpret_cast<const Bytef *>(plusZero.data()), 10)));
    // Told a larger size than the file has: zeros stand in for the rest.
    const QByteArray padded("123456789\0\0\0", 12);
    EXPECT_EQ(crc.CalculateFiles(text, 11), uint32_t(crc32(0, reinterpret_cast<const Bytef *>(padded.data()), 12)));
    // CalculateFile takes the file's bytes alone, so it gives the plain check value.
    EXPECT_EQ(crc.CalculateFile(text), 0xCBF43926u);
    // Failures give no value, never a number.
    EXPECT_EQ(crc.CalculateFiles(dir.path() + "/missing", 3), std::nullopt);
    EXPECT_EQ(crc.CalculateFiles(dir.path(), 0), std::nullopt);
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.path() + "/fifo").constData(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
    EXPECT_EQ(crc.CalculateFiles(dir.path() + "/fifo", 0), std::nullopt); // must not block
    EXPECT_EQ(crc.CalculateFile(dir.path() + "/fifo"), std::nullopt);
    // A stop between blocks abandons the file.
    {
        QFile f(dir.path() + "/big");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3 << 20, 'x'));
    }
    // The callback returns false to stop. The result is empty rather than a sum over the part
    // already read.
    EXPECT_EQ(crc.CalculateFiles(dir.path() + "/big", 3 << 20, [] { return false; }), std::nullopt);
}
