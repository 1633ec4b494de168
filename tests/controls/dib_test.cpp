/*
 * Checks the bitmap probe, the picture class cDib and the drawing surface pcMemDC with files and
 * pictures built on the spot. MakeBitmap writes headers with chosen sizes, depths and lengths, and
 * IndexedBitmap patches a colour table and real rows into its result. The bytes go either straight
 * to ProbeBitmapHeader or through a temporary folder to CreateFromBitmapFile. Pixels are read back
 * through image(), so row order, palette order and scaling are checked by colour and place. Some
 * tests give the object a picture first, so that a failed load shows whether the old one is kept
 * or dropped.
 */
#include "controls/dib.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>

namespace tamso {
namespace {

// A bitmap file built from its layout: file header, information header of
// the given size (12 = OS/2 core), pixelBytes bytes of pixels.
QByteArray MakeBitmap(uint32_t infoSize, int32_t width, int32_t height, uint16_t bpp, uint32_t compression,
                      int64_t pixelBytes, uint16_t planes = 1)
{
    // Callers patch the result by byte position: the file size is at 2, the pixel offset at 10,
    // the height at 22 and, in a 40-byte header, the count of colours used at 46. No room is left
    // for a colour table, so the pixel offset is just 14 + infoSize, for example 54.
    QByteArray out;
    auto u16 = [&](uint16_t v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v & 0xFFFF)); u16(uint16_t(v >> 16)); };
    const uint32_t offset = 14 + infoSize;
    out.append("BM");
    u32(uint32_t(offset + pixelBytes));
    u32(0);
    u32(offset);
    u32(infoSize);
    // The core header has 16-bit sizes and ends after the depth, so the compression argument is
    // ignored here.
    if (infoSize == 12) {
        u16(uint16_t(width));
        u16(uint16_t(height));
        u16(planes);
        u16(bpp);
    } else {
        // The cast keeps the bits of a negative height: -7 is written as 0xFFFFFFF9, the mark of
        // rows stored top-down.
        u32(uint32_t(width));
        u32(uint32_t(height));
        u16(planes);
        u16(bpp);
        u32(compression);
        // Zeros fill the header up to its declared size, because the pixel offset counts on
        // exactly 14 + infoSize bytes. In a 40-byte header 20 bytes follow the compression field.
        while (out.size() < 14 + qsizetype(infoSize))
            out.append('\0');
    }
    out.append(QByteArray(pixelBytes, '\x11'));
    return out;
}

// Size of an uncompressed picture with each row padded to 4 bytes: 10 x 7 at 24 bits has 30 bytes
// a row, padded to 32, so 224 in all.
int64_t Pixels(int64_t w, int64_t h, int64_t bpp) { return DibBytesPerScanLine(w, bpp) * h; }

