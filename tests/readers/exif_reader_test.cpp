/*
 * Builds small JPEG files in memory, has cExifReader parse them and compares the tags it returns.
 * TiffBuilder lays out the TIFF block, App1 wraps it in a segment, Jpeg puts the file around that,
 * and Load runs the reader over the bytes. Tag(0) gives the number of entries read over the whole
 * walk, so the tests use it to see how far the reader got. The damage tests overwrite bytes at
 * offsets that follow from the builder's layout, so a change to that layout moves those offsets
 * too. The last test reads files made by outside tools, as a check that does not depend on the
 * builder.
 */
#include "scan/readers/exif_reader.h"

#include "tool_fixtures.h"
#include "tests/test_bytes.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace tamso;

namespace {

using tamso::test::B;

// One directory entry as it will be written. Nothing checks that count or type agrees with value,
// which lets a test claim more data than there is. The value must already be in the file's byte
// order, made with the builder's U16 and U32.
struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    QByteArray value; // up to 4 bytes go in the entry, more out of line
    // When this is set, value must not be longer than 4 bytes, or the entry would outgrow its 12
    // bytes and shift what follows.
    bool rawValueField = false; // value is the 4-byte field itself (for hostile offsets)
};

// Builds a TIFF structure in either byte order: IFDs chained one after the
// other, then an Exif IFD linked from IFD0 by tag 34665, then the data area.
class TiffBuilder {
public:
    explicit TiffBuilder(bool intel) : m_intel(intel) {}

    // Gives the low 16 bits of v; 0x1234 becomes 34 12 for Intel and 12 34 for Motorola.
    QByteArray U16(uint32_t v) const
    {
        return m_intel ? B({int(v & 0xFF), int(v >> 8) & 0xFF}) : B({int(v >> 8) & 0xFF, int(v & 0xFF)});
    }
    // The halves are ordered here and the bytes within each half by U16, so 0x3F800000 becomes 00
    // 00 80 3F for Intel.
    QByteArray U32(uint32_t v) const
    {
        return m_intel ? U16(v & 0xFFFF) + U16(v >> 16) : U16(v >> 16) + U16(v & 0xFFFF);
    }

    // All positions are worked out before anything is written, because links and out-of-line
    // values point forward. The chain is taken by value since the Exif link is added to it, and it
    // needs at least one IFD when exif is not empty.
    QByteArray Build(std::vector<std::vector<Entry>> chain, const std::vector<Entry> &exif = {}) const
    {
        // The value stays empty on purpose: writeIfd takes that as the sign to fill in the Exif
        // IFD's position. A test that gives tag 34665 a value of its own keeps that value.
        if (!exif.empty())
            chain[0].push_back({34665, 4, 1, {}});
        // An IFD is a 2-byte count, 12 bytes an entry and a 4-byte link to the next. With one
        // entry that is 18 bytes, so after the 8-byte header the data area starts at 26.
        auto ifdSize = [](const std::vector<Entry> &ifd) { return 2 + 12 * int(ifd.size()) + 4; };
        int pos = 8;
        std::vector<int> starts;
        for (const auto &ifd : chain) {
            starts.push_back(pos);
            pos += ifdSize(ifd);
        }
        const int exifStart = pos;
        if (!exif.empty())
            pos += ifdSize(exif);
        QByteArray data;
        // Fixed before any IFD is written; the offset of a value is this plus the data gathered so
        // far. The IFDs must therefore be written in just the sizes and the order counted above.
        const int dataStart = pos;

        auto writeIfd = [&](const std::vector<Entry> &ifd, uint32_t next) {
            QByteArray out = U16(uint32_t(ifd.size()));
            for (const Entry &e : ifd) {
                out += U16(e.tag) + U16(e.type) + U32(e.count);
                if (e.tag == 34665 && e.value.isEmpty()) {
                    out += U32(uint32_t(exifStart));
                } else if (e.rawValueField || e.value.size() <= 4) {
                    // A short value stands at the front of the field in either byte order, with
                    // zeros after it: 12 AB becomes 12 AB 00 00.
                    out += e.value + QByteArray(4 - int(e.value.size()), '\0');
                } else {
                    out += U32(uint32_t(dataStart + data.size()));
                    data += e.value;
                }
            }
            return out + U32(next);
        };
        QByteArray tiff = (m_intel ? QByteArray("II") : QByteArray("MM")) + U16(42) + U32(8);
        // A link of 0 ends the chain, so only the last IFD gets it.
        for (std::size_t i = 0; i < chain.size(); ++i)
            tiff += writeIfd(chain[i], i + 1 < chain.size() ? uint32_t(starts[i + 1]) : 0);
        // Has to follow the chain directly, because exifStart was taken at that point.
        if (!exif.empty())
            tiff += writeIfd(exif, 0);
        return tiff + data;
    }

private:
    bool m_intel;
};

