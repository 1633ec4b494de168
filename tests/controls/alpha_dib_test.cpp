/*
 * Builds small pictures pixel by pixel and checks what transparency, the disabled look, the colour
 * model, saving and resampling make of them. Picture() turns rows of colours into a section with
 * no alpha set, the state MakeTransparent needs, and At() reads single pixels back. Expected
 * colours are exact premultiplied values and expected file bytes are exact too, so a change in
 * rounding or byte order shows up at once.
 */
#include "controls/alpha_dib.h"

#include "tests/test_bytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tamso {
namespace {

using test::LE32;

const QRgb kMagenta = qRgb(255, 0, 255);

// A picture from rows of colours, top row first (alpha bytes 0, as in a
// plain bitmap).
cAlphaDibSection Picture(std::initializer_list<std::initializer_list<QRgb>> rows)
{
    // The first row sets the width, so there must be at least one row and all rows must be equally
    // long. A QImage starts uninitialised, and a short row would leave stray pixels in it.
    QImage image(int(rows.begin()->size()), int(rows.size()), QImage::Format_RGB32);
    int y = 0;
    for (const auto &row : rows) {
        int x = 0;
        for (QRgb c : row)
            image.setPixel(x++, y, c);
        ++y;
    }
    cAlphaDibSection dib;
    dib.CreateFromPicture(image);
    return dib;
}

QRgb At(const cAlphaDibSection &dib, int x, int y) { return dib.hdc().pixel(x, y); }

TEST(AlphaDib, MakeTransparentKeysOnTheBottomLeftPixelOnce)
{
    const QRgb red = qRgb(200, 10, 10);
    cAlphaDibSection dib = Picture({{red, kMagenta}, {kMagenta, red}});
    dib.MakeTransparent();
    // The bottom-left pixel, x 0 and y 1, is magenta and becomes the key: both magenta pixels turn
    // into 0, colour included, and both red ones get alpha 255.
    const QRgb expected[2][2] = {{qRgba(200, 10, 10, 255), 0}, {0, qRgba(200, 10, 10, 255)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(At(dib, x, y), expected[y][x]) << x << "," << y;

    const QImage once = dib.hdc();
    dib.MakeTransparent(QColor(200, 10, 10)); // alpha is set now: nothing changes
    EXPECT_EQ(dib.hdc(), once);

    // Starts from a fresh picture, since a section whose alpha is already set ignores a second key
    // colour.
    cAlphaDibSection keyed = Picture({{red, kMagenta}, {kMagenta, red}});
    keyed.MakeTransparent(QColor(200, 10, 10));
    EXPECT_EQ(At(keyed, 0, 0), 0u);
    EXPECT_EQ(At(keyed, 1, 0), qRgba(255, 0, 255, 255));
}

TEST(AlphaDib, DisabledVersionTintsWithinItsSource)
{
    cAlphaDibSection dib = Picture({{qRgb(0, 0, 0), kMagenta, qRgb(255, 255, 255)}, {kMagenta, qRgb(0, 0, 0), qRgb(0, 0, 0)}});
    dib.MakeTransparent();
    // The part asked for is cut to the 3 x 2 picture. From x -5 a width of 6 reaches only column
    // 0, and from (2, 1) a size of 10 x 10 leaves the one pixel in the corner.
    struct Case {
        const char *what;
        int x, y, w, h;
        QSize size;
    } cases[] = {
        {"whole picture by 0 sizes", 0, 0, 0, 0, QSize(3, 2)},
        {"a part", 1, 0, 2, 2, QSize(2, 2)},
        {"reaching past the right and bottom edges", 2, 1, 10, 10, QSize(1, 1)},
        {"starting before the left edge", -5, 0, 6, 1, QSize(1, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto grey = dib.DisabledVersion(c.x, c.y, c.w, c.h, Qt::white);
        ASSERT_TRUE(grey);
        EXPECT_EQ(QSize(grey->width(), grey->height()), c.size);
    }
    // Column 3 is the first past the right edge, and rows -9 and -8 lie above the top, so there is
    // no overlap and the result is null.
    EXPECT_FALSE(dib.DisabledVersion(3, 0, 5, 5, Qt::white)) << "nothing of the picture left";
    EXPECT_FALSE(dib.DisabledVersion(0, -9, 3, 2, Qt::white));

    const auto grey = dib.DisabledVersion(0, 0, 0, 0, Qt::white);
    // 0.75 of 255 is 191.25, which gives 191.
    EXPECT_EQ(At(*grey, 0, 0), qRgba(191, 191, 191, 255)) << "black: lightness 0.75";
    EXPECT_EQ(At(*grey, 1, 0), 0u) << "transparent stays transparent";
    EXPECT_EQ(At(*grey, 2, 0), qRgba(255, 255, 255, 255)) << "white stays white";
}

TEST(AlphaDib, ColourModelRoundTrips)
{
    // Black and white have three equal channels and so no hue of their own. The comparison is
    // exact, so the way back must round each channel to the very value it started from.
    for (QRgb c : {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(12, 200, 99), qRgb(3, 54, 207),
                   qRgb(128, 128, 64), qRgb(250, 20, 240)}) {
        const Hls hls = RgbToHls(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
        EXPECT_EQ(HlsToRgb(hls), c) << std::hex << c;
    }
}

TEST(AlphaDib, SavePictureWritesTheBitmapLayoutBottomRowFirst)
{
    cAlphaDibSection dib;
    ASSERT_TRUE(dib.Create(16, 16));
    dib.Clear(10, 20, 30, 255);
    QImage top(16, 1, QImage::Format_ARGB32_Premultiplied);
    top.fill(qRgba(1, 2, 3, 255));
    dib.LoadPictureBlt(top, 0, 0, 16, 1); // row 0, the top row

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dib.bmp"));
    ASSERT_TRUE(dib.SavePicture(path));
    const QByteArray file = test::ReadAll(path);
    // The pixels begin at byte 58 and take 16 x 16 x 4 = 1024 bytes, 1082 in all.
    ASSERT_EQ(file.size(), 1082);
    EXPECT_EQ(file.left(14), QByteArray("BM") + LE32(1082) + LE32(0) + LE32(58));
    EXPECT_EQ(file.mid(14, 12), LE32(40) + LE32(16) + LE32(16)) << "positive height: bottom-up rows";
    EXPECT_EQ(file.mid(26, 4), test::B({1, 0, 32, 0}));
    EXPECT_EQ(file.mid(34, 4), LE32(1024));
    EXPECT_EQ(file.mid(58, 4), test::B({30, 20, 10, 255})) << "bottom row first, blue green red alpha";
    EXPECT_EQ(file.mid(1082 - 4, 4), test::B({3, 2, 1, 255})) << "top row last";

    QString error;
    EXPECT_FALSE(dib.SavePicture(dir.filePath(QStringLiteral("no/such/folder/dib.bmp")), &error));
    EXPECT_FALSE(error.isEmpty());
    // An empty section has no pixels to write, so saving fails even with a usable path.
    EXPECT_FALSE(cAlphaDibSection().SavePicture(path));
}

TEST(AlphaDib, ResampleWorksOnOnePixelPicturesAndKeepsAllFourChannels)
{
    cAlphaDibSection one;
    ASSERT_TRUE(one.Create(1, 1));
    one.Clear(100, 50, 25, 200);
    // The height comes first and the width second, so (3, 4) makes a picture 4 wide and 3 high.
    const auto big = one.Resample(3, 4);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width(), 4);
    EXPECT_EQ(big->height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(*big, x, y), qRgba(100, 50, 25, 200));

    cAlphaDibSection ramp;
    ASSERT_TRUE(ramp.Create(3, 1));
    QImage pixels(3, 1, QImage::Format_ARGB32_Premultiplied);
    pixels.setPixel(0, 0, qRgba(0, 0, 0, 0));
    pixels.setPixel(1, 0, qRgba(100, 100, 100, 100));
    pixels.setPixel(2, 0, qRgba(200, 200, 200, 200));
    ramp.LoadPictureBlt(pixels);
    // The step is (3 - 1) / 4 = 0.5, so the samples fall at 0, 0.5, 1 and 1.5. The second is
    // halfway between 0 and 100, the last halfway between 100 and 200, and the source's final
    // pixel is never reached in full.
    const auto wide = ramp.Resample(1, 4); // steps of half a pixel
    ASSERT_TRUE(wide);
    EXPECT_EQ(At(*wide, 0, 0), qRgba(0, 0, 0, 0));
    EXPECT_EQ(At(*wide, 1, 0), qRgba(50, 50, 50, 50));
    EXPECT_EQ(At(*wide, 2, 0), qRgba(100, 100, 100, 100));
    EXPECT_EQ(At(*wide, 3, 0), qRgba(150, 150, 150, 150));

    EXPECT_FALSE(ramp.Resample(0, 4));
    EXPECT_EQ(ramp.Resample(1, 3)->hdc(), ramp.hdc()) << "the same size is a copy";
}

TEST(AlphaDib, SmallMembers)
{
    cAlphaDibSection dib;
    EXPECT_FALSE(dib.Create(0, 5));
    EXPECT_TRUE(dib.IsEmpty());
    ASSERT_TRUE(dib.Create(5, 2));
    // Five pixels of four bytes each.
    EXPECT_EQ(dib.BytesPerScanLine(), 20);
    dib.setUseDrawDib(true);
    dib.setUseDrawDib(false);
    EXPECT_FALSE(dib.UseDrawDib());
    dib.RandomiseBits(true);
    for (int x = 0; x < 5; ++x) {
        const QRgb p = At(dib, x, 0);
        EXPECT_EQ(qRed(p), qBlue(p));
        EXPECT_LE(qRed(p), qAlpha(p)) << "premultiplied";
    }
    dib.ClearUp();
    EXPECT_TRUE(dib.IsEmpty());
}

} // namespace
} // namespace tamso