TEST(BitmapProbe, HeadersDepthsAndDamage)
{
    struct Row {
        const char *name;
        QByteArray bytes;
        bool ok;
        int32_t width, height, bpp;
        bool topDown;
    };
    const QByteArray complete = MakeBitmap(40, 10, 7, 24, 0, Pixels(10, 7, 24));
    // Uncompressed files must hold all their pixels, while RLE files may be far shorter than the
    // picture: 40 bytes are enough for 200 x 100. There is a limit even so, as 64 bytes claiming
    // 100000 x 100000 are refused. The zeros in refused rows are not compared.
    const Row rows[] = {
        {"1 bit", MakeBitmap(40, 33, 5, 1, 0, Pixels(33, 5, 1)), true, 33, 5, 1, false},
        {"4 bits", MakeBitmap(40, 9, 4, 4, 0, Pixels(9, 4, 4)), true, 9, 4, 4, false},
        {"8 bits", MakeBitmap(40, 3, 3, 8, 0, Pixels(3, 3, 8)), true, 3, 3, 8, false},
        {"16 bits, bit fields", MakeBitmap(56, 5, 2, 16, 3, Pixels(5, 2, 16)), true, 5, 2, 16, false},
        {"24 bits", complete, true, 10, 7, 24, false},
        {"32 bits, v5 header", MakeBitmap(124, 4, 4, 32, 0, Pixels(4, 4, 32)), true, 4, 4, 32, false},
        {"RLE8 (pixels shorter than the picture)", MakeBitmap(40, 200, 100, 8, 1, 40), true, 200, 100, 8, false},
        {"RLE4", MakeBitmap(40, 64, 64, 4, 2, 20), true, 64, 64, 4, false},
        {"OS/2 core header", MakeBitmap(12, 6, 3, 24, 0, Pixels(6, 3, 24)), true, 6, 3, 24, false},
        {"top-down rows", MakeBitmap(40, 10, -7, 24, 0, Pixels(10, 7, 24)), true, 10, 7, 24, true},
        {"top-down RLE", MakeBitmap(40, 10, -7, 8, 1, 40), false, 0, 0, 0, false},
        {"RLE8 at 24 bits", MakeBitmap(40, 10, 7, 24, 1, 40), false, 0, 0, 0, false},
        {"JPEG inside", MakeBitmap(40, 10, 7, 24, 4, 400), false, 0, 0, 0, false},
        {"two planes", MakeBitmap(40, 10, 7, 24, 0, Pixels(10, 7, 24), 2), false, 0, 0, 0, false},
        {"depth 7", MakeBitmap(40, 10, 7, 7, 0, 400), false, 0, 0, 0, false},
        {"width 0", MakeBitmap(40, 0, 7, 24, 0, 400), false, 0, 0, 0, false},
        {"unknown header size", MakeBitmap(44, 10, 7, 24, 0, Pixels(10, 7, 24)), false, 0, 0, 0, false},
        {"pixels cut short", complete.left(complete.size() - 1), false, 0, 0, 0, false},
        {"header cut short", complete.left(30), false, 0, 0, 0, false},
        {"0 bytes", QByteArray(), false, 0, 0, 0, false},
        {"GIF", QByteArray("GIF89a\x0a\x00\x07\x00\x80\x00\x00", 13), false, 0, 0, 0, false},
        {"claims 100000 x 100000", MakeBitmap(40, 100000, 100000, 24, 0, 64), false, 0, 0, 0, false},
        {"RLE claims 100000 x 100000", MakeBitmap(40, 100000, 100000, 8, 1, 64), false, 0, 0, 0, false},
        // Bytes per line times height beyond 64 bits; the height has no
        // positive 32-bit value (a fuzz find once accepted it as a size).
        {"claims 2^31-1 x -2^31 at 32 bits", MakeBitmap(40, INT32_MAX, INT32_MIN, 32, 0, 64), false, 0, 0, 0, false},
        {"claims 2^31-1 x 2^31-1 at 32 bits", MakeBitmap(40, INT32_MAX, INT32_MAX, 32, 0, 64), false, 0, 0, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The probe gets at most the first 138 bytes, room for the 14-byte file header and the
        // largest information header in the table, 124. The full length is passed separately, so
        // the claimed pixels can be held against the file size without being read.
        const BitmapProbe probe = ProbeBitmapHeader(row.bytes.left(138), row.bytes.size());
        EXPECT_EQ(probe.ok, row.ok);
        if (!row.ok)
            continue;
        EXPECT_EQ(probe.width, row.width);
        EXPECT_EQ(probe.height, row.height);
        EXPECT_EQ(probe.bitsPerPixel, row.bpp);
        EXPECT_EQ(probe.topDown, row.topDown);
    }
}

TEST(BitmapProbe, FilesGiveDimensionsOrLeaveTheObjectAsSpecified)
{
    QTemporaryDir dir;
    // The file is closed, and so flushed, when f goes out of scope on return; the caller can load
    // it by the returned name at once.
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QImage real(21, 13, QImage::Format_RGB888);
    real.fill(Qt::red);
    ASSERT_TRUE(real.save(dir.filePath("real.bmp"), "BMP"));

    cDib dib;
    // The result is the file's depth in bits; 0 reports a failed load. The 21 pixels of 3 bytes
    // make 63 bytes a row, padded to 64.
    EXPECT_EQ(dib.CreateFromBitmapFile(dir.filePath("real.bmp")), 24);
    EXPECT_EQ(dib.width(), 21);
    EXPECT_EQ(dib.height(), 13);
    EXPECT_EQ(dib.BytesPerScanLine(), 64);

    // An empty file leaves the object as it was; a GIF empties it.
    ASSERT_TRUE(dib.Create(5, 4, 8));
    EXPECT_EQ(dib.CreateFromBitmapFile(write("empty.bmp", {})), 0);
    EXPECT_EQ(dib.width(), 5);
    EXPECT_EQ(dib.CreateFromBitmapFile(write("really.gif", QByteArray("GIF89a\x01\x00\x01\x00", 10))), 0);
    EXPECT_EQ(dib.width(), 0);
    EXPECT_EQ(dib.CreateFromBitmapFile(dir.filePath("missing.bmp")), 0);
}

// An 8-bit bitmap file of w x h pixels whose colour table is `table` and
// whose rows (given top row first) are stored bottom-up, or top-down with
// topDown set: each row padded to 4 bytes.
QByteArray IndexedBitmap(const QList<QRgb> &table, const QList<QByteArray> &rows, bool topDown)
{
    // The first row sets the width for all, so the list must not be empty and its rows must be
    // equally long.
    const int32_t w = int32_t(rows.first().size());
    const int32_t h = int32_t(rows.size());
    const int64_t line = DibBytesPerScanLine(w, 8);
    QByteArray pixels;
    // A bottom-up file begins with the last row: of two rows, i = 0 takes rows[1]. A 3-pixel row
    // gets one zero byte to fill its 4-byte line.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QByteArray &row = rows[topDown ? i : rows.size() - 1 - i];
        pixels += row + QByteArray(line - row.size(), '\0');
    }
    // Built without pixels, this is just the 54 header bytes. Its size and offset fields know
    // nothing of the table and rows added below, so both are rewritten at the end.
    QByteArray out = MakeBitmap(40, w, topDown ? -h : h, 8, 0, 0);
    // Colours used, then the table between the headers and the pixels.
    const uint32_t used = uint32_t(table.size());
    for (int i = 0; i < 4; ++i)
        out[46 + i] = char((used >> (8 * i)) & 0xFF);
    QByteArray colours;
    for (QRgb c : table)
        colours.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    out += colours + pixels;
    // Three colours take 12 bytes, so the pixels start at 66, and two padded rows of 4 bytes make
    // the file 74 bytes long.
    const uint32_t offset = 54 + uint32_t(colours.size());
    const uint32_t size = uint32_t(out.size());
    for (int i = 0; i < 4; ++i) {
        out[2 + i] = char((size >> (8 * i)) & 0xFF);
        out[10 + i] = char((offset >> (8 * i)) & 0xFF);
    }
    return out;
}