// The length counts its own two bytes but not the marker. A block with a single date entry has 8 +
// 18 + 20 = 46 bytes; with the 6-byte signature that makes 52, and the length written is 54.
QByteArray App1(const QByteArray &tiff)
{
    // The size is passed because the signature ends in two NULs, at which a plain string
    // conversion would stop.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    return B({0xFF, 0xE1, length >> 8, length & 0xFF}) + payload;
}

// The length is big-endian, as JPEG has it, whatever byte order the TIFF block inside uses. The
// payload can have 65533 bytes at most.
QByteArray Segment(int marker, const QByteArray &payload)
{
    const int length = int(payload.size()) + 2;
    return B({0xFF, marker, length >> 8, length & 0xFF}) + payload;
}

// Has a scan header and an end marker but no frame or tables, so it is no picture that could be
// decoded. That is enough for a reader that looks only at the segments before the scan.
QByteArray Jpeg(const QByteArray &segments)
{
    return B({0xFF, 0xD8}) + segments + Segment(0xDA, B({1, 1, 0, 0, 0x3F, 0})) + B({0x12, 0x34, 0xFF, 0xD9});
}

// 19 characters and the closing NUL, which a TIFF text count includes; hence the 20 in the entries
// that use it.
const QByteArray kDate("2005:06:07 12:34:56\0", 20);

// The buffer and its bytes are gone when this returns, so the tags asked for later must come from
// what LoadPic stored in the reader.
cExifReader Load(const QByteArray &file)
{
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    cExifReader reader;
    reader.LoadPic(buffer);
    return reader;
}

} // namespace

TEST(ExifReader, ValuesInBothByteOrders)
{
    for (bool intel : {true, false}) {
        SCOPED_TRACE(intel ? "Intel" : "Motorola");
        const TiffBuilder t(intel);
        // One entry for each way of storing a value: in the field or out of line, text, bytes,
        // signed numbers and fractions, a type that gives no value, and a text with count 0.
        const std::vector<Entry> ifd0 = {
            {306, 2, 20, kDate},
            {271, 2, 4, QByteArray("Abc\0", 4)},
            {1, 1, 2, B({0x12, 0xAB})},
            {2, 1, 5, B({1, 2, 30, 4, 255})},
            {3, 7, 8, QByteArray("0220xyz\0", 8)},
            {4, 8, 1, t.U16(uint16_t(-5))},
            {5, 10, 1, t.U32(uint32_t(-1)) + t.U32(3)},
            {6, 11, 1, t.U32(0x3F800000)},
            {7, 2, 0, QByteArray("ab", 2)},
        };
        // The date is repeated with another value to show which IFD wins; 513 stands only here, so
        // it proves that the second IFD is read at all.
        const std::vector<Entry> ifd1 = {{306, 2, 20, QByteArray("1999:01:01 00:00:00\0", 20)}, {513, 4, 1, t.U32(1234)}};
        const std::vector<Entry> exif = {
            {40962, 3, 1, t.U16(640)},
            {40963, 4, 1, t.U32(480)},
            {33434, 5, 1, t.U32(1) + t.U32(60)},
            {36867, 2, 20, kDate},
        };
        const cExifReader r = Load(Jpeg(Segment(0xE0, QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14)) + App1(t.Build({ifd0, ifd1}, exif))));
        ASSERT_TRUE(r.loaded());
        struct Row {
            int tag;
            QVariant value;
        };
        // Short byte values come back as hex of the whole 4-byte field, so the padding shows:
        // 12AB0000. Longer ones are decimals joined without a separator: 1, 2, 30, 4, 255 gives
        // 12304255. Text kept out of line loses its closing NUL, while text in the field keeps all
        // four bytes, even with count 0. Type 11 yields no value but is still counted in Tag(0).
        const Row rows[] = {
            {306, "2005:06:07 12:34:56"},  // IFD0 wins over IFD1
            {271, QString("Abc") + QChar(0)}, // four bytes in the entry, NUL included
            {1, "12AB0000"},
            {2, "12304255"},
            {3, "0220xyz"},
            {4, -5},
            {5, "-1/3"},
            {6, QVariant()},
            {7, "ab" + QString(2, QChar(0))},
            {513, 1234},
            {40962, 640},
            {40963, 480},
            {33434, "1/60"},
            {36867, "2005:06:07 12:34:56"},
            {0, 16},          // 9 + 34665 in IFD0, 2 in IFD1, 4 in the Exif IFD
            {9999, QVariant()},
        };
        for (const Row &row : rows) {
            SCOPED_TRACE(row.tag);
            EXPECT_EQ(r.Tag(row.tag), row.value);
        }
        // These files have no maker note, and the ordinary tag of the same number must not show up
        // in its place.
        EXPECT_EQ(r.MakerNoteTag(306), QVariant());
    }
}

