// Byte layouts of the older catalog formats, built by hand, independent of
// our readers and writers: for the tests of the import and of the
// migration.
#pragma once

#include "catalog/compression.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdint>

namespace tamso::old_format_bytes {

// Little builders for the byte layouts, independent of our writers.
struct Bytes {
    QByteArray b;
    Bytes &i16(int16_t v) { return raw(&v, 2); }
    Bytes &i32(int32_t v) { return raw(&v, 4); }
    Bytes &i64(int64_t v) { return raw(&v, 8); }
    Bytes &f64(double v) { return raw(&v, 8); }
    // A 16-bit byte count, then the bytes with no terminator. Text must stay within 32767 bytes
    // for the count to remain positive.
    Bytes &text(const QByteArray &t) { i16(static_cast<int16_t>(t.size())); b += t; return *this; }
    // An empty array is just a 16-bit zero. Otherwise come a 16-bit 1, the 32-bit count and a
    // 32-bit 0, ten bytes in total; the caller then appends that many elements.
    Bytes &array(uint32_t n)
    {
        if (n == 0)
            return i16(0);
        i16(1);
        raw(&n, 4);
        return i32(0);
    }
    // Copies values in the machine's own byte order, so the layouts come out little-endian on a
    // little-endian host.
    Bytes &raw(const void *p, int n) { b.append(static_cast<const char *>(p), n); return *this; }
};

inline QByteArray Container(const QByteArray &content)
{
    // CompressBytes works in place, so a copy is compressed and content still gives the expanded
    // size for the prefix.
    QByteArray stream = content;
    EXPECT_EQ(CompressBytes(stream, -1), kZOk);
    return Bytes().i32(static_cast<int32_t>(content.size())).b + stream;
}

inline QByteArray Format2(const QByteArray &fileName = "song.mp3")
{
    Bytes x;
    x.text("ZKAT").i16(2);
    x.i32(5).text("CDFS").text("MUSIC").text("-1234").text("650 MB").text("600 MB").text("50 MB").i32(1).i32(1).text("old cds");
    x.array(2);
    x.text("E:\\").f64(0).text("").array(0);
    x.text("E:\\Rock\\").f64(38000.5).text("loud").array(1);
    // Sizes are stored multiplied by 10000: 1234567 becomes 12345670000, too large for 32 bits,
    // hence the LL.
    x.text(fileName).i64(1234567LL * 10000).f64(38001.0).text("c").text("Title").text("Artist").text("Album");
    x.array(1).text("inner.txt").i64(5 * 10000).f64(38002.0);
    return x.b;
}

inline QByteArray Format3Body(int32_t thumbPos, int32_t thumbLen, const QByteArray &fileName = "a.jpg")
{
    Bytes x;
    x.i32(3).text("FAT32").text("PHOTOS").text("Holiday").text("305419896").text("1 GB").text("0.5 GB").text("0.5 GB")
        .i32(1).i32(0).text("desc").text(QByteArray("\x01\xFF\x80", 3));
    x.array(1).text("F:\\").f64(0).text("").array(1);
    x.text(fileName).i64(100 * 10000).f64(39000.0).text("t1").text("t2").text("t3").text("t4").text("t5").array(0)
        .i32(thumbPos).i32(thumbLen);
    return x.b;
}

inline QByteArray Format3(int32_t thumbPos = 1, int32_t thumbLen = 3, const QByteArray &fileName = "a.jpg")
{
    const QByteArray body = Format3Body(thumbPos, thumbLen, fileName);
    QByteArray stream = body;
    EXPECT_EQ(CompressBytes(stream, -1), kZOk);
    Bytes x;
    x.text("ZKAT").i16(3);
    // Repeats, uncompressed, the fields that open Format3Body, so a change to one copy belongs in
    // the other too.
    x.i32(3).text("FAT32").text("PHOTOS").text("Holiday").text("305419896").text("1 GB").text("0.5 GB").text("0.5 GB")
        .i32(1).i32(0).text("desc").text(QByteArray("\x01\xFF\x80", 3));
    x.i32(static_cast<int32_t>(body.size())).array(static_cast<uint32_t>(stream.size()));
    x.b += stream;
    x.i32(-1).array(4);
    // The explicit length keeps the NUL, making a four-byte block that holds the default thumbnail
    // of length 3.
    x.b += QByteArray("JPG\0", 4);
    return x.b;
}

} // namespace tamso::old_format_bytes