// Gives each test its own temporary folder, which is removed with the fixture. Write replaces a
// file of the same name, so loops can use one name again and again.
class BitmapFiles : public testing::Test {
protected:
    QString Write(const char *name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir dir;
};

// The thumbnail road: load a bitmap file, find its fit in 96 x 96, resize.
TEST_F(BitmapFiles, LoadedFittedAndResizedTheRightWayUp)
{
    // 200 x 100: red left half, blue right half, a green square top left.
    QImage picture(200, 100, QImage::Format_RGB888);
    picture.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            picture.setPixelColor(x, y, Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixelColor(x, y, Qt::green);
    const QString file = dir.filePath(QStringLiteral("wide.bmp"));
    ASSERT_TRUE(picture.save(file, "BMP"));

    cDib dib;
    ASSERT_EQ(dib.CreateFromBitmapFile(file), 24);
    EXPECT_EQ(dib.BPP(), 24);
    EXPECT_EQ(dib.image().pixel(5, 5), qRgb(0, 255, 0)) << "rows stored bottom-up are read top row first";
    EXPECT_EQ(dib.image().pixel(5, 95), qRgb(255, 0, 0));
    int32_t x = 0, y = 0, w = 0, h = 0;
    // The factor is the smaller of 96 / 200 and 96 / 100, that is 0.48. The size becomes 96 x 48,
    // and y = (96 - 48) / 2 = 24 centres it.
    dib.GetBestFitInfo(96, 96, x, y, w, h, false);
    EXPECT_EQ(QRect(x, y, w, h), QRect(0, 24, 96, 48));
    dib.Resize(w, h, true);
    EXPECT_EQ(dib.width(), 96);
    EXPECT_EQ(dib.height(), 48);
    EXPECT_EQ(dib.BPP(), 24);
    const QImage fitted = dib.image();
    // At 0.48 the 20-pixel square shrinks to about 9.6 pixels. The three points lie well inside
    // their colours, because smoothing may blend pixels along the edges.
    EXPECT_EQ(fitted.pixel(3, 3), qRgb(0, 255, 0));
    EXPECT_EQ(fitted.pixel(20, 40), qRgb(255, 0, 0));
    EXPECT_EQ(fitted.pixel(80, 40), qRgb(0, 0, 255));

    // A copy stands the same way up as the file-loaded original.
    cDib clone;
    dib.CloneTo(clone);
    EXPECT_EQ(clone.image(), fitted);
    EXPECT_EQ(clone.BytesPerScanLine(), dib.BytesPerScanLine());
}

TEST_F(BitmapFiles, ColourTablesAndRowOrderOfEightBitFiles)
{
    const QList<QRgb> table = {qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(0, 128, 255)};
    const QList<QByteArray> rows = {QByteArray("\x00\x01\x02", 3), QByteArray("\x02\x02\x01", 3)};
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        cDib dib;
        ASSERT_EQ(dib.CreateFromBitmapFile(Write("eight.bmp", IndexedBitmap(table, rows, topDown))), 8);
        EXPECT_EQ(dib.BytesPerScanLine(), 4);
        const QImage image = dib.image();
        // The second pixel of the top row has index 1. Were the rows swapped, index 2 would be
        // read here and the check would fail.
        EXPECT_EQ(image.pixel(1, 0), table[1]);
        EXPECT_EQ(image.pixel(0, 1), table[2]);
        const QByteArray palette = dib.GetPalette();
        ASSERT_EQ(palette.size(), 1024) << "the table is filled up to 256 entries";
        // At four bytes an entry, entry 2 starts at byte 8. The file has three entries, so byte 12
        // begins the first one filled in.
        EXPECT_EQ(uint8_t(palette[8]), 255); // entry 2: blue, green, red
        EXPECT_EQ(uint8_t(palette[9]), 128);
        EXPECT_EQ(uint8_t(palette[12]), 0) << "entries past the file's are black";

        cDib clone;
        dib.CloneTo(clone);
        EXPECT_EQ(clone.BPP(), 8);
        EXPECT_EQ(clone.GetPalette(), palette);
        EXPECT_EQ(clone.image(), image);
    }
    cDib empty, target;
    ASSERT_TRUE(target.Create(2, 2, 24));
    empty.CloneTo(target);
    EXPECT_EQ(target.width(), 0) << "an empty picture's copy is empty";
}

TEST_F(BitmapFiles, FilesThatDoNotHoldWhatTheirHeadersClaimAreRefused)
{
    const QList<QRgb> table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    // The good file has 78 bytes: 54 of headers, 8 of colours and two rows of 8. Its top row uses
    // index 1, white, and its bottom row index 0, black.
    const QByteArray good = IndexedBitmap(table, {QByteArray(8, '\1'), QByteArray(8, '\0')}, false);
    QByteArray tallerThanItsPixels = good;
    // Byte 22 is the low byte of the height. Fifty rows of 8 bytes would need 400 bytes, and the
    // file has 16.
    tallerThanItsPixels[22] = char(50); // height 50 over two rows of pixels
    QByteArray offsetPastTheEnd = good;
    // Byte 11 is the second byte of the pixel offset, which grows from 62 (0x3E) to 32574
    // (0x7F3E).
    offsetPastTheEnd[11] = char(0x7F);
    QImage real(21, 13, QImage::Format_RGB888);
    real.fill(Qt::red);
    ASSERT_TRUE(real.save(dir.filePath(QStringLiteral("real.bmp")), "BMP"));
    QFile realFile(dir.filePath(QStringLiteral("real.bmp")));
    ASSERT_TRUE(realFile.open(QIODevice::ReadOnly));
    const QByteArray realBytes = realFile.readAll();

    const struct {
        const char *name;
        QByteArray bytes;
    } refused[] = {
        {"last pixel row cut short", good.left(good.size() - 3)},
        {"24-bit file cut short", realBytes.left(realBytes.size() - 10)},
        {"height beyond its pixels", tallerThanItsPixels},
        {"pixels past the end of the file", offsetPastTheEnd},
        {"headers only", good.left(54)},
        {"a GIF", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13)},
    };
    for (const auto &row : refused) {
        SCOPED_TRACE(row.name);
        cDib dib;
        // The object starts with a picture, so a width of 0 afterwards proves that the failed load
        // emptied it.
        ASSERT_TRUE(dib.Create(4, 4, 24));
        EXPECT_EQ(dib.CreateFromBitmapFile(Write("bad.bmp", row.bytes)), 0);
        EXPECT_EQ(dib.width(), 0);
        EXPECT_TRUE(dib.image().isNull());
    }
    // The undamaged file must load, or the refusals above would say nothing about the damage.
    cDib dib;
    EXPECT_EQ(dib.CreateFromBitmapFile(Write("good.bmp", good)), 8);
    EXPECT_EQ(dib.image().pixel(0, 0), qRgb(255, 255, 255));
}