TEST(ExifReader, CountsEveryIfdOfTheWalk)
{
    const TiffBuilder t(true);
    // Makes n entries with tags running up from firstTag, each holding its own index, so a tag
    // shows which entry it was read from.
    auto entries = [&](int n, int firstTag) {
        std::vector<Entry> ifd;
        for (int i = 0; i < n; ++i)
            ifd.push_back({uint16_t(firstTag + i), 3, 1, t.U16(uint16_t(i))});
        return ifd;
    };
    // 11 + the Exif IFD link = 12 in IFD0, 6 in IFD1, 30 in the Exif IFD.
    const cExifReader r = Load(Jpeg(App1(t.Build({entries(11, 100), entries(6, 200)}, entries(30, 300)))));
    EXPECT_EQ(r.Tag(0), 48);
    // The last of the 30 entries that start at tag 300 holds 29, so the Exif IFD was read to its
    // end.
    EXPECT_EQ(r.Tag(329), 29);
}

TEST(ExifReader, FindsTheExifSegment)
{
    const QByteArray exif = App1(TiffBuilder(true).Build({{{306, 2, 20, kDate}}}));
    const QByteArray jfif = Segment(0xE0, QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    struct Row {
        const char *name;
        QByteArray file;
        bool loaded;
    };
    // In the fill case, mid(1) drops the segment's own FF, so the bytes after SOI are FF FF E1:
    // one spare FF before the marker. A length of 1 cannot cover even its own two bytes, and
    // stepping by it would land inside the segment, so nothing after it may be used.
    const Row rows[] = {
        {"right after SOI", Jpeg(exif), true},
        {"after JFIF", Jpeg(jfif + exif), true},
        // FF E1 inside an earlier segment is data, not a marker.
        {"FF E1 inside a comment", Jpeg(Segment(0xFE, B({0xFF, 0xE1, 0, 8, 'x'})) + exif), true},
        {"XMP APP1 first", Jpeg(Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>") + exif), true},
        {"fill bytes before a marker", B({0xFF, 0xD8, 0xFF, 0xFF}) + exif.mid(1), true},
        {"only JFIF", Jpeg(jfif), false},
        {"EXIF after start of scan", B({0xFF, 0xD8}) + Segment(0xDA, "x") + exif, false},
        {"APP1 without Exif", Jpeg(Segment(0xE1, "Exi")), false},
        {"FF but not D8", B({0xFF, 0xD9}) + exif, false},
        {"PNG", B({0x89, 'P', 'N', 'G', 13, 10, 26, 10}) + exif, false},
        {"text", "2005:06:07 12:34:56", false},
        {"empty", "", false},
        {"segment length past the end", B({0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0}), false},
        {"segment length below 2", B({0xFF, 0xD8, 0xFF, 0xE0, 0, 1}) + exif, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const cExifReader r = Load(row.file);
        EXPECT_EQ(r.loaded(), row.loaded);
        EXPECT_EQ(r.Tag(306), row.loaded ? QVariant("2005:06:07 12:34:56") : QVariant());
    }
}

// Patches single fields of a sound block. The reader has to stop at the damage, keep the entries
// it already has, and count an entry even when its value cannot be reached.
TEST(ExifReader, DamagedBlocksKeepWhatWasRead)
{
    const TiffBuilder t(true);
    struct Row {
        const char *name;
        QByteArray tiff;
        int entries; // Tag(0); 0 for none
        QVariant date;
    };
    // Two entries put the data at 8 + 2 + 24 + 4 = 38, and the date ends the block at 58. With the
    // count raised, entries start at 10, 22, 34 and 46; the fourth ends at exactly 58, which is
    // why 4 is expected below.
    QByteArray hugeCount = t.Build({{{306, 2, 20, kDate}, {271, 2, 5, "Abcd"}}});
    hugeCount.replace(8, 2, t.U16(0xFFFF)); // claims 65535 entries, holds 2
    QByteArray selfLoop = t.Build({{{306, 2, 20, kDate}}});
    // The link follows the 8-byte header, the 2-byte count and one 12-byte entry, at 22. The
    // expected count of 1 shows that IFD0 is not read a second time.
    selfLoop.replace(8 + 2 + 12, 4, t.U32(8)); // next IFD = IFD0 again
    QByteArray exifIsIfd0 = t.Build({{{306, 2, 20, kDate}, {34665, 4, 1, t.U32(8), true}}});
    QByteArray ifd0Past = t.Build({{{306, 2, 20, kDate}}});
    // So close to the top of 32 bits that adding 16 wraps round to 0; a bounds check on such a sum
    // would pass. The rational at 0xFFFFFFFC below is the same trap, as 8 more bytes give 4.
    ifd0Past.replace(4, 4, t.U32(0xFFFFFFF0));
    QByteArray nextPast = t.Build({{{306, 2, 20, kDate}}});
    // The largest signed 32-bit value, so adding anything to it in an int would overflow.
    nextPast.replace(8 + 2 + 12, 4, t.U32(0x7FFFFFFF));
    const Row rows[] = {
        // Entries are read while whole ones fit: the next pointer and the
        // date's bytes make two more, then the block ends.
        {"entry count past the end", hugeCount, 4, "2005:06:07 12:34:56"},
        {"IFD chain loops", selfLoop, 1, "2005:06:07 12:34:56"},
        {"Exif IFD is IFD0", exifIsIfd0, 2, "2005:06:07 12:34:56"},
        {"IFD0 past the end", ifd0Past, 0, QVariant()},
        {"next IFD past the end", nextPast, 1, "2005:06:07 12:34:56"},
        {"ASCII count past the end", t.Build({{{306, 2, 0xFFFFFFFF, kDate, false}}}), 1, QVariant()},
        {"ASCII offset past the end", t.Build({{{306, 2, 20, t.U32(0x7FFFFFF0), true}}}), 1, QVariant()},
        {"rational offset past the end", t.Build({{{306, 2, 20, kDate}, {33434, 5, 1, t.U32(0xFFFFFFFC), true}}}), 2,
         "2005:06:07 12:34:56"},
        {"bytes past the end", t.Build({{{1, 1, 0x10000000, t.U32(16), true}, {306, 2, 20, kDate}}}), 2, "2005:06:07 12:34:56"},
        {"truncated header", QByteArray("II*"), 0, QVariant()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const cExifReader r = Load(Jpeg(App1(row.tiff)));
        // Where no entry was read, Tag(0) is an invalid QVariant and not the number 0.
        EXPECT_EQ(r.Tag(0), row.entries ? QVariant(row.entries) : QVariant());
        EXPECT_EQ(r.Tag(306), row.date);
    }
}

TEST(ExifReader, DamagedThumbnailIfdDoesNotHideTheExifIfd)
{
    const TiffBuilder t(true);
    // IFD1 has one entry and ends at 56, where the Exif IFD starts; the data starts at 86 and the
    // block ends at 106. With its count set too high, IFD1 has room for five whole entries from 40
    // on, and four of them are really bytes of the Exif IFD and the data. The tags checked below
    // must come out right all the same.
    const QByteArray whole = t.Build({{{306, 2, 20, kDate}}, {{259, 3, 1, t.U16(6)}}},
                                     {{40962, 4, 1, t.U32(640)}, {40963, 4, 1, t.U32(480)}});
    // IFD0 (date and the Exif IFD link) at 8, IFD1 at 38: its count at 38,
    // its entry at 40, its next pointer at 52.
    struct Row {
        const char *name;
        int at;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"whole", 0, {}},
        {"IFD1 count past the end", 38, t.U16(0xFFFF)},
        {"IFD1 next past the end", 52, t.U32(0x7FFFFFFF)},
        {"IFD1 next back to IFD0", 52, t.U32(8)},
        {"IFD1 next back to itself", 52, t.U32(38)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from an intact copy, so damage from one does not carry into the next.
        QByteArray tiff = whole;
        if (!row.bytes.isEmpty())
            tiff.replace(row.at, row.bytes.size(), row.bytes);
        const cExifReader r = Load(Jpeg(App1(tiff)));
        EXPECT_EQ(r.Tag(306), "2005:06:07 12:34:56");
        EXPECT_EQ(r.Tag(40962), 640);
        EXPECT_EQ(r.Tag(40963), 480);
    }
}

TEST(ExifReader, EveryCutOfAFileIsSafe)
{
    const TiffBuilder t(false);
    const QByteArray file = Jpeg(App1(t.Build({{{306, 2, 20, kDate}, {33434, 5, 1, t.U32(1) + t.U32(60)}}},
                                              {{40962, 3, 1, t.U16(640)}})));
    // Tries each proper prefix, starting with the empty file. The whole file has 3 entries in
    // IFD0, the Exif link included, and 1 in the Exif IFD, so a cut file that claims more than 4
    // has made entries up.
    for (int n = 0; n < file.size(); ++n) {
        const cExifReader r = Load(file.left(n));
        EXPECT_FALSE(r.loaded() && r.Tag(0).toInt() > 4) << n;
    }
}

TEST(ExifReader, ReaderIsReusedAcrossFiles)
{
    QTemporaryDir dir;
    const QString withExif = dir.filePath("a.jpg");
    const QString without = dir.filePath("b.jpg");
    ASSERT_TRUE(test::WriteBytes(withExif, Jpeg(App1(TiffBuilder(true).Build({{{306, 2, 20, kDate}}})))));
    ASSERT_TRUE(test::WriteBytes(without, Jpeg(Segment(0xE0, QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14)))));
    cExifReader reader;
    // The file with tags comes first on purpose: tags that LoadPic failed to clear would show in
    // the checks after the second file.
    reader.LoadPic(withExif);
    EXPECT_EQ(reader.Tag(306), "2005:06:07 12:34:56");
    reader.LoadPic(without);
    EXPECT_FALSE(reader.loaded());
    EXPECT_EQ(reader.Tag(306), QVariant());
    EXPECT_EQ(reader.Tag(0), QVariant());
    reader.LoadPic(dir.filePath("missing.jpg"));
    EXPECT_FALSE(reader.loaded());
    // The path is that of the last file asked for, even though it could not be read.
    EXPECT_EQ(reader.path(), dir.filePath("missing.jpg"));
}

// Pictures made by ImageMagick and tagged by exiftool.
TEST(ExifReader, TaggedFiles)
{
    TAMSO_REQUIRE_TOOL("convert");
    TAMSO_REQUIRE_TOOL("exiftool");
    QTemporaryDir dir;
    const QString base = dir.filePath("base.jpg");
    ASSERT_TRUE(test::RunTool("convert", {"-size", "64x48", "gradient:red-blue", base}));
    struct Row {
        const char *name;
        QStringList exiftoolArgs;
        QVariant date, width, exposure;
    };
    const Row rows[] = {
        {"Intel", {"-ExifByteOrder=II", "-ModifyDate=2005:06:07 12:34:56", "-ExifImageWidth=64", "-ExposureTime=1/60"},
         "2005:06:07 12:34:56", 64, "1/60"},
        {"Motorola", {"-ExifByteOrder=MM", "-ModifyDate=2005:06:07 12:34:56", "-ExifImageWidth=64", "-ExposureTime=1/60"},
         "2005:06:07 12:34:56", 64, "1/60"},
        {"only DateTimeOriginal", {"-DateTimeOriginal=2010:01:02 03:04:05"}, QVariant(), QVariant(), QVariant()},
    };
    int i = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i++));
        // exiftool changes the file in place, so each row works on its own copy; otherwise the
        // tags of one row would still be there in the next.
        QFile::copy(base, path);
        ASSERT_TRUE(test::RunTool("exiftool", QStringList{"-q", "-overwrite_original"} + row.exiftoolArgs + QStringList{path}));
        cExifReader r;
        r.LoadPic(path);
        ASSERT_TRUE(r.loaded());
        EXPECT_EQ(r.Tag(306), row.date);
        EXPECT_EQ(r.Tag(40962), row.width);
        EXPECT_EQ(r.Tag(33434), row.exposure);
        // Only the original date was written. It has to be found under its own tag, 36867, and
        // must not stand in for the missing 306.
        if (!row.date.isValid()) {
            EXPECT_EQ(r.Tag(36867), "2010:01:02 03:04:05");
        }
    }
    // TIFF files are not JPEGs: the scan takes their size from the header reader.
    const QString tiff = dir.filePath("t.tif");
    ASSERT_TRUE(test::RunTool("convert", {"-size", "8x8", "xc:white", tiff}));
    ASSERT_TRUE(test::RunTool("exiftool", {"-q", "-overwrite_original", "-ModifyDate=2005:06:07 12:34:56", tiff}));
    cExifReader r;
    r.LoadPic(tiff);
    EXPECT_FALSE(r.loaded());
}
