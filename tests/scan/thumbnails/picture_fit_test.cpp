#include "scan/thumbnails/picture_fit.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tamso {
namespace {

TEST(FittedRect, ShrinksKeepingProportionsNeverEnlargesAndCentres)
{
    struct Row {
        QSize image;
        bool keepAspect;
        QRect drawn;
    };
    const Row rows[] = {
        {{48, 32}, true, {24, 32, 48, 32}},   // smaller: its own size, centred
        {{300, 400}, true, {12, 0, 72, 96}},
        {{400, 300}, true, {0, 12, 96, 72}},
        {{400, 200}, true, {0, 24, 96, 48}},
        {{97, 96}, true, {0, 0, 96, 95}},     // 96 / 1.0104 = 95.01
        {{10000, 1}, true, {0, 48, 96, 1}},   // a side never vanishes
        {{45, 45}, true, {26, 26, 45, 45}},   // (96 - 45) / 2 = 25.5: halves to even
        {{10, 10}, false, {0, 0, 96, 96}},    // without proportions the box is filled
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.image.width() << " x " << row.image.height());
        EXPECT_EQ(FittedRect(row.image, QSize(96, 96), row.keepAspect), row.drawn);
    }
}

TEST(LoadPictureFitted, DrawsOnTheBackgroundOrReportsTheFile)
{
    QTemporaryDir dir;
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(picture.save(path));
    const QImage fitted = LoadPictureFitted(path, 96, 96, Qt::white, true);
    ASSERT_EQ(fitted.size(), QSize(96, 96));
    EXPECT_EQ(fitted.pixel(24, 32), qRgb(255, 0, 0));
    EXPECT_EQ(fitted.pixel(23, 32), qRgb(255, 255, 255));
    EXPECT_EQ(fitted.pixel(71, 63), qRgb(255, 0, 0));
    EXPECT_EQ(fitted.pixel(72, 64), qRgb(255, 255, 255));
    EXPECT_EQ(LoadPictureFitted(path, -1, 5, Qt::white, true).size(), QSize(48, 32)); // its own size

    QString error;
    EXPECT_TRUE(LoadPictureFitted(dir.filePath(QStringLiteral("none.png")), 96, 96, Qt::white, true, &error).isNull());
    EXPECT_EQ(error, QStringLiteral("Error loading picture ") + dir.filePath(QStringLiteral("none.png")));
}

// One-bit pictures keep their two colours when they are made smaller: a
// green and blue picture of two palette entries, stored as a one-bit PNG and
// a one-bit BMP, larger than the thumbnail box.
TEST(LoadPictureScaled, OneBitPicturesKeepTheirColours)
{
    QTemporaryDir dir;
    QImage picture(200, 100, QImage::Format_Mono);
    picture.setColorTable({qRgb(0, 128, 0), qRgb(0, 0, 255)});
    picture.fill(0);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            picture.setPixel(x, y, 1);
    for (const char *kind : {"png", "bmp"}) {
        SCOPED_TRACE(kind);
        const QString path = dir.filePath(QStringLiteral("mono.") + QLatin1String(kind));
        ASSERT_TRUE(picture.save(path, kind));
        const QImage scaled = LoadPictureScaled(path, QSize(96, 96));
        ASSERT_EQ(scaled.size(), QSize(96, 48));
        // Away from the edge between the halves, where smoothing mixes them.
        for (const QPoint at : {QPoint(2, 2), QPoint(20, 24), QPoint(40, 45)})
            EXPECT_EQ(scaled.pixel(at), qRgb(0, 128, 0)) << at.x() << "," << at.y();
        for (const QPoint at : {QPoint(93, 2), QPoint(70, 24), QPoint(55, 45)})
            EXPECT_EQ(scaled.pixel(at), qRgb(0, 0, 255)) << at.x() << "," << at.y();

        // The same on a disc, where the picture is drawn on its background.
        const QImage fitted = LoadPictureFitted(path, 96, 96, Qt::white, true);
        ASSERT_EQ(fitted.size(), QSize(96, 96));
        EXPECT_EQ(fitted.pixel(20, 48), qRgb(0, 128, 0));
        EXPECT_EQ(fitted.pixel(70, 48), qRgb(0, 0, 255));
        EXPECT_EQ(fitted.pixel(48, 10), qRgb(255, 255, 255));
    }
}

// A JPEG decoded from memory gives the very pixels the decoder gives when it
// reads the file itself; a file that only has a JPEG's name is still read.
TEST(LoadPictureScaled, JpegsComeOutAsDecodedFromTheFile)
{
    QTemporaryDir dir;
    QImage photo(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            photo.setPixel(x, y, qRgb(x * 255 / 400, y * 255 / 300, (x * 7 + y * 13) % 256));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&buffer, "JPG", 90));
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&pngBuffer, "PNG"));

    struct Row {
        const char *name;
        QByteArray bytes;
        QSize size; // of the result; 0 x 0 for no picture
    };
    const Row rows[] = {
        {"photo.jpg", jpeg, {96, 72}},
        {"PHOTO.JPEG", jpeg, {96, 72}},
        {"photo.jpe", jpeg, {96, 72}},
        {"half.jpg", jpeg.left(jpeg.size() / 2), {96, 72}}, // cut short: what the decoder makes of it
        {"png.jpg", png, {96, 72}},                           // a PNG under a JPEG's name
        {"empty.jpg", QByteArray(), {0, 0}},
        {"text.jpg", QByteArray("\xFF\xD8\xFF but no more"), {0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QLatin1String(row.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(row.bytes), row.bytes.size());
        file.close();
        const QImage scaled = LoadPictureScaled(path, QSize(96, 96));
        ASSERT_EQ(scaled.size(), row.size);
        if (scaled.isNull())
            continue;
        QImageReader fromFile(path);
        fromFile.setScaledSize(QSize(96, 72));
        EXPECT_EQ(scaled, fromFile.read());
        // On a disc the picture is drawn on its background, the same pixels.
        const QImage fitted = LoadPictureFitted(path, 96, 96, Qt::white, true);
        EXPECT_EQ(fitted.copy(0, 12, 96, 72), scaled.convertToFormat(QImage::Format_RGB32));
    }
}

TEST(LoadPictureFromBytes, StoredThumbnailsAndNothing)
{
    EXPECT_TRUE(LoadPictureFromBytes({}).isNull());
    EXPECT_TRUE(LoadPictureFromBytes(QByteArray("not a picture")).isNull());
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    jpeg.append('\0'); // as stored: the JPEG and its zero byte
    EXPECT_EQ(LoadPictureFromBytes(jpeg).size(), QSize(8, 6));
}

} // namespace
} // namespace tamso