TEST(cDib, LoadBltCopiesInPlaceAndStretchDrawsWholePixels)
{
    QImage source(6, 4, QImage::Format_RGB32);
    source.fill(qRgb(200, 100, 50));
    source.setPixel(2, 1, qRgb(0, 0, 255));

    cDib dib;
    EXPECT_FALSE(dib.LoadBlt(source)) << "no picture yet";
    ASSERT_TRUE(dib.Create(4, 3, 24));
    EXPECT_FALSE(dib.LoadBlt(QImage()));
    // Of the 5 columns asked for from x = 2, only 2 and 3 exist in the 4-wide picture.
    ASSERT_TRUE(dib.LoadBlt(source, 2, 1, 5, 1)); // cut to the picture's right edge
    QImage image = dib.image();
    EXPECT_EQ(image.pixel(2, 1), qRgb(0, 0, 255)) << "the same place in both";
    EXPECT_EQ(image.pixel(3, 1), qRgb(200, 100, 50));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0)) << "left of the rectangle";
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0)) << "below it";
    ASSERT_TRUE(dib.LoadBlt(source, 0, 0, 0, 0)); // 0: the whole picture
    EXPECT_EQ(dib.image().pixel(0, 2), qRgb(200, 100, 50));

    // With a colour table a copied colour becomes the nearest entry.
    cDib indexed;
    ASSERT_TRUE(indexed.Create(2, 2, 8));
    // The entries, stored as blue, green, red, zero, are black, blue and (192, 96, 48). The last
    // is nearest to the source's (200, 100, 50), being 8, 4 and 2 away. The length is given
    // because a plain string would end at its first zero byte.
    indexed.SetPalette(QByteArray("\x00\x00\x00\x00\xff\x00\x00\x00\x30\x60\xc0\x00", 12));
    ASSERT_TRUE(indexed.LoadBlt(source, 0, 0, 0, 0));
    EXPECT_EQ(indexed.BPP(), 8);
    EXPECT_EQ(indexed.image().pixel(0, 0), qRgb(192, 96, 48));
    EXPECT_EQ(indexed.image().pixel(1, 1), qRgb(192, 96, 48));

    // 2 x 2 checks stretched to 8 x 8: whole blocks, no blended edges.
    cDib checks;
    ASSERT_TRUE(checks.Create(2, 2, 32));
    QImage pattern(2, 2, QImage::Format_RGB32);
    pattern.setPixel(0, 0, qRgb(255, 0, 0));
    pattern.setPixel(1, 0, qRgb(0, 255, 0));
    pattern.setPixel(0, 1, qRgb(0, 0, 255));
    pattern.setPixel(1, 1, qRgb(255, 255, 255));
    ASSERT_TRUE(checks.LoadBlt(pattern));
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::black);
    QPainter painter(&target);
    // Smoothing is switched on so that the test notices if Stretch lets it through or fails to
    // restore it.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    EXPECT_TRUE(checks.Stretch(painter, 1, 1, 8, 8));
    EXPECT_TRUE(painter.testRenderHint(QPainter::SmoothPixmapTransform)) << "the painter's setting is put back";
    EXPECT_TRUE(checks.Stretch(painter, 0, 9, 2, 1, 1, 1, 1, 1)); // one source pixel, stretched across
    // The painter has to end here: a paint device takes one painter at a time, and another is
    // opened on the same image below.
    painter.end();
    // The 8 x 8 area starts at (1, 1) and gives each source pixel 4 x 4: red covers 1 to 4 and
    // green begins at 5. Blended edges would show in just these neighbours.
    EXPECT_EQ(target.pixel(4, 4), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(5, 4), qRgb(0, 255, 0));
    EXPECT_EQ(target.pixel(4, 5), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(8, 8), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(1, 9), qRgb(255, 255, 255));

    QPainter other(&target);
    EXPECT_FALSE(cDib().Stretch(other, 0, 0, 4, 4));
}

