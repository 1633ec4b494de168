/*
 * Feeds picture bytes to cImageHeader::Load and compares the success flag, size, resolution, grey
 * flag and bits per pixel with expected rows. Small builders put together PNG, TIFF and JPEG bytes
 * in memory, so that one field at a time can be wrong, missing or cut off. The bytes reach the
 * loader through a buffer or a file in a temporary folder, and Read then gathers the getters into
 * a Result that compares and prints as one value. The getters describe the latest Load, so they
 * are read after it returns. The last test makes the same comparison on files written by an
 * external program.
 */
#include "scan/readers/picture_header.h"

#include "tool_fixtures.h"
#include "tests/test_bytes.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamso;

namespace {

using tamso::test::B;
using tamso::test::BE32;
using tamso::test::LE16;
using tamso::test::LE32;

const QByteArray kPngSignature = B({0x89, 'P', 'N', 'G', 13, 10, 26, 10});

// The length field counts the data alone, so an IHDR with 13 data bytes makes a chunk of 25: 4 for
// length, 4 for type, 13 of data and 4 of CRC. The CRC is left at zero, so the rows that expect
// success also rely on Load not checking it.
QByteArray Chunk(const char *type, const QByteArray &data) { return BE32(uint32_t(data.size())) + type + data + BE32(0); }
QByteArray Ihdr(uint32_t w, uint32_t h, int depth, int colour) { return Chunk("IHDR", BE32(w) + BE32(h) + B({depth, colour, 0, 0, 0})); }

// Little-endian TIFF with the given IFD0 entries (tag, value field) and an
// x resolution rational numerator/denominator placed after the IFD.
QByteArray Tiff(std::vector<std::pair<int, uint32_t>> entries, uint32_t num = 0, uint32_t den = 0)
{
    // The rational sits behind the 8-byte header, the 2-byte entry count, 12 bytes per entry and
    // the 4-byte offset of the next IFD. Four entries put it at 8 + 2 + 48 + 4 = 62.
    const uint32_t rationalAt = 8 + 2 + 12 * uint32_t(entries.size()) + 4;
    QByteArray out = QByteArray("II") + LE16(42) + LE32(8) + LE16(uint32_t(entries.size()));
    // Tag 282 gets type 5 (rational) and the other tags type 3 (short). A short fills the low two
    // bytes of the value field, which come first in little-endian order, so LE32 writes it
    // correctly. A value of 0 for tag 282 means "point at the rational below"; a nonzero value
    // goes in unchanged, which lets a row aim the offset past the end.
    for (auto [tag, value] : entries)
        out += LE16(tag) + LE16(tag == 282 ? 5 : 3) + LE32(1) + LE32(tag == 282 && value == 0 ? rationalAt : value);
    // The rational is written even when no entry points to it, so such a file has 8 unused bytes
    // at its end.
    return out + LE32(0) + LE32(num) + LE32(den);
}

// The defaulted comparison covers each field, so a row must also state what the getters return
// after a failed load. The stream operator below lets a failed EXPECT_EQ print both sides in
// words.
struct Result {
    bool ok;
    int width, height, dpi;
    bool gray;
    int bpp;
    bool operator==(const Result &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Result &r)
{
    return os << (r.ok ? "ok " : "fail ") << r.width << "x" << r.height << " dpi " << r.dpi << (r.gray ? " gray " : " colour ")
              << r.bpp << " bpp";
}

// Takes the outcome of Load as an argument so that the caller has to finish loading before the
// getters are called.
Result Read(cImageHeader &h, bool ok) { return {ok, h.width(), h.height(), h.DPI(), h.IsGray(), h.BitsPerPixel()}; }

Result LoadBytes(const QByteArray &bytes)
{
    // QBuffer needs a non-const array that outlives it, hence a named copy declared before the
    // buffer.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    // A new header object for each call keeps values of one picture from showing up in the result
    // of the next.
    cImageHeader h;
    const bool ok = h.Load(buffer);
    return Read(h, ok);
}

QByteArray JpegSegment(int marker, const QByteArray &payload)
{
    // A JPEG segment length includes its own two bytes but not the marker. The 15-byte SOF0
    // payload below therefore gets length 17, stored as 0x00 0x11.
    const int length = int(payload.size()) + 2;
    return B({0xFF, marker, length >> 8, length & 0xFF}) + payload;
}

} // namespace

TEST(PictureHeader, HandBuiltHeaders)
{
    struct Row {
        const char *name;
        QByteArray bytes;
        Result expected;
    };
    // After the precision byte 8 come height and then width, both big-endian: 0x01E0 is 480 and
    // 0x0280 is 640. The next byte, 3, is the number of components.
    const QByteArray sof0 = JpegSegment(0xC0, B({8, 0x01, 0xE0, 0x02, 0x80, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
    // The explicit size of 14 is needed because the payload contains zero bytes; without it the
    // array would end after "JFIF". Unit 1 means per inch, and 0x48 is 72.
    const QByteArray jfif72 = JpegSegment(0xE0, QByteArray("JFIF\0\1\1\1\0\x48\0\x48\0\0", 14));
    // Unit 2 means per centimetre: 0x1C is 28, and 28 * 2.54 = 71.12, of which the row expects the
    // whole part, 71.
    const QByteArray jfifCm = JpegSegment(0xE0, QByteArray("JFIF\0\1\1\2\0\x1C\0\x1C\0\0", 14));
    const QByteArray sos = JpegSegment(0xDA, B({1, 1, 0, 0, 0x3F, 0})) + B({0x12, 0x34});
    // Success and a known size are separate results. A progressive JPEG expects ok with 0x0, where
    // sof0.mid(4) drops marker and length to reuse the payload under 0xC2; a PNG that ends before
    // IDAT expects failure but keeps its 3x2. A missing density is 1 in the JPEG rows and 0 in the
    // PNG and TIFF rows. For pHYs, 2835 per metre * 0.0254 = 72.009, expected as 72.
    const Row rows[] = {
        {"jpeg 640x480 72 dpi", B({0xFF, 0xD8}) + jfif72 + sof0 + sos, {true, 640, 480, 72, false, 24}},
        {"jpeg density per cm", B({0xFF, 0xD8}) + jfifCm + sof0 + sos, {true, 640, 480, 71, false, 24}},
        {"jpeg no density: 1", B({0xFF, 0xD8}) + sof0 + sos, {true, 640, 480, 1, false, 24}},
        {"jpeg progressive: no size", B({0xFF, 0xD8}) + jfif72 + JpegSegment(0xC2, sof0.mid(4)) + sos, {true, 0, 0, 72, false, 24}},
        {"jpeg grey", B({0xFF, 0xD8}) + JpegSegment(0xC0, B({8, 0, 16, 0, 32, 1, 1, 0x11, 0})) + sos, {true, 32, 16, 1, true, 24}},
        {"jpeg ends at end of file", B({0xFF, 0xD8}) + jfif72 + sof0, {true, 640, 480, 72, false, 24}},
        {"jpeg segment length 1", B({0xFF, 0xD8, 0xFF, 0xE0, 0, 1}) + sof0, {true, 0, 0, 1, false, 24}},
        {"jpeg short APP0 and SOF0", B({0xFF, 0xD8}) + JpegSegment(0xE0, "JFIF") + JpegSegment(0xC0, B({8, 1})), {true, 0, 0, 1, false, 24}},
        {"jpeg skip past the end", B({0xFF, 0xD8}) + B({0xFF, 0xE5, 0xFF, 0xFF}) + sof0, {true, 0, 0, 1, false, 24}},
        {"png rgba", kPngSignature + Ihdr(300, 200, 8, 6) + Chunk("IDAT", "x"), {true, 300, 200, 0, false, 24}},
        {"png grey", kPngSignature + Ihdr(3, 2, 8, 0) + Chunk("IDAT", "x"), {true, 3, 2, 0, true, 8}},
        {"png grey alpha", kPngSignature + Ihdr(3, 2, 8, 4) + Chunk("IDAT", "x"), {true, 3, 2, 0, true, 8}},
        {"png 16-bit rgb", kPngSignature + Ihdr(3, 2, 16, 2) + Chunk("IDAT", "x"), {true, 3, 2, 0, false, 16}},
        {"png palette", kPngSignature + Ihdr(3, 2, 8, 3) + Chunk("IDAT", "x"), {true, 3, 2, 0, false, 8}},
        {"png pHYs 2835 per metre",
         kPngSignature + Ihdr(3, 2, 8, 2) + Chunk("pHYs", BE32(2835) + BE32(2835) + B({1})) + Chunk("IEND", ""),
         {true, 3, 2, 72, false, 24}},
        {"png pHYs without unit", kPngSignature + Ihdr(3, 2, 8, 2) + Chunk("pHYs", BE32(2835) + BE32(2835) + B({0})) + Chunk("IDAT", ""),
         {true, 3, 2, 0, false, 24}},
        {"png empty chunk first", kPngSignature + Ihdr(3, 2, 8, 2) + Chunk("sRGB", "") + Chunk("IDAT", "x"), {true, 3, 2, 0, false, 24}},
        {"png wider than 32767", kPngSignature + Ihdr(40000, 20, 8, 2) + Chunk("IDAT", "x"), {true, 40000, 20, 0, false, 24}},
        {"png size above 2^31", kPngSignature + Ihdr(0x80000000u, 20, 8, 2) + Chunk("IDAT", "x"), {false, 0, 0, 0, false, 0}},
        // A chunk claiming 2 GB is seeked over; the file ends before any IDAT.
        {"png chunk of 2 GB", kPngSignature + Ihdr(3, 2, 8, 2) + BE32(0x7FFFFFFF) + "tEXt" + "abc", {false, 3, 2, 0, false, 24}},
        {"png chunk of 4 GB", kPngSignature + BE32(0xFFFFFFFF) + "IHDR" + QByteArray(20, 'x'), {false, 0, 0, 0, false, 0}},
        {"png short IHDR", kPngSignature + Chunk("IHDR", B({0, 0, 1})) + Chunk("IDAT", "x"), {true, 0, 0, 0, false, 0}},
        {"png without IDAT", kPngSignature + Ihdr(3, 2, 8, 2), {false, 3, 2, 0, false, 24}},
        {"png bad signature", B({0x89, 'P', 'N', 'X', 13, 10, 26, 10}) + Ihdr(3, 2, 8, 2), {false, 0, 0, 0, false, 0}},
        {"tiff 300 dpi", Tiff({{256, 640}, {257, 480}, {282, 0}, {296, 2}}, 300, 1), {true, 640, 480, 300, false, 1}},
        // 118 per cm is 299.72 dpi: the whole part.
        {"tiff per cm", Tiff({{256, 640}, {257, 480}, {282, 0}, {296, 3}}, 118, 1), {true, 640, 480, 299, false, 1}},
        {"tiff no unit", Tiff({{256, 64}, {257, 48}, {282, 0}}, 72, 1), {true, 64, 48, 72, false, 1}},
        {"tiff no resolution", Tiff({{256, 64}, {257, 48}}), {true, 64, 48, 0, false, 1}},
        {"tiff zero denominator", Tiff({{256, 64}, {282, 0}}, 72, 0), {false, 0, 0, 0, false, 0}},
        {"tiff unit above 255", Tiff({{256, 64}, {296, 256}}), {false, 0, 0, 0, false, 0}},
        {"tiff no entries", Tiff({}), {false, 0, 0, 0, false, 0}},
        {"tiff resolution past the end", Tiff({{256, 64}, {282, 0xFFFFFF00}}), {false, 0, 0, 0, false, 0}},
        {"tiff IFD past the end", QByteArray("II") + LE16(42) + LE32(0x7FFFFFFF), {false, 0, 0, 0, false, 0}},
        {"tiff entry count past the end", QByteArray("II") + LE16(42) + LE32(8) + LE16(0xFFFF) + QByteArray(24, '\0'), {false, 0, 0, 0, false, 0}},
        {"tiff not 42", QByteArray("II") + LE16(43) + LE32(8), {false, 0, 0, 0, false, 0}},
        {"big-endian tiff", QByteArray("MM") + B({0, 42, 0, 0, 0, 8}), {false, 0, 0, 0, false, 0}},
        {"gif", "GIF89a", {false, 0, 0, 0, false, 0}},
        {"bmp", "BM", {false, 0, 0, 0, false, 0}},
        {"one byte", "I", {false, 0, 0, 0, false, 0}},
        {"empty", "", {false, 0, 0, 0, false, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A non-fatal check, so one wrong row does not hide the rows after it; the trace names the
        // row.
        EXPECT_EQ(LoadBytes(row.bytes), row.expected);
    }
}

TEST(PictureHeader, EveryCutOfAFileIsSafe)
{
    const QByteArray png = kPngSignature + Ihdr(3, 2, 8, 2) + Chunk("pHYs", BE32(2835) + BE32(2835) + B({1})) + Chunk("IDAT", "x");
    const QByteArray tiff = Tiff({{256, 640}, {257, 480}, {282, 0}, {296, 2}}, 300, 1);
    // The walk stops at the IDAT header: its data need not be there.
    const int idatHeaderEnd = int(png.size()) - 1 - 4; // before its 1 data byte and CRC
    for (int n = 0; n < png.size(); ++n)
        EXPECT_EQ(LoadBytes(png.left(n)).ok, n >= idatHeaderEnd) << n;
    // The resolution rational is the last thing in the file, at bytes 62 to 69, so even a cut that
    // loses one byte takes away part of a value that is needed.
    for (int n = 0; n < tiff.size(); ++n)
        EXPECT_FALSE(LoadBytes(tiff.left(n)).ok) << n;
}

TEST(PictureHeader, MissingFileKeepsTheLastValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.png");
    ASSERT_TRUE(test::WriteBytes(path, kPngSignature + Ihdr(3, 2, 8, 2) + Chunk("IDAT", "x")));
    // One object serves all three loads, because the test is about what an earlier load leaves
    // behind.
    cImageHeader h;
    ASSERT_TRUE(h.Load(path));
    // A file that cannot be opened leaves the width at 3, while the empty file below opens, fails
    // to parse and resets it to 0.
    EXPECT_FALSE(h.Load(dir.filePath("missing.png")));
    EXPECT_EQ(h.width(), 3);
    ASSERT_TRUE(test::WriteBytes(dir.filePath("empty.png"), ""));
    EXPECT_FALSE(h.Load(dir.filePath("empty.png")));
    EXPECT_EQ(h.width(), 0);
}

// Pictures written by ImageMagick.
TEST(PictureHeader, ImageMagickFiles)
{
    // Skipping returns from the function it stands in, so this must be in the test body itself,
    // ahead of any work.
    TAMSO_REQUIRE_TOOL("convert");
    QTemporaryDir dir;
    struct Row {
        const char *file;
        QStringList args;
        Result expected;
    };
    const QStringList rgb = {"-size", "640x480", "gradient:red-blue"};
    const QStringList small = {"-size", "40x30", "gradient:red-blue"};
    // The output argument may carry a format prefix, as in "PNG32:%1", which fixes the PNG kind;
    // rows without "%1" let the file extension choose the format. The interlaced JPEG expects the
    // same 0x0 as the hand-built progressive one, and 118 per centimetre again gives 299.
    const Row rows[] = {
        {"a.jpg", rgb + QStringList{"-density", "72", "-units", "PixelsPerInch"}, {true, 640, 480, 72, false, 24}},
        {"b.jpg", small + QStringList{"-units", "Undefined"}, {true, 40, 30, 1, false, 24}},
        {"c.jpg", small + QStringList{"-colorspace", "Gray"}, {true, 40, 30, 1, true, 24}},
        {"d.jpg", small + QStringList{"-interlace", "JPEG"}, {true, 0, 0, 1, false, 24}},
        {"a.png", small + QStringList{"-alpha", "on", "-depth", "8", "-density", "72", "-units", "PixelsPerInch", "PNG32:%1"},
         {true, 40, 30, 72, false, 24}},
        {"b.png", small + QStringList{"-colorspace", "Gray", "-depth", "8", "-define", "png:color-type=0", "PNG:%1"},
         {true, 40, 30, 0, true, 8}},
        {"c.png", small + QStringList{"-depth", "16", "PNG48:%1"}, {true, 40, 30, 0, false, 16}},
        {"d.png", small + QStringList{"PNG8:%1"}, {true, 40, 30, 0, false, 8}},
        {"a.tif", small + QStringList{"-endian", "LSB", "-density", "300", "-units", "PixelsPerInch"}, {true, 40, 30, 300, false, 1}},
        {"b.tif", small + QStringList{"-endian", "LSB", "-density", "118", "-units", "PixelsPerCentimeter"}, {true, 40, 30, 299, false, 1}},
        {"c.tif", small + QStringList{"-define", "tiff:endian=msb"}, {false, 0, 0, 0, false, 0}},
        {"a.gif", small, {false, 0, 0, 0, false, 0}},
        {"a.bmp", small, {false, 0, 0, 0, false, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        const QString path = dir.filePath(row.file);
        QStringList args = row.args;
        if (!args.last().contains("%1"))
            args << "%1";
        // Fills in the path after the placeholder is sure to be last: "PNG8:%1" becomes "PNG8:"
        // followed by the full path of d.png. The row is const, so this works on a copy.
        args.last() = args.last().arg(path);
        // Fatal, since without the file the comparison below would only add a misleading second
        // failure.
        ASSERT_TRUE(test::RunTool("convert", args));
        cImageHeader h;
        const bool ok = h.Load(path);
        EXPECT_EQ(Read(h, ok), row.expected);
    }
}
