/*
 * Checks how files are matched to list images: by extension in FileIcons, and by stored thumbnail
 * or extension in FileThumbs. Indices start at 1, and new images are added after a few built-in
 * ones, so the expected numbers depend on the order of the calls. The fixture writes a small data
 * file with two JPEG records, which FileThumbs reads between BeginListing and EndListing. Bad
 * positions and a missing data file must both lead to the generic icon tile.
 */
#include "scan/thumbnails/tile_lists.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace tamso {
namespace {

// Opaque white including the alpha byte, so it can be compared directly with what QImage::pixel
// returns.
constexpr QRgb kWindow = 0xFFFFFFFF;

TEST(GetIconExtension, TextAfterTheLastDotOfTheName)
{
    // A dot counts only after the last separator, slash or backslash, so "/dir.d/readme" has no
    // extension. A leading dot counts like any other, and a trailing one gives empty text.
    const std::pair<const char *, const char *> rows[] = {
        {"photo.JPG", "JPG"}, {"/a/b/archive.tar.gz", "gz"}, {"C:\\dir.d\\readme", ""},
        {"/dir.d/readme", ""}, {"name.", ""}, {"noext", ""}, {".hidden", "hidden"},
    };
    for (const auto &[path, ext] : rows)
        EXPECT_EQ(GetIconExtension(QString::fromLatin1(path)), QLatin1String(ext)) << path;
}

TEST(FileIcons, OneImagePerTypeWhateverTheCase)
{
    FileIcons icons;
    EXPECT_EQ(icons.Icons().Count(), 3);
    const int jpg = icons.GetIconIndex(QStringLiteral("photo.JPG"));
    // Three images are there from the start, so the first new type becomes number 4.
    EXPECT_EQ(jpg, 4);
    EXPECT_EQ(icons.GetIconIndex(QStringLiteral("/x/other.jpg")), jpg);
    // This type uses a built-in image and adds none, which is why the next new type is 5 and not
    // 6.
    EXPECT_EQ(icons.GetIconIndex(QStringLiteral("backup.7Z")), 2);
    const int bare = icons.GetIconIndex(QStringLiteral("README"));
    EXPECT_EQ(bare, 5);
    // Files without an extension share one image, kept under the key " .".
    EXPECT_EQ(icons.Icons().Find(QStringLiteral(" .")), bare);
    // Both lists must grow together, because one index is used for the large and the small image.
    EXPECT_EQ(icons.SmallIcons().Count(), icons.Icons().Count());
    EXPECT_EQ(icons.Icons().Image(jpg).width(), 32);
    EXPECT_EQ(icons.SmallIcons().Image(jpg).width(), 16);
    EXPECT_FALSE(icons.Icons().Image(jpg).isNull());
}

class FileThumbsTest : public testing::Test {
protected:
    // A data file holding one 96 x 72 red thumbnail and one 40 x 40 blue
    // one, each followed by its zero byte.
    void SetUp() override
    {
        QFile file(m_dir.filePath(QStringLiteral("TMQdata.tmp")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const auto &[size, colour] : {std::pair{QSize(96, 72), qRgb(255, 0, 0)},
                                           std::pair{QSize(40, 40), qRgb(0, 0, 255)}}) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(colour);
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPG", 95);
            // Taken before the write, so pos() is still the start of the record; adding 1 makes it
            // 1-based. The length leaves out the zero byte.
            m_records.push_back({double(file.pos() + 1), double(jpeg.size())});
            file.write(jpeg);
            file.write(QByteArray(1, '\0'));
        }
        m_path = file.fileName();
        m_size = file.size();
    }

