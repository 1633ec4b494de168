/*
 * Builds a complete catalog file in memory, byte by byte, with each number stored little-endian.
 * The serialised record comes first: a header, then the folders with their files. That record is
 * compressed with zlib and wrapped in a tag, a second copy of the header, length fields and the
 * thumbnail block. Both headers come from one helper, so they share a layout but can differ in
 * counts and label. The expected record is written out by hand to match the default knobs, so a
 * changed default needs the same change there.
 */
#include "tests/catalog/catalog_fixture.h"

#include <zlib.h>

#include <cstring>

namespace tamso::testing {

Fields &Fields::u16(uint16_t v)
{
    // Low byte first: 0x1234 is stored as 34 12.
    bytes.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8));
    return *this;
}

Fields &Fields::u32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
}

Fields &Fields::i64(int64_t v)
{
    // Shifting the unsigned copy keeps negative values well defined.
    const auto u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        bytes.append(static_cast<char>((u >> (8 * i)) & 0xFF));
    return *this;
}

Fields &Fields::f64(double v)
{
    // Copies the bit pattern instead of converting the number: -1.25 is BFF4000000000000 in hex
    // and ends in the bytes F4 BF.
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return i64(static_cast<int64_t>(bits));
}

namespace {

// labelLength replaces just the length prefix. The label's own bytes still follow in full, so a
// reader that believes a wrong length finds the next fields shifted.
void Header(Fields &f, double fileCount, double lastIndex, const QByteArray &label, const QByteArray &password,
            std::optional<uint16_t> labelLength = std::nullopt)
{
    f.i32(5).text("CDFS");
    if (labelLength)
        f.u16(*labelLength).raw(label);
    else
        f.text(label);
    f.text("Holiday").text("-1234567").text("700,000,000").text("650,000,000").text("50,000,000");
    f.f64(fileCount).f64(lastIndex).text("Trip").text(password);
}

} // namespace

QByteArray CatalogFixture::Body() const
{
    if (storedBody)
        return *storedBody;
    Fields f;
    // The counts are fixed here, so the outer count knobs make the two headers disagree. The
    // password is shared by both.
    Header(f, 2, 2, innerLabel, outerPassword);
    if (folderDims == 0) {
        f.none();
        return f.bytes;
    }
    // Overriding the count leaves the folders written below as they are, so the two can be made to
    // differ.
    f.u16(folderDims).u32(folderCount.value_or(static_cast<uint32_t>(paths.size()))).i32(folderLowerBound);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        f.text(paths[i]);
        f.f64(i == 0 ? 0.0 : 44000.5);
        f.text(i == 0 ? rootComment : QByteArray());
        if (i == 0) {
            f.array(rootFileCount.value_or(1));
            if (rootFileNameLength)
                f.u16(*rootFileNameLength).raw(rootFileName);
            else
                f.text(rootFileName);
            f.text("1,234").f64(firstFileDate).text("nice").text("2020:01:01 10:00:00").text("640 x 480");
            f.text("").text("").text("").text("");
            f.none(); // no archive entries
            f.f64(thumbnailPosition).f64(thumbnailLength);
        } else if (i == 1) {
            f.array(1);
            f.text("b.zip").text("10").f64(-1.25).text("").text("").text("").text("00:01:02");
            f.text("Title").text("Artist").text("Album");
            f.array(archiveCount.value_or(1));
            // The size is stored as 20000 while Expected() holds 2, a scale of 10000.
            f.text("x\\y.txt").i64(20000).f64(43000);
            f.f64(0).f64(0);
        } else {
            f.none(); // a folder without files
        }
    }
    return f.bytes;
}

QByteArray CatalogFixture::File(Offsets *offsets) const
{
    const QByteArray body = Body();
    // compressBound gives the worst case, so the buffer has room for any body. streamLength goes
    // in as the capacity and comes out as the bytes used, to which the array is then cut.
    QByteArray stream(static_cast<qsizetype>(compressBound(body.size())), '\0');
    uLongf streamLength = stream.size();
    compress2(reinterpret_cast<Bytef *>(stream.data()), &streamLength,
              reinterpret_cast<const Bytef *>(body.constData()), body.size(), Z_DEFAULT_COMPRESSION);
    stream.resize(static_cast<qsizetype>(streamLength));
    // One bit is flipped after compression, so the lengths stay right and just the content is
    // damaged.
    if (flipStreamByte)
        stream[stream.size() / 2] = static_cast<char>(stream[stream.size() / 2] ^ 0x40);

    Offsets at;
    Fields f;
    f.text(magic).i16(version);
    at.header = f.bytes.size();
    Header(f, outerFileCount, outerLastFolderIndex, outerLabel, outerPassword, outerLabelLength);
    at.body = f.bytes.size();
    // An explicit expandedLength wins and the delta is then ignored.
    f.i32(expandedLength.value_or(static_cast<int32_t>(body.size()) + expandedLengthDelta));
    f.u16(bodyDims).u32(compressedLength.value_or(static_cast<uint32_t>(stream.size()))).i32(bodyLowerBound);
    at.stream = f.bytes.size();
    f.raw(stream);
    at.thumbnails = f.bytes.size();
    // The count and bound are written for one dimension only, but the thumbnail bytes follow in
    // every case.
    f.i32(thumbnailFlag).u16(thumbnailDims);
    if (thumbnailDims == 1)
        f.u32(thumbnailCount.value_or(static_cast<uint32_t>(thumbnails.size()))).i32(0);
    at.thumbnailBytes = f.bytes.size();
    f.raw(thumbnails);
    at.end = f.bytes.size();
    if (offsets)
        *offsets = at;
    return f.bytes;
}

CatalogRecord CatalogFixture::Expected()
{
    CatalogRecord r;
    CatalogHeader &h = r.header;
    h.driveType = 5;
    h.fileSystem = "CDFS";
    h.volumeLabel = "DISC01";
    h.volumeName = "Holiday";
    h.serialNumber = "-1234567";
    h.diskSpace = "700,000,000";
    h.usedSpace = "650,000,000";
    h.freeSpace = "50,000,000";
    h.fileCount = 2;
    h.lastFolderIndex = 2;
    h.description = "Trip";
    r.folders.resize(3);
    r.folders[0].path = "D:\\";
    r.folders[0].comment = QStringLiteral("café comment");
    FileEntry a;
    a.name = "a.jpg";
    a.size = "1,234";
    a.date = 45000.25;
    a.comment = "nice";
    a.pictureDate = "2020:01:01 10:00:00";
    a.dimensions = "640 x 480";
    a.thumbnailPosition = 1;
    a.thumbnailLength = 3;
    r.folders[0].files.push_back(a);
    r.folders[1].path = "D:\\sub\\";
    r.folders[1].date = 44000.5;
    FileEntry b;
    b.name = "b.zip";
    b.size = "10";
    b.date = -1.25;
    b.duration = "00:01:02";
    b.title = "Title";
    b.artist = "Artist";
    b.album = "Album";
    b.archiveEntries.push_back(ArchiveEntry{"x\\y.txt", 2, 43000});
    r.folders[1].files.push_back(b);
    r.folders[2].path = "D:\\sub\\deep\\";
    r.folders[2].date = 44000.5;
    return r;
}

} // namespace tamso::testing
