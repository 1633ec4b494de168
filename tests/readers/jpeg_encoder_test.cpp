/*
 * Encodes generated pictures with cJPG and checks the result from two sides. Segments cuts a file
 * into its marker segments, so that tables, headers and their order can be compared byte by byte.
 * For the picture itself, the file is decoded by Qt, and by djpeg where that is present, and Psnr
 * measures the distance from the source. An encoder is used in a set order: settings first, then
 * SampleImage, then Encode or SaveFile. The Huffman table code is also called directly, with
 * symbol counts that are hard to get from a picture.
 */
#include "scan/readers/jpeg_encoder.h"

#include "tool_fixtures.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tamso;

namespace {

// The payload leaves out the marker and the two length bytes, so its size is the length on disk
// less 2.
struct Segment {
    int marker;
    QByteArray payload;
};

// Splits a file into its segments up to the first start of scan, then checks
// that it ends with EOI.
std::vector<Segment> Segments(const QByteArray &file)
{
    std::vector<Segment> out;
    const auto *b = reinterpret_cast<const unsigned char *>(file.constData());
    // An empty list stands for a file that is no JPEG, and the callers' size and marker checks
    // then fail.
    if (file.size() < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return out;
    qsizetype pos = 2;
    while (pos + 4 <= file.size() && b[pos] == 0xFF) {
        const int marker = b[pos + 1];
        const int length = (b[pos + 2] << 8) | b[pos + 3];
        out.push_back({marker, file.mid(pos + 4, length - 2)});
        // The length counts itself but not the marker, hence the 2 added here and the 2 taken off
        // for the payload.
        pos += 2 + length;
        // What follows the scan header is coded data without a length, so the walk cannot go on
        // from there.
        if (marker == 0xDA)
            break;
    }
    // A missing end marker empties the whole list, so each test that looks at segments also
    // notices a file cut short.
    if (!file.endsWith("\xFF\xD9"))
        out.clear();
    return out;
}

std::vector<int> Markers(const std::vector<Segment> &segments)
{
    std::vector<int> markers;
    for (const Segment &s : segments)
        markers.push_back(s.marker);
    return markers;
}

// A picture with smooth colour areas and sharp edges of brightness: like a
// thumbnail's content, whose fine detail is mostly in the luminance.
QImage TestPicture(int w, int h)
{
    // The divisors below are kept at 1 or more, because a picture one pixel wide or high would
    // otherwise divide by zero; the 1x1 case needs this.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Squares of 16 pixels in turn darker and lighter. The same step goes to all three
            // channels, so the edges are mainly in the brightness.
            const int edge = ((x / 16 + y / 16) % 2) ? 40 : -40;
            const int r = 20 + (x * 200) / std::max(1, w - 1) + edge;
            const int g = 20 + (y * 200) / std::max(1, h - 1) + edge;
            image.setPixel(x, y, qRgb(r, g, 128 + edge));
        }
    return image;
}

QImage Noise(int w, int h)
{
    // The fixed seed gives the same noise on each run, so the threshold of the noise case stays
    // meaningful.
    QRandomGenerator random(42);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

// Gives the peak signal-to-noise ratio in dB, higher for a closer match; a mean squared error of 1
// comes to about 48.1. Pictures of different size give 0, which is below all the thresholds used
// here.
double Psnr(const QImage &a, const QImage &b, bool grey = false)
{
    if (a.size() != b.size())
        return 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (grey) {
                // For a grey file the source is first turned into its brightness. The decoded
                // picture has equal channels, so red alone will do, and the factor 3 makes up for
                // the three channels in the divisor below.
                const double d = (0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p)) - qRed(q);
                sum += 3 * d * d;
            } else {
                for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                    sum += double(d) * d;
            }
        }
    const double mse = sum / (3.0 * a.width() * a.height());
    // Equal pictures would divide by zero, so they get a fixed 99, above all the thresholds.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The factors are the horizontal and vertical sampling of the three components in turn; zeros for
// the last two ask for a grey file. The checks are EXPECT because a fatal assertion cannot be used
// in a function that returns a value.
QByteArray EncodeWith(const QImage &image, int quality, std::array<int, 6> factors = {2, 2, 1, 1, 1, 1})
{
    cJPG jpg;
    jpg.SetQuality(quality);
    EXPECT_TRUE(jpg.SetSamplingFrequencies(factors[0], factors[1], factors[2], factors[3], factors[4], factors[5]));
    EXPECT_EQ(jpg.SampleImage(image, image.width(), image.height()), 0);
    return jpg.Encode();
}

QImage DecodeWithDjpeg(const QByteArray &jpeg, const QTemporaryDir &dir)
{
    const QString in = dir.filePath("in.jpg");
    const QString out = dir.filePath("out.ppm");
    // The name is the same on each call, so a picture left from the case before could pass for
    // this one if djpeg wrote nothing.
    QFile::remove(out);
    test::WriteBytes(in, jpeg);
    QProcess djpeg;
    djpeg.setStandardOutputFile(out);
    djpeg.start("djpeg", {"-ppm", in});
    // A djpeg that does not start, takes over 30 seconds or reports an error gives a null image,
    // which the caller asserts against.
    if (!djpeg.waitForFinished(30000) || djpeg.exitCode() != 0)
        return {};
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(JpegEncoder, QualityScalesTheTables)
{
    struct Row {
        int quality;
        std::vector<int> luminance; // first entries in zigzag order
        std::vector<int> chrominance;
    };
    // At 100 the scale is 0, so an entry comes to 50 / 100; that half goes to 0, and 1 is the
    // smallest divisor allowed. At 1 the scale is 5000, so 16 comes to about 800 and is cut to
    // 255, the most one byte holds.
    const Row rows[] = {
        // Halves go to the even neighbour: 16 x 50 + 50 = 850 gives 8.
        {75, {8, 6, 6, 8, 6, 6, 8, 8, 7, 8, 10, 9}, {9, 10, 10, 12, 11, 12, 24}},
        // Not the standard table at 50: 11 becomes 12, 13 becomes 14.
        {50, {16, 12, 12, 14, 12, 10, 16, 14, 14}, {18, 18, 18, 24, 22, 24, 48}},
        {100, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}},
        // Scale 5000 / 30 = 167: 16 becomes 27.
        {30, {27}, {29}},
        {1, {255, 255}, {255}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.quality);
        cJPG jpg;
        jpg.SetQuality(row.quality);
        ASSERT_EQ(jpg.SampleImage(TestPicture(16, 16), 16, 16), 0);
        const std::vector<Segment> segments = Segments(jpg.Encode());
        std::vector<QByteArray> dqt;
        for (const Segment &s : segments)
            if (s.marker == 0xDB)
                dqt.push_back(s.payload);
        ASSERT_EQ(dqt.size(), 2u);
        for (int t = 0; t < 2; ++t) {
            const std::vector<int> &expected = t == 0 ? row.luminance : row.chrominance;
            // One byte for the table's number and 64 entries. Only the first few of these are
            // compared, as far as the row lists them.
            EXPECT_EQ(dqt[t].size(), 65);
            EXPECT_EQ(dqt[t][0], char(t));
            // The cast matters where char is signed: there 255 would be read as -1.
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(static_cast<unsigned char>(dqt[t][qsizetype(i) + 1]), expected[i]) << "table " << t << " entry " << i;
        }
    }
    cJPG jpg;
    jpg.SetQuality(90);
    // Values outside 1 to 100 are ignored, so the 90 set before must still be in force.
    for (int bad : {0, 101, -5})
        jpg.SetQuality(bad);
    EXPECT_EQ(jpg.Quality(), 90);
    EXPECT_EQ(jpg.QuantTable(0)[0], 4); // 16 x 20 + 50 = 370 gives 4
}

TEST(JpegEncoder, FileLayout)
{
    cJPG jpg;
    ASSERT_TRUE(jpg.SetComment("0123456789"));
    ASSERT_EQ(jpg.SampleImage(TestPicture(96, 96), 96, 96), 0);
    const std::vector<Segment> segments = Segments(jpg.Encode());
    // The file has two comments, the one set above and then the fixed one. The grey file below
    // sets none and so has a single FE.
    EXPECT_EQ(Markers(segments), (std::vector<int>{0xE0, 0xFE, 0xFE, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
    ASSERT_EQ(segments.size(), 11u);
    EXPECT_EQ(segments[0].payload, QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    EXPECT_EQ(segments[1].payload, "0123456789"); // length 12 on disk
    EXPECT_EQ(segments[2].payload, cJPG::FixedComment());
    EXPECT_FALSE(segments[2].payload.contains("www") || segments[2].payload.contains("http"));
    // Sample depth 8, then height and width of 0x60 = 96, then three components: the first sampled
    // 2 x 2 with table 0, the other two 1 x 1 with table 1. The size is passed because the bytes
    // contain NULs.
    EXPECT_EQ(segments[5].payload, QByteArray("\x08\0\x60\0\x60\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 15));
    EXPECT_EQ(segments[10].payload, QByteArray("\x03\x01\x00\x02\x11\x03\x11\0\x3F\0", 10));
    // The high digit tells DC (0) from AC (1) and the low one is the table's number, so the order
    // is DC and AC for luminance, then DC and AC for chrominance.
    const char tableIds[] = {0x00, 0x10, 0x01, 0x11};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(segments[6 + i].payload[0], tableIds[i]);

    // Grey: one component, one quantisation table, one pair of Huffman tables.
    cJPG grey;
    ASSERT_TRUE(grey.SetSamplingFrequencies(2, 2, 0, 0, 0, 0));
    ASSERT_EQ(grey.SampleImage(TestPicture(20, 10), 20, 10), 0);
    const std::vector<Segment> g = Segments(grey.Encode());
    EXPECT_EQ(Markers(g), (std::vector<int>{0xE0, 0xFE, 0xDB, 0xC0, 0xC4, 0xC4, 0xDA}));
    // Height 0x0A = 10 comes before width 0x14 = 20. The sampling is written as 1 x 1 although 2 x
    // 2 was asked for, as a lone component has nothing to be sampled against.
    EXPECT_EQ(g[3].payload, QByteArray("\x08\0\x0A\0\x14\x01\x01\x11\0", 9));

    // 4 x 4 luminance is 16 blocks an MCU: it makes a scan alone.
    cJPG big;
    ASSERT_TRUE(big.SetSamplingFrequencies(4, 4, 1, 1, 1, 1));
    ASSERT_EQ(big.SampleImage(TestPicture(40, 40), 40, 40), 0);
    const QByteArray file = big.Encode();
    // Counting the marker over the whole file works because an FF in the coded data is followed by
    // a stuffed 00 and cannot look like a scan header. With 16 + 1 + 1 = 18 blocks, the three
    // components would exceed the 10 that JPEG allows in one MCU, so the other two share a second
    // scan.
    EXPECT_EQ(file.count(QByteArray("\xFF\xDA", 2)), 2);
    EXPECT_TRUE(file.contains(QByteArray("\xFF\xDA\0\x08\x01\x01\x00\0\x3F\0", 10)));
    EXPECT_TRUE(file.contains(QByteArray("\xFF\xDA\0\x0A\x02\x02\x11\x03\x11\0\x3F\0", 12)));
}

TEST(JpegEncoder, SettingsRejectBadValues)
{
    cJPG jpg;
    EXPECT_FALSE(jpg.SetSamplingFrequencies(5, 1, 1, 1, 1, 1));
    EXPECT_EQ(jpg.LastError(), "Invalid Sampling Value");
    // A component's two factors must both be zero or neither, and the line below shows that the
    // first component cannot be left out.
    EXPECT_FALSE(jpg.SetSamplingFrequencies(1, 1, 0, 1, 1, 1));
    EXPECT_FALSE(jpg.SetSamplingFrequencies(0, 0, 0, 0, 0, 0));
    ASSERT_EQ(jpg.SampleImage(TestPicture(16, 16), 16, 16), 0);
    // The refused calls must leave the earlier sampling alone: ten segments are the colour layout
    // of FileLayout without the comment of its own.
    EXPECT_EQ(Markers(Segments(jpg.Encode())).size(), 10u); // still the default three components

    ASSERT_TRUE(jpg.SetComment("kept"));
    // The length field has 16 bits and counts itself: 65534 + 2 = 65536 no longer fits, while
    // 65533 + 2 = 65535 just does.
    EXPECT_FALSE(jpg.SetComment(QString(65534, 'x')));
    EXPECT_EQ(jpg.LastError(), "Illegal Comment Length");
    EXPECT_EQ(jpg.Comment(), "kept");
    EXPECT_TRUE(jpg.SetComment(QString(65533, 'x')));

    EXPECT_EQ(jpg.SampleImage(QImage(), 10, 10), 1);
    EXPECT_EQ(jpg.SampleImage(TestPicture(8, 8), 0, 8), 1);
}

TEST(JpegEncoder, SaveFileNeverReplaces)
{
    QTemporaryDir dir;
    cJPG jpg;
    const QString path = dir.filePath("thumb.jpg");
    // The codes tell the cases apart: 1 for an empty path, 2 for a file that exists, 3 when there
    // is nothing to save or the file cannot be created, and 0 for success.
    EXPECT_EQ(jpg.SaveFile(path), 3); // nothing sampled
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(jpg.SampleImage(TestPicture(96, 96), 96, 96), 0);
    EXPECT_EQ(jpg.SaveFile(""), 1);
    ASSERT_TRUE(test::WriteBytes(path, "mine"));
    QFile(path).setPermissions(QFileDevice::ReadOwner);
    EXPECT_EQ(jpg.SaveFile(path), 2);
    EXPECT_EQ(test::ReadBytes(path), "mine");
    const QString fresh = dir.filePath("fresh.jpg");
    EXPECT_EQ(jpg.SaveFile(fresh), 0);
    // Encoding again after the save must give the same bytes, so neither call may use up the
    // sampled picture.
    EXPECT_EQ(test::ReadBytes(fresh), jpg.Encode());
    EXPECT_EQ(jpg.SaveFile(dir.filePath("no/such/folder.jpg")), 3);
}

// Thresholds: the PSNR each case reaches, less a small margin.  With the
// default 2 x 2 luminance sampling, chroma detail bounds the PSNR; those
// cases must also come within 0.3 dB of libjpeg at the same quality (Qt's
// writer uses it with the same sampling).
TEST(JpegEncoder, DecodesCloseToTheSource)
{
    QTemporaryDir dir;
    const bool haveDjpeg = test::HaveTool("djpeg");
    struct Row {
        const char *name;
        QImage image;
        int quality;
        std::array<int, 6> factors;
        double minPsnr;
        bool grey = false;
        bool againstLibjpeg = false;
    };
    // The sizes are chosen for their edges. With 2 x 2 sampling an MCU covers 16 x 16 pixels, so
    // 72 rows make 4.5 of them and the last row of MCUs has to be filled up; 1x1 and 7x9 do not
    // fill even one. Rows that end after the threshold leave both flags false.
    const Row rows[] = {
        {"96x96 q75", TestPicture(96, 96), 75, {2, 2, 1, 1, 1, 1}, 28.5, false, true},
        {"96x96 q90", TestPicture(96, 96), 90, {2, 2, 1, 1, 1, 1}, 29, false, true},
        {"96x72 dummy blocks", TestPicture(96, 72), 75, {2, 2, 1, 1, 1, 1}, 28, false, true},
        {"1x1", TestPicture(1, 1), 75, {2, 2, 1, 1, 1, 1}, 40, false, true},
        {"7x9", TestPicture(7, 9), 90, {2, 2, 1, 1, 1, 1}, 16, false, true},
        {"1024x768 q75", TestPicture(1024, 768), 75, {2, 2, 1, 1, 1, 1}, 29.5, false, true},
        {"grey q75", TestPicture(50, 30), 75, {1, 1, 0, 0, 0, 0}, 42, true},
        {"grey q90", TestPicture(50, 30), 90, {1, 1, 0, 0, 0, 0}, 48, true},
        {"no subsampling q75", TestPicture(33, 17), 75, {1, 1, 1, 1, 1, 1}, 37},
        {"no subsampling q90", TestPicture(33, 17), 90, {1, 1, 1, 1, 1, 1}, 42},
        {"4:2:2 sampling", TestPicture(70, 50), 90, {2, 1, 1, 1, 1, 1}, 29},
        {"4x4 sampling", TestPicture(70, 50), 90, {4, 4, 1, 1, 1, 1}, 22},
        // Noise at quality 100 makes many FF bytes to stuff and long codes.
        {"noise q100", Noise(64, 64), 100, {1, 1, 1, 1, 1, 1}, 45},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray jpeg = EncodeWith(row.image, row.quality, row.factors);
        // Each file goes through two decoders where possible, so that one reader's tolerance does
        // not hide a malformed file.
        const QImage qt = QImage::fromData(jpeg, "JPEG").convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(qt.isNull());
        const double psnr = Psnr(row.image, qt, row.grey);
        EXPECT_GE(psnr, row.minPsnr);
        if (row.againstLibjpeg) {
            QByteArray reference;
            QBuffer buffer(&reference);
            buffer.open(QIODevice::WriteOnly);
            ASSERT_TRUE(row.image.save(&buffer, "JPEG", row.quality));
            const QImage decoded = QImage::fromData(reference, "JPEG").convertToFormat(QImage::Format_RGB32);
            EXPECT_GE(psnr, Psnr(row.image, decoded) - 0.3);
        }
        if (haveDjpeg) {
            const QImage lib = DecodeWithDjpeg(jpeg, dir);
            ASSERT_FALSE(lib.isNull());
            EXPECT_GE(Psnr(row.image, lib, row.grey), row.minPsnr);
        }
    }
}

TEST(JpegEncoder, SamplesAPartOfTheImage)
{
    const QImage source = TestPicture(200, 100);
    cJPG jpg;
    jpg.SetQuality(95);
    // The size comes before the position here, while QImage::copy below takes the position first.
    // An offset that was ignored or swapped would compare the wrong part and drop under the
    // threshold.
    ASSERT_EQ(jpg.SampleImage(source, 48, 40, 100, 30), 0);
    const QImage decoded = QImage::fromData(jpg.Encode(), "JPEG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(decoded.size(), QSize(48, 40));
    EXPECT_GE(Psnr(source.copy(100, 30, 48, 40), decoded), 30);
}

TEST(JpegEncoder, HuffmanTablesStayWithin16Bits)
{
    struct Row {
        const char *name;
        // The symbols are 0 to 255; the last place has no symbol of its own and stays 0 in all
        // rows.
        std::array<uint32_t, 257> counts{};
        int highest;
    };
    std::vector<Row> rows;
    // Counts that grow like this give the deepest Huffman tree: 30 symbols would need codes of up
    // to 29 bits, so the builder has to shorten them to 16.
    Row fibonacci{"Fibonacci counts over 30 symbols", {}, 255};
    uint32_t a = 1, b = 1;
    for (int s = 0; s < 30; ++s) {
        fibonacci.counts[s] = a;
        const uint32_t next = a + b;
        a = b;
        b = next;
    }
    rows.push_back(fibonacci);
    // A lone symbol still needs a code of at least one bit, and it may not be the single bit 1.
    Row one{"a single symbol", {}, 11};
    one.counts[0] = 1000;
    rows.push_back(one);
    // Codes of 8 bits for all 256 symbols would use up the whole code space, the all-ones code
    // included, so some have to be longer.
    Row all{"every AC symbol once", {}, 255};
    for (int s = 0; s < 256; ++s)
        all.counts[s] = 1;
    rows.push_back(all);
    Row dc{"DC categories, skewed", {}, 11};
    // Each count is four times the one before, up to 1 << 22, so a rare symbol gets a much longer
    // code than a common one.
    for (int s = 0; s < 12; ++s)
        dc.counts[s] = 1u << (2 * s);
    rows.push_back(dc);

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        cJPG::HuffmanTable table;
        cJPG::BuildOptimalTable(row.counts, table);
        // Works on the lengths and values that BuildOptimalTable has just filled in, so the order
        // of the two calls matters; it adds the code and length of each symbol.
        ASSERT_TRUE(cJPG::BuildHuffmanCodes(table, row.highest));
        int symbols = 0;
        double kraft = 0;
        for (int len = 1; len <= 16; ++len) {
            symbols += table.bits[len - 1];
            // A code of length len takes up 1 / 2^len of the code space. A sum of 1 would mean
            // that no code is left over.
            kraft += table.bits[len - 1] / std::pow(2.0, len);
        }
        int used = 0;
        for (uint32_t c : row.counts)
            used += c ? 1 : 0;
        EXPECT_EQ(symbols, used);
        EXPECT_LT(kraft, 1.0); // room is left: no code is all 1 bits
        for (int s = 0; s < 256; ++s) {
            // Exactly the symbols that occur get a code: one without would make the data
            // impossible to write, and a needless one would lengthen the table.
            EXPECT_EQ(table.length[s] > 0, row.counts[s] > 0) << s;
            if (table.length[s]) {
                // For a length of 3 the forbidden code is 7, or 111 in bits. JPEG fills the last
                // byte of a scan with 1 bits, which such a code could be mistaken for.
                EXPECT_NE(table.code[s], (1u << table.length[s]) - 1) << s;
            }
        }
    }

    // Tables that cannot be coded are refused.
    cJPG::HuffmanTable bad;
    // One bit has room for only two codes.
    bad.bits[0] = 3; // three codes of one bit
    bad.values = {0, 1, 2};
    EXPECT_FALSE(cJPG::BuildHuffmanCodes(bad, 255));
    cJPG::HuffmanTable twice;
    // Both 2-bit codes stand for symbol 5, which would leave open which of them to write.
    twice.bits[1] = 2;
    twice.values = {5, 5};
    EXPECT_FALSE(cJPG::BuildHuffmanCodes(twice, 255));
    cJPG::HuffmanTable tooHigh;
    tooHigh.bits[1] = 1;
    // The code itself would fit; it is refused because 12 lies above the highest symbol allowed by
    // the call, 11, the limit also used for the DC rows.
    tooHigh.values = {12};
    EXPECT_FALSE(cJPG::BuildHuffmanCodes(tooHigh, 11));
}
