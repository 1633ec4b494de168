/*
 * Checks that the byte cursor reads little-endian numbers within bounds, that a failure stays, and
 * that the writer's output reads back the same.
 */
#include "common/byte_cursor.h"

#include <gtest/gtest.h>

using namespace tamso;

TEST(ByteCursor, ReadsLittleEndianAndFailsStickily)
{
    // The reads use up the nine bytes exactly, 1 + 2 + 4 + 2, so the next one has nothing left and
    // gives 0.
    const unsigned char data[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF};
    ByteCursor in(data, sizeof data);
    EXPECT_EQ(in.U8(), 0x01);
    EXPECT_EQ(in.U16(), 0x1234);
    EXPECT_EQ(in.U32(), 0x12345678u);
    EXPECT_EQ(in.I16(), -1);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(in.U8(), 0);
    EXPECT_FALSE(in.ok());
    EXPECT_TRUE(in.Bytes(0).empty());
    EXPECT_FALSE(in.ok()) << "a failure sticks";
}

TEST(ByteCursor, CountsAreCheckedWithoutOverflow)
{
    const char data[16] = {};
    ByteCursor in(data, sizeof data);
    // Four items of four bytes fill the 16 bytes exactly; five would need 20.
    EXPECT_TRUE(in.FitsCount(4, 4));
    EXPECT_FALSE(in.FitsCount(5, 4));
    EXPECT_FALSE(in.FitsCount(UINT64_MAX, 2));
    EXPECT_FALSE(in.CanRead(SIZE_MAX));
    EXPECT_FALSE(in.Skip(SIZE_MAX));
    EXPECT_FALSE(in.ok());
}

TEST(ByteWriter, RoundTripsThroughTheCursor)
{
    QByteArray out;
    ByteWriter w(out);
    w.U16(0xBEEF);
    w.I32(-5);
    w.I64(-1234567890123LL);
    // The fraction .25 is exact in binary, so comparing for equality is sound.
    w.F64(45000.25);
    ByteCursor in(out);
    EXPECT_EQ(in.U16(), 0xBEEF);
    EXPECT_EQ(in.I32(), -5);
    EXPECT_EQ(in.I64(), -1234567890123LL);
    EXPECT_EQ(in.F64(), 45000.25);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(out.left(2), QByteArray("\xEF\xBE", 2));
}
