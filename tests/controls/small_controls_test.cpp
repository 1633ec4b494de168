/*
 * Tests small drawn controls, window regions, the holding back of painting, and font metrics. The
 * drawn controls are grabbed into an image and checked pixel by pixel, with sizes given in twips
 * at 15 to the pixel. Regions go through bytes, files and pictures and end up as a window's mask.
 * The fixture fetches the shared application first, as the widgets in the test bodies depend on
 * it.
 */
#include "controls/region.h"
#include "controls/small_controls.h"

#include "tests/test_bytes.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tamso {
namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "small_controls_test";
    static char *argv[] = {name, nullptr};
    // A fixture is made anew for each test, but this static is built once and shared. It refers to
    // argc and argv, which are static for that reason.
    static QApplication app(argc, argv);
    return app;
}

class SmallControls : public ::testing::Test {
protected:
    QApplication &app = App();
};

// Forces the alpha byte to 255, so comparisons with opaque colours depend on red, green and blue
// alone, whatever format the grab has.
QRgb Pixel(const QImage &image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

TEST_F(SmallControls, HeaderIs855TwipsWithItsLine30TwipsAboveTheBottom)
{
    cHeader header;
    // 855 / 15 = 57 pixels. The line at 825 / 15 = 55 lies 2 pixels above the bottom, with a white
    // row on either side.
    EXPECT_EQ(header.sizeHint().height(), 57);
    header.resize(4000 / 15, header.sizeHint().height());
    EXPECT_EQ(header.LineY(), 825 / 15);
    const QImage shot = header.grab().toImage();
    const QRgb shadow = ButtonShadowColor(&header).rgb();
    for (int x : {0, 100, header.width() - 1}) {
        EXPECT_EQ(Pixel(shot, x, 55), shadow) << x;
        EXPECT_EQ(Pixel(shot, x, 54), qRgb(255, 255, 255)) << x;
        EXPECT_EQ(Pixel(shot, x, 56), qRgb(255, 255, 255)) << x;
    }
    // Taller contents make a taller band; the line follows the bottom.
    header.resize(header.width(), 90);
    // The distance to the bottom is what stays fixed: 90 - 2 = 88.
    EXPECT_EQ(header.LineY(), 88);
    EXPECT_EQ(Pixel(header.grab().toImage(), 10, 88), shadow);
}

TEST_F(SmallControls, LineIs105TwipsWithAShadowAndAWhiteLine)
{
    cLine line;
    // 105 / 15 = 7 pixels. The white line's start at 20 twips falls on pixel 1, so (1, 1) is white
    // and (0, 1) is not.
    EXPECT_EQ(line.sizeHint().height(), 7);
    line.resize(200, line.sizeHint().height());
    const QImage shot = line.grab().toImage();
    const QRgb shadow = ButtonShadowColor(&line).rgb();
    EXPECT_EQ(Pixel(shot, 0, 0), shadow);
    EXPECT_EQ(Pixel(shot, 199, 0), shadow);
    EXPECT_EQ(Pixel(shot, 1, 1), qRgb(255, 255, 255)) << "white line from (20, 20) twips";
    EXPECT_EQ(Pixel(shot, 199, 1), qRgb(255, 255, 255));
    EXPECT_NE(Pixel(shot, 0, 1), qRgb(255, 255, 255));
    EXPECT_NE(Pixel(shot, 100, 3), shadow);
}

TEST_F(SmallControls, FrameDrawsItsCaptionAfterASpaceInBlueOverAGap)
{
    cFrame frame;
    frame.setObjectName(QStringLiteral("fraProgress"));
    EXPECT_EQ(frame.Caption(), QStringLiteral("fraProgress")) << "the control's name until a caption is set";
    frame.setCaption(QStringLiteral("Progress"));
    frame.resize(220, 80);
    const QImage shot = frame.grab().toImage();
    const QRect caption = frame.CaptionRect();
    const int top = frame.BorderTop();
    const QRgb blue = cFrame::kCaptionColor;
    const QRgb border = cFrame::kBorderColor;
    const QRgb back = frame.palette().color(frame.backgroundRole()).rgb();

    // Searches column by column for the caption's leftmost pixel. Blue may be off by 40 and red
    // may reach 89, since smoothed letter edges mix with the background. A value still at -1 means
    // that no text was found.
    int firstBlue = -1;
    for (int x = 0; x < frame.width() && firstBlue < 0; ++x)
        for (int y = 0; y < caption.height(); ++y)
            if (qAbs(qBlue(Pixel(shot, x, y)) - qBlue(blue)) < 40 && qRed(Pixel(shot, x, y)) < 90) {
                firstBlue = x;
                break;
            }
    // The caption is drawn after one space, so its first letter can't begin before that width; one
    // pixel is allowed for rounding.
    const int space = QFontMetrics(frame.font()).horizontalAdvance(QLatin1Char(' '));
    EXPECT_GE(firstBlue, caption.left() + space - 1) << "a space before the caption";
    EXPECT_LT(firstBlue, caption.right());
    EXPECT_EQ(Pixel(shot, caption.left() + 1, top), back) << "the border is taken away behind the caption";
    EXPECT_EQ(Pixel(shot, caption.right() + 10, top), border);
    EXPECT_EQ(Pixel(shot, 0, frame.height() / 2), border);
    EXPECT_EQ(Pixel(shot, frame.width() - 1, frame.height() / 2), border);
    EXPECT_GT(frame.contentsMargins().top(), caption.height() - 1) << "contents sit below the caption";
}

TEST_F(SmallControls, RegionKeepsItsShapeOnBadDataAndGivesItToAWindow)
{
    QTemporaryDir dir;
    cRegion region;
    ASSERT_TRUE(region.RegionFromResource(101, QStringLiteral("REGION")));
    const QRegion about = region.hRgn();
    // Data that is too short or holds no valid region is refused, and the shape already loaded has
    // to survive.
    EXPECT_FALSE(region.RegionFromArray(QByteArray(1, '\x20')));
    EXPECT_FALSE(region.RegionFromArray(QByteArray(40, '\0')));
    EXPECT_EQ(region.hRgn(), about);

    QString error;
    EXPECT_FALSE(region.RegionFromFile(dir.filePath(QStringLiteral("missing.rgn")), &error));
    EXPECT_FALSE(error.isEmpty());
    const QString saved = dir.filePath(QStringLiteral("about.rgn"));
    ASSERT_TRUE(region.RegionToFile(saved));
    EXPECT_EQ(test::ReadAll(saved), region.RegionToArray());
    cRegion fromFile;
    ASSERT_TRUE(fromFile.RegionFromFile(saved));
    EXPECT_EQ(fromFile.hRgn(), about);
    EXPECT_EQ(region.Clone().hRgn(), about);

    QWidget window;
    window.resize(384, 250);
    // Applying hands the shape over: the region is empty afterwards, so it gives no bytes and
    // can't be written to a file.
    region.Apply(&window);
    EXPECT_EQ(window.mask(), about);
    EXPECT_FALSE(region.HasRegion()) << "the window owns the shape now";
    EXPECT_TRUE(region.RegionToArray().isEmpty());
    EXPECT_FALSE(region.RegionToFile(saved));

    cRegion fromPicture;
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    picture.setPixel(4, 4, qRgb(0, 0, 0));
    // Starts outside the range of a share, so the final 100 proves that the callback ran up to the
    // end.
    int last = -1;
    fromPicture.Progress = [&](int share) { last = share; };
    // The colour passed is left out of the shape. Only the black pixel differs from it, which
    // leaves a region of 1 by 1 at (4, 4).
    ASSERT_TRUE(fromPicture.RegionFromPicture(picture, Qt::magenta));
    EXPECT_EQ(fromPicture.hRgn(), QRegion(4, 4, 1, 1));
    EXPECT_EQ(last, 100);
}

TEST_F(SmallControls, NoFlickerHoldsAndReleasesEachWindowsPainting)
{
    QWidget a, b;
    cNoFlicker holdA, holdB, none;
    none.ApplyNoFlicker(); // no window: nothing
    none.StopNoFlicker();
    // Each object holds its own window, so releasing the first must not switch painting back on
    // for the second.
    holdA.setHWnd(&a);
    holdB.setHWnd(&b);
    holdA.ApplyNoFlicker();
    holdB.ApplyNoFlicker();
    EXPECT_FALSE(a.updatesEnabled());
    EXPECT_FALSE(b.updatesEnabled());
    holdA.StopNoFlicker();
    EXPECT_TRUE(a.updatesEnabled());
    EXPECT_FALSE(b.updatesEnabled()) << "two windows can be held at once";
    holdB.StopNoFlicker();
    EXPECT_TRUE(b.updatesEnabled());
}

TEST_F(SmallControls, MetricsBoldenFontsStepByStep)
{
    // The menu bar font is set for the whole application, so the old one is kept and restored
    // after the loop.
    const QFont before = QApplication::font("QMenuBar");
    // Weights below 700 go to 700, 700 goes on to 900, and 900 stays where it is.
    struct Case {
        int weight;
        int boldened;
    } cases[] = {{400, 700}, {600, 700}, {700, 900}, {900, 900}};
    for (const Case &c : cases) {
        QFont menu(QStringLiteral("DejaVu Sans"), 9);
        menu.setWeight(QFont::Weight(c.weight));
        QApplication::setFont(menu, "QMenuBar");
        // Made anew for each case and filled by GetMetrics after setFont, so it reads the weight
        // just set.
        pcNCMetrics metrics;
        ASSERT_TRUE(metrics.GetMetrics());
        EXPECT_EQ(metrics.FontHandle(pcNCMetrics::MenuFont).weight(), c.weight);
        EXPECT_EQ(metrics.BoldenedFontHandle(pcNCMetrics::MenuFont).weight(), c.boldened) << c.weight;
        EXPECT_GT(metrics.MenuHeight(), 0);
        EXPECT_GT(metrics.ScrollWidth(), 0);
    }
    QApplication::setFont(before, "QMenuBar");
    pcNCMetrics metrics;
    metrics.GetMetrics();
    EXPECT_EQ(metrics.FontHandle(0), QFont()) << "no font of that number";
}

} // namespace
} // namespace tamso