    QTemporaryDir m_dir;
    QString m_path;
    qint64 m_size = 0;
    std::vector<std::pair<double, double>> m_records;
};

TEST_F(FileThumbsTest, ThumbnailTilesAreCentredAndFramed)
{
    FileThumbs thumbs;
    // Two built-in tiles exist at first, so the first thumbnail becomes number 3.
    EXPECT_EQ(thumbs.IconCount(), 2);
    thumbs.BeginListing(m_path);
    const int red = thumbs.GetIconIndex(QStringLiteral("a.jpg"), m_records[0].first, m_records[0].second);
    const int blue = thumbs.GetIconIndex(QStringLiteral("b.jpg"), m_records[1].first, m_records[1].second);
    EXPECT_EQ(red, 3);
    EXPECT_EQ(blue, 4); // two thumbnails, two tiles
    const QImage redTile = thumbs.Tile(red);
    ASSERT_EQ(redTile.size(), QSize(96, 96));
    EXPECT_EQ(redTile.pixel(48, 6), kWindow);                  // above the 96 x 72 picture at (0, 12)
    // The picture starts at row (96 - 72) / 2 = 12, so row 13 is inside it. The loose bound allows
    // for JPEG colour loss.
    EXPECT_GT(qRed(redTile.pixel(48, 13)), 200);
    EXPECT_EQ(redTile.pixel(48, 0), qRgb(239, 235, 222));     // the frame
    const QImage blueTile = thumbs.Tile(blue);
    EXPECT_EQ(blueTile.pixel(27, 48), kWindow);                // 40 x 40 at (28, 28)
    EXPECT_GT(qBlue(blueTile.pixel(28, 48)), 200);
    thumbs.EndListing();

    // Icon tiles of a type are made once per listing.
    const int txt = thumbs.GetIconIndex(QStringLiteral("a.txt"), 0, 0);
    // The type is compared without regard to case, so the second text file reuses the tile of the
    // first.
    EXPECT_EQ(thumbs.GetIconIndex(QStringLiteral("B.TXT"), 0, 0), txt);
    // An archive gets its built-in tile even when it comes with a position and a length.
    EXPECT_EQ(thumbs.GetIconIndex(QStringLiteral("c.zip"), 1, 10), 2);
    thumbs.ClearIcons();
    EXPECT_EQ(thumbs.IconCount(), 2);
    // Clearing drops the added tiles and numbering starts again at 3, so indices handed out
    // earlier no longer hold.
    EXPECT_EQ(thumbs.GetIconIndex(QStringLiteral("a.txt"), 0, 0), 3);
}

TEST_F(FileThumbsTest, DamagedPositionsShowTheGenericIcon)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double last = m_records[1].first;
    struct Row {
        const char *name;
        double position, length;
    };
    // NaN makes every ordered comparison false, so a check that only asks whether a value is too
    // large lets it through. The last row is within the file but starts one byte into the first
    // JPEG, so it has to fail in the decoder.
    const Row rows[] = {
        {"position past the end", double(m_size + 10), 5},
        {"runs past the end", last, double(m_size)},
        {"negative length", 1, -1},
        {"NaN length", 1, nan},
        {"NaN position", nan, 10},
        {"infinite length", 1, inf},
        {"huge length", 1, 1e18},
        {"position 0", 0, 10},
        {"negative position", -5, 10},
        {"fractional position", 1.5, 10},
        {"bytes that are no picture", 2, 30},
    };
    FileThumbs thumbs;
    thumbs.BeginListing(m_path);
    // A position past the end yields the reference tile that the rows below are compared with.
    const QImage generic = thumbs.Tile(thumbs.GetIconIndex(QStringLiteral("x.jpg"), double(m_size + 100), 1));
    ASSERT_EQ(generic.size(), QSize(96, 96));
    // Guards the comparison itself: if the generic tile were blank, blank results would count as
    // equal to it.
    EXPECT_NE(generic.pixel(48, 54), kWindow); // an icon is drawn
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const int index = thumbs.GetIconIndex(QStringLiteral("x.jpg"), row.position, row.length);
        // Indices 1 and 2 are the built-in tiles, so a damaged record must still get a tile of its
        // own.
        ASSERT_GT(index, 2);
        EXPECT_EQ(thumbs.Tile(index), generic);
    }
    // Without a data file every thumbnail is generic too.
    FileThumbs closed;
    // The record itself is valid, but BeginListing was not called on this object, so there is no
    // file to read it from.
    EXPECT_EQ(closed.Tile(closed.GetIconIndex(QStringLiteral("x.jpg"), m_records[0].first, m_records[0].second)),
              generic);
}

} // namespace
} // namespace tamso