TEST(cDib, BestFit)
{
    struct Row {
        int32_t width, height;
        bool stretch;
        int32_t x, y, w, h;
    };
    // A picture too large for the box is scaled by the smaller of 96 / width and 96 / height, and
    // the offsets centre the result. Enlarging 50 x 40 takes the factor 96 / 50 = 1.92: the height
    // 76.8 rounds to 77, and y is 19 / 2 cut to 9.
    const Row rows[] = {
        {200, 100, false, 0, 24, 96, 48},
        {50, 40, false, 23, 28, 50, 40},  // fits: never enlarged
        {100, 100, false, 0, 0, 96, 96},  // tie: height set to the box
        {50, 40, true, 0, 9, 96, 77},     // enlarged on request
        {200, 50, false, 0, 36, 96, 24},  // one side too large shrinks both
        {96, 96, false, 0, 0, 96, 96},
        {100, 300, false, 32, 0, 32, 96},
        {192, 129, false, 0, 16, 96, 64}, // 129 x 0.5 = 64.5: halves to even
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height << (row.stretch ? " stretched" : ""));
        cDib dib;
        ASSERT_TRUE(dib.Create(row.width, row.height, 24));
        int32_t x = -1, y = -1, w = -1, h = -1;
        dib.GetBestFitInfo(96, 96, x, y, w, h, row.stretch);
        EXPECT_EQ(w, row.w);
        EXPECT_EQ(h, row.h);
        EXPECT_EQ(x, row.x);
        EXPECT_EQ(y, row.y);
    }
    cDib empty;
    // An empty picture leaves the caller's value in place, which the 7 makes visible.
    int32_t x = 7, y = 7, w = 7, h = 7;
    empty.GetBestFitInfo(96, 96, x, y, w, h, false);
    EXPECT_EQ(w, 7);
}

