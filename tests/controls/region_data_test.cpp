/*
 * Checks the conversion between QRegion and region data, a 32-byte header followed by rectangles
 * of 16 bytes, and the making of a region from a picture with a mask colour. RgnData builds the
 * bytes field by field, so a test can make one field wrong at a time. Reading gives an empty
 * optional for bytes it rejects, which is different from a valid region with no rectangles.
 */
#include "controls/region_data.h"

#include "tests/test_bytes.h"


#include <gtest/gtest.h>

#include <vector>

namespace tamso {
namespace {

using test::LE32;

struct Rect {
    int32_t left, top, right, bottom;
};

// Region data from its fields; count defaults to the rectangles given.
QByteArray RgnData(const std::vector<Rect> &rects, int64_t count = -1, uint32_t type = 1, uint32_t headerSize = 32)
{
    // Eight 32-bit fields make up the header. The last four are a bounding rectangle of 0, 0, 100,
    // 100 whatever the rectangles are; the cross still reads back as 30 by 30, so the bound must
    // come from the rectangles.
    QByteArray out = LE32(headerSize) + LE32(type) + LE32(uint32_t(count < 0 ? rects.size() : count))
        + LE32(uint32_t(rects.size() * 16)) + LE32(0) + LE32(0) + LE32(100) + LE32(100);
    for (const Rect &r : rects)
        out += LE32(uint32_t(r.left)) + LE32(uint32_t(r.top)) + LE32(uint32_t(r.right)) + LE32(uint32_t(r.bottom));
    return out;
}

TEST(RegionData, ReadsOnlyWhatTheBytesHold)
{
    const std::vector<Rect> cross = {{10, 0, 20, 10}, {0, 10, 30, 20}, {10, 20, 20, 30}};
    struct Case {
        const char *what;
        QByteArray bytes;
        bool ok;
        QRect bound;
    } cases[] = {
        {"a cross of three bands", RgnData(cross), true, QRect(0, 0, 30, 30)},
        {"no rectangles", RgnData({}), true, QRect()},
        {"an empty rectangle adds nothing", RgnData({{5, 5, 5, 9}, {0, 0, 2, 2}}), true, QRect(0, 0, 2, 2)},
        {"count beyond the data", RgnData(cross, 4), false, {}},
        {"count that wraps a 32-bit product", RgnData(cross, 0x10000001), false, {}},
        {"wrong type", RgnData(cross, -1, 2), false, {}},
        {"wrong header size", RgnData(cross, -1, 1, 40), false, {}},
        {"inverted rectangle", RgnData({{20, 0, 10, 10}}), false, {}},
        {"header cut short", RgnData(cross).left(31), false, {}},
        {"one byte", QByteArray(1, '\x20'), false, {}},
        {"nothing", QByteArray(), false, {}},
    };
    // Three rectangles are 48 bytes. A count of 4 needs 64, and 0x10000001 times 16 is
    // 0x100000010, which cut to 32 bits is 16 and would seem to fit.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QRegion> region = RegionFromRgnData(c.bytes);
        ASSERT_EQ(region.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(region->boundingRect(), c.bound);
        }
    }
    const QRegion region = *RegionFromRgnData(RgnData(cross));
    EXPECT_TRUE(region.contains(QPoint(15, 5)));
    EXPECT_TRUE(region.contains(QPoint(0, 10)));
    EXPECT_TRUE(region.contains(QPoint(29, 19)));
    EXPECT_FALSE(region.contains(QPoint(5, 5))) << "the corners of the cross are outside";
    EXPECT_FALSE(region.contains(QPoint(30, 15))) << "right edges are exclusive";
}

TEST(RegionData, WritesWhatItReads)
{
    // Ellipse, hole and strip together give a shape of many rectangles, and the strip makes sure
    // the bound is the full 40 wide.
    QRegion shape(0, 0, 40, 20, QRegion::Ellipse);
    shape -= QRegion(15, 5, 10, 10);
    shape += QRegion(0, 0, 40, 2);
    const QByteArray bytes = RgnDataFromRegion(shape);
    ASSERT_EQ(bytes.size(), 32 + 16 * shape.rectCount());
    EXPECT_EQ(bytes.left(16), LE32(32) + LE32(1) + LE32(uint32_t(shape.rectCount())) + LE32(16 * uint32_t(shape.rectCount())));
    EXPECT_EQ(bytes.mid(16, 16), LE32(0) + LE32(0) + LE32(40) + LE32(20)) << "bounding rectangle, right and bottom exclusive";
    EXPECT_EQ(RegionFromRgnData(bytes), shape);
    EXPECT_EQ(RegionFromRgnData(RgnDataFromRegion(QRegion())), QRegion());
}

TEST(RegionData, TheWindowOutlinesAreAmongTheResources)
{
    const std::optional<QRegion> about = RegionFromRgnData(RegionResourceBytes(101, QStringLiteral("REGION")));
    ASSERT_TRUE(about);
    EXPECT_EQ(about->boundingRect(), QRect(0, 0, 384, 250));
    EXPECT_TRUE(about->contains(QPoint(192, 125)));
    EXPECT_FALSE(about->contains(QPoint(0, 0))) << "rounded corners";

    // The type name is found in lower case too.
    const std::optional<QRegion> splash = RegionFromRgnData(RegionResourceBytes(102, QStringLiteral("region")));
    ASSERT_TRUE(splash);
    // The corner points are inclusive, so the disc is 196 pixels wide and high; (3, 100) lies just
    // inside its left edge and (5, 5) in a corner it leaves free.
    EXPECT_EQ(splash->boundingRect(), QRect(QPoint(2, 2), QPoint(197, 197)));
    EXPECT_TRUE(splash->contains(QPoint(100, 100)));
    EXPECT_TRUE(splash->contains(QPoint(3, 100)));
    EXPECT_FALSE(splash->contains(QPoint(5, 5))) << "a disc";

    EXPECT_TRUE(RegionResourceBytes(103, QStringLiteral("REGION")).isEmpty());
}

TEST(RegionData, APictureLosesItsMaskColouredRuns)
{
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QRgb magenta = qRgb(255, 0, 255);
    for (int y = 0; y < 4; ++y) {
        picture.setPixel(0, y, magenta); // a run at the left edge
        picture.setPixel(7, y, magenta); // and one that ends at the right edge
    }
    picture.setPixel(3, 1, magenta);
    picture.setPixel(4, 1, magenta);
    std::vector<int> shares;
    // Four rows give four progress calls, each 100 / 4 = 25 further on. Columns 0 and 7 are all
    // magenta, so the bound runs from x 1 to 6.
    const QRegion region = RegionFromMaskedImage(picture, magenta, [&](int share) { shares.push_back(share); });
    EXPECT_EQ(region.boundingRect(), QRect(1, 0, 6, 4));
    EXPECT_FALSE(region.contains(QPoint(3, 1)));
    EXPECT_FALSE(region.contains(QPoint(4, 1)));
    EXPECT_TRUE(region.contains(QPoint(3, 2)));
    EXPECT_EQ(shares, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_TRUE(RegionFromMaskedImage(QImage(), magenta).isEmpty());
}

} // namespace
} // namespace tamso