TEST(cDib, ResizeCropsOrStretchesAndKeepsDepthAndPalette)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // Only the top-left quarter is red, so a crop to 2 x 2 is all red while a stretch keeps blue
    // in the far corner.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    cDib dib;
    ASSERT_EQ(dib.CreateFromStdPicture(picture, false), 32);

    cDib cropped = dib;
    cropped.Resize(2, 2, false);
    EXPECT_EQ(cropped.image().pixel(1, 1), qRgb(255, 0, 0)); // the top-left part only
    cropped.Resize(3, 3, false);
    // This pixel was blue in the 4 x 4 picture, but the crop to 2 x 2 dropped it and growing again
    // does not bring it back. The mask leaves the alpha byte out of the comparison.
    EXPECT_EQ(cropped.image().pixel(2, 2) & 0xFFFFFF, 0u); // new area is zero

    cDib stretched = dib;
    stretched.Resize(8, 8, true);
    EXPECT_EQ(stretched.width(), 8);
    EXPECT_EQ(stretched.image().pixel(7, 7), qRgb(0, 0, 255)); // the whole picture scaled
    EXPECT_EQ(stretched.image().pixel(0, 0), qRgb(255, 0, 0));

    QImage indexed(3, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50)});
    indexed.fill(1);
    cDib eight;
    ASSERT_EQ(eight.CreateFromStdPicture(indexed, false), 8);
    eight.Resize(6, 2, true);
    EXPECT_EQ(eight.BPP(), 8);
    const QByteArray palette = eight.GetPalette();
    ASSERT_EQ(palette.size(), 1024);
    EXPECT_EQ(uint8_t(palette[4]), 50); // blue, green, red of entry 1
    EXPECT_EQ(uint8_t(palette[6]), 200);

    cDib forced;
    // The result is the depth of the source picture, 8, although the forced copy is stored at 32
    // bits.
    EXPECT_EQ(forced.CreateFromStdPicture(indexed, true), 8);
    EXPECT_EQ(forced.BPP(), 32);
    EXPECT_EQ(forced.image().pixel(1, 1), qRgb(200, 100, 50));
}

TEST(cDib, ClsFillsWithAColourOrASystemColour)
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(11, 22, 33));
    cDib full;
    full.Cls(QColor(Qt::red)); // empty: nothing happens
    ASSERT_TRUE(full.Create(3, 2, 24));
    full.Cls(kOleButtonFace, palette);
    EXPECT_EQ(full.image().pixel(2, 1), qRgb(11, 22, 33));
    // The colour set by the call before must survive a number that names no system colour.
    full.Cls(OleColor(0x800000FF), palette); // no such system colour
    EXPECT_EQ(full.image().pixel(2, 1), qRgb(11, 22, 33));
    full.Cls(OleColor(0x00FF0000), palette); // blue: red is the low byte
    EXPECT_EQ(full.image().pixel(0, 0), qRgb(0, 0, 255));

    cDib indexed;
    ASSERT_TRUE(indexed.Create(2, 2, 4));
    // The table holds black, green and white. Further down, (10, 200, 0) is not in it and becomes
    // green, which is 55 away in the green channel where black is 200 away.
    indexed.SetPalette(QByteArray("\x00\x00\x00\x00\x00\xff\x00\x00\xff\xff\xff\x00", 12));
    indexed.Cls(QColor(240, 250, 245));
    EXPECT_EQ(indexed.image().pixel(1, 1), qRgb(255, 255, 255)) << "the nearest colour of the table";
    indexed.Cls(QColor(10, 200, 0));
    EXPECT_EQ(indexed.image().pixel(0, 0), qRgb(0, 255, 0));
}

TEST(pcMemDC, GrowsButNeverShrinks)
{
    pcMemDC dc;
    QImage picture(10, 6, QImage::Format_RGB32);
    picture.fill(Qt::green);
    dc.CreateFromPicture(picture);
    EXPECT_EQ(dc.width(), 10);
    EXPECT_EQ(dc.height(), 6);
    dc.setWidth(4); // smaller: the surface and its content stay
    EXPECT_EQ(dc.width(), 10);
    EXPECT_EQ(dc.Picture().pixel(9, 5), qRgb(0, 255, 0));
    // Only the width is set, yet the whole surface is replaced: the height stays 6, but the green
    // at (9, 5) is lost. Anything to be kept must be drawn after the surface has grown.
    dc.setWidth(12); // larger: a new, empty surface
    EXPECT_EQ(dc.width(), 12);
    EXPECT_EQ(dc.height(), 6);
    EXPECT_EQ(dc.Picture().pixel(9, 5), qRgb(0, 0, 0));
    // The -1 gives the full height of 6, not the 5 rows left from y = 1 down.
    EXPECT_EQ(dc.Picture(2, 1, 3, -1).size(), QSize(3, 6));
}

} // namespace
} // namespace tamso
