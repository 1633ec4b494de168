/*
 * Drives ThumbnailMaker from source files to stored JPEG records and checks both the drawn pixels
 * and the bookkeeping. The maker and the tests share an OpenCatalogState: the test sets
 * currentFileIndex, MakeThumbnail appends to the data file and fills in the position and length of
 * that file entry, and the test reads the records back. DrawThumbnail and EncodeThumbnail are also
 * called by themselves, to look at a picture before and after it becomes a JPEG. Sources are
 * written to a temporary directory, and the video cases depend on an ffmpeg program being
 * installed.
 */
#include "scan/thumbnails/thumbnail_maker.h"

#include "catalog/open_catalog.h"
#include "common/message_sink.h"
#include "common/system_info.h"
#include "platform/drive_table.h"
#include "program_builder.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tamso {
namespace {

// Warnings and errors go into one list, so a test can compare everything that was reported, in
// order.
struct FakeMessages : MessageSink {
    QStringList shown;
    void ShowWarning(const QString &text) override { shown << text; }
    void ShowError(const QString &text) override { shown << text; }
};

// JPEG and video coding shift colours a little, so each channel may differ by up to 39; a
// difference of 40 fails. Alpha is not compared.
bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40;
}

QRgb Centre(const QImage &image) { return image.pixel(image.width() / 2, image.height() / 2); }

// QImage::save picks the format from the name's suffix, so "red.jpg" becomes a real JPEG and
// "grey.bmp" a bitmap.
QString SavePicture(const QTemporaryDir &dir, const char *name, QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(QLatin1String(name));
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and so cannot be used
    // in a function that returns a string.
    EXPECT_TRUE(image.save(path));
    return path;
}

QString WriteFile(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    QFile file(dir.filePath(QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The file is flushed and closed when it goes out of scope here, so the caller gets the path
    // of a complete file.
    return file.fileName();
}

// A one-second video of one colour, made by ffmpeg; "" without ffmpeg.
QString MakeVideo(const QTemporaryDir &dir, const char *colour)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        return {};
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("color=c=%1:s=160x120:d=1").arg(QLatin1String(colour)),
                  QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-pix_fmt"),
                  QStringLiteral("yuv420p"), path});
    // A failed start, a run of over a minute or an error code gives "" as well, so callers treat
    // an ffmpeg that cannot make the clip like a missing one.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return path;
}

TEST(ThumbnailQuality, SettingToJpegQuality)
{
    // Settings 0 to 4 have their own quality; 7 and -1 lie outside that range and get 75, the same
    // as setting 2.
    const std::pair<int, int> rows[] = {{0, 25}, {1, 50}, {2, 75}, {3, 92}, {4, 100}, {7, 75}, {-1, 75}};
    for (const auto &[setting, quality] : rows)
        EXPECT_EQ(ThumbnailJpegQuality(setting), quality) << setting;
}

// A scan through pictures, a video, an icon file, a program, a damaged
// picture and a bitmap, with the data file failing to appear at first and
// one append failing in the middle: every recorded position and length
// must decode to that file's own picture.
TEST(ThumbnailMaker, EveryRecordedThumbnailIsItsOwnFilesAfterFailures)
{
    QTemporaryDir dir;
    struct Item {
        QString path;
        bool pictureMode;
        QRgb colour; // at the centre of its thumbnail
        bool stored;
    };
    // The order matters: the first two items meet the failing data file, and app.ico is the first
    // to be stored. Pictures and the video use picture mode, while the icon file and the program
    // are drawn as icon tiles.
    std::vector<Item> items = {
        {SavePicture(dir, "red.jpg", {320, 240}, qRgb(255, 0, 0)), true, qRgb(255, 0, 0), false},  // no data file
        {SavePicture(dir, "blue.png", {50, 30}, qRgb(0, 0, 255)), true, qRgb(0, 0, 255), false},   // no data file
        {WriteFile(dir, "app.ico", test::IcoOf(test::Solid(32, qRgb(0, 160, 0)))), false, qRgb(0, 160, 0), true},
        {SavePicture(dir, "cyan.jpg", {64, 64}, qRgb(0, 255, 255)), true, qRgb(0, 255, 255), false}, // append fails
        {WriteFile(dir, "broken.jpg", QByteArray("\xFF\xD8\xFF garbage", 12)), true, 0, false},
        {WriteFile(dir, "setup.exe", test::BuildProgram({test::Solid(32, qRgb(230, 200, 0))}).bytes), false,
         qRgb(230, 200, 0), true},
        {SavePicture(dir, "grey.bmp", {200, 150}, qRgb(128, 128, 128)), true, qRgb(128, 128, 128), true},
    };
    // Position 3 is right after app.ico, when the data file already exists, so the video can be
    // stored. Without ffmpeg the list is just one item shorter.
    if (const QString video = MakeVideo(dir, "magenta"); !video.isEmpty())
        items.insert(items.begin() + 3, Item{video, true, qRgb(255, 0, 255), true});

    OpenCatalogState state;
    // The file entries must exist beforehand, one for each item, because the maker writes into the
    // entry that currentFileIndex selects.
    state.record.folders[0].files.resize(items.size());
    FakeMessages messages;
    ThumbnailMaker maker(state, ThumbnailSettings{}, &messages);
    int calls = 0;
    QString lastSink;
    maker.SetTempFileSource([&](MessageSink *sink) -> QString {
        // The calls for red.jpg and blue.png fail and the third, for app.ico, succeeds, so the
        // maker has to ask again after a failure. The sink may be null, which keeps a repeated
        // failure silent.
        if (++calls <= 2) {
            if (sink)
                sink->ShowError(QString::fromLatin1(kTempFileFailedMessage));
            return {};
        }
        return CreateTempFileIn(dir.path());
    });

    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].path.toStdString());
        state.currentFileIndex = static_cast<double>(i);
        // Found by name and not by index, because the inserted video moves the later items along
        // by one.
        const bool failAppend = items[i].path.endsWith(QLatin1String("cyan.jpg"));
        std::unique_ptr<QFile> kept;
        // The writable file is set aside, still open, and goes back after this item, so later
        // records continue where the last good one ended.
        if (failAppend) {
            // The data file can no longer be written for this one picture.
            kept = std::move(state.thumbnailFile);
            state.thumbnailFile = std::make_unique<QFile>(state.thumbnailDataPath);
            ASSERT_TRUE(state.thumbnailFile->open(QIODevice::ReadOnly));
        }
        EXPECT_EQ(maker.MakeThumbnail(items[i].path, items[i].pictureMode), items[i].stored);
        if (failAppend)
            state.thumbnailFile = std::move(kept);
    }
    // Closing comes before the file is read back, so that no record is still waiting in a buffer.
    // The path and size in the state are used after this.
    CloseThumbnailData(state);

    // The list is compared whole, so the damaged picture and the failed append must not have added
    // messages of their own.
    EXPECT_EQ(messages.shown, QStringList{QString::fromLatin1(kTempFileFailedMessage)}); // once per scan
    QFile data(state.thumbnailDataPath);
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    const QByteArray bytes = data.readAll();
    // The recorded size must match the real file, even after the append that failed.
    EXPECT_EQ(bytes.size(), state.thumbnailDataSize);
    int64_t expectedEnd = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].path.toStdString());
        const FileEntry &entry = state.record.folders[0].files[i];
        if (!items[i].stored) {
            // Positions count from 1, so 0 can stand for no thumbnail.
            EXPECT_EQ(entry.thumbnailPosition, 0);
            EXPECT_EQ(entry.thumbnailLength, 0);
            continue;
        }
        // Records follow each other: the position is the previous end + 1.
        EXPECT_EQ(entry.thumbnailPosition, static_cast<double>(expectedEnd + 1));
        // Turns the 1-based position into a byte offset. With a first record of 1000 bytes, the
        // offset is 0, the zero byte is at 1000, expectedEnd becomes 1001 and the next position
        // must be 1002.
        const auto at = static_cast<qsizetype>(entry.thumbnailPosition) - 1;
        const auto length = static_cast<qsizetype>(entry.thumbnailLength);
        // The extra 1 is the closing zero byte. This has to be fatal, as the next line reads at
        // that offset.
        ASSERT_LE(at + length + 1, bytes.size());
        EXPECT_EQ(bytes[at + length], '\0');
        // The bytes are cut out by the recorded numbers alone, so a wrong position shows up as an
        // undecodable tile or as another file's colour.
        const QImage tile = QImage::fromData(bytes.mid(at, length), "JPG");
        ASSERT_FALSE(tile.isNull());
        EXPECT_TRUE(Near(Centre(tile), items[i].colour)) << std::hex << Centre(tile);
        expectedEnd = at + length + 1;
    }
    // Nothing may follow the last record, which rules out leftovers at the end of the file.
    EXPECT_EQ(expectedEnd, bytes.size());
}

TEST(ThumbnailMaker, DrawsPerDriveTypeAndMode)
{
    QTemporaryDir dir;
    const QString wide = SavePicture(dir, "wide.png", {400, 200}, qRgb(255, 0, 0));
    const QString small = SavePicture(dir, "small.png", {40, 20}, qRgb(0, 0, 255));
    OpenCatalogState state;

    // CD or DVD: fitted and centred on white in 96 x 96.
    ThumbnailMaker cd(state, ThumbnailSettings{2, drive_types::kCdrom, QColor(Qt::white)}, nullptr);
    const QImage onCd = cd.DrawThumbnail(wide, true);
    ASSERT_EQ(onCd.size(), QSize(96, 96));
    EXPECT_EQ(onCd.pixel(48, 10), qRgb(255, 255, 255));
    EXPECT_EQ(onCd.pixel(48, 48), qRgb(255, 0, 0));
    EXPECT_EQ(onCd.pixel(48, 24), qRgb(255, 0, 0)); // 96 x 48 from row 24
    EXPECT_EQ(onCd.pixel(48, 23), qRgb(255, 255, 255));
    const QImage smallOnCd = cd.DrawThumbnail(small, true);
    EXPECT_EQ(smallOnCd.pixel(28, 38), qRgb(0, 0, 255)); // not enlarged: 40 x 20 at (28, 38)
    EXPECT_EQ(smallOnCd.pixel(27, 38), qRgb(255, 255, 255));

    // Elsewhere: just the picture, shrunk to fit.
    ThumbnailMaker fixed(state, ThumbnailSettings{2, drive_types::kLocal, QColor(Qt::white)}, nullptr);
    // On a local drive there is no background: 400 x 200 shrinks by 96 / 400 to 96 x 48, and 40 x
    // 20 already fits and keeps its size.
    EXPECT_EQ(fixed.DrawThumbnail(wide, true).size(), QSize(96, 48));
    EXPECT_EQ(fixed.DrawThumbnail(small, true).size(), QSize(40, 20));

    // Icon tiles: the window colour with the icon at (32, 32).
    const QString icon = WriteFile(dir, "x.ico", test::IcoOf(test::Solid(32, qRgb(0, 128, 0))));
    // An unusual window colour, so the margin pixels show that the setting is used and not a
    // default white or black.
    ThumbnailMaker tiles(state, ThumbnailSettings{2, drive_types::kLocal, QColor(10, 20, 30)}, nullptr);
    const QImage tile = tiles.DrawThumbnail(icon, false);
    ASSERT_EQ(tile.size(), QSize(96, 96));
    // The icon covers 32 to 63 both ways, so these four points lie just outside and just inside
    // two opposite corners.
    EXPECT_EQ(tile.pixel(31, 31), qRgb(10, 20, 30));
    EXPECT_EQ(tile.pixel(32, 32), qRgb(0, 128, 0));
    EXPECT_EQ(tile.pixel(63, 63), qRgb(0, 128, 0));
    EXPECT_EQ(tile.pixel(64, 64), qRgb(10, 20, 30));
}

// A JPEG keeps no transparency: the see-through parts of a PNG or a GIF
// are stored white, as the pictures are seen on a page, not black.
TEST(ThumbnailMaker, TransparentPicturesAreStoredOnWhite)
{
    QTemporaryDir dir;
    QImage half(64, 32, QImage::Format_ARGB32);
    // The clear half is black under its zero alpha, so merely dropping the alpha would store black
    // and fail the check for white.
    half.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x)
            half.setPixel(x, y, qRgba(255, 0, 0, 255));
    const QString png = dir.filePath(QStringLiteral("half.png"));
    ASSERT_TRUE(half.save(png));
    // A 1 x 1 GIF whose only pixel is its transparent colour, black in the
    // palette.
    const QString gif = WriteFile(dir, "clear.gif", QByteArray::fromBase64(
        "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"));
    // The PNG fits the box and is not resized, so its own coordinates apply to the thumbnail. Both
    // points are 24 pixels from the border at x = 32, clear of the blur JPEG leaves along an edge.
    struct Case {
        const char *name;
        QString path;
        QPoint clear;  // a see-through pixel
        QPoint opaque; // a drawn one (-1: none)
        QRgb drawn;
    } cases[] = {
        {"png", png, {8, 16}, {56, 16}, qRgb(255, 0, 0)},
        {"gif", gif, {0, 0}, {-1, -1}, 0},
    };
    OpenCatalogState state;
    ThumbnailMaker maker(state, ThumbnailSettings{2, drive_types::kLocal, QColor(Qt::white)}, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage drawn = maker.DrawThumbnail(c.path, true);
        ASSERT_FALSE(drawn.isNull());
        // The drawn picture is still see-through here, so the white found below must come from
        // EncodeThumbnail.
        ASSERT_TRUE(drawn.hasAlphaChannel()) << "the fixture is see-through";
        const QImage stored = QImage::fromData(maker.EncodeThumbnail(drawn), "JPG");
        ASSERT_FALSE(stored.isNull());
        EXPECT_TRUE(Near(stored.pixel(c.clear), qRgb(255, 255, 255))) << std::hex << stored.pixel(c.clear);
        // The GIF has no drawn pixel, and its point of -1 must not be passed to pixel().
        if (c.opaque.x() >= 0) {
            EXPECT_TRUE(Near(stored.pixel(c.opaque), c.drawn)) << std::hex << stored.pixel(c.opaque);
        }
    }
}

TEST(ThumbnailMaker, VideosGetAFrameExceptOnDiscs)
{
    QTemporaryDir dir;
    const QString video = MakeVideo(dir, "green");
    if (video.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    OpenCatalogState state;
    ThumbnailMaker fixed(state, ThumbnailSettings{2, drive_types::kLocal, QColor(Qt::white)}, nullptr);
    const QImage frame = fixed.DrawThumbnail(video, true);
    // The clip is 160 x 120, and 96 / 160 = 0.6 gives 96 x 72.
    EXPECT_EQ(frame.size(), QSize(96, 72));
    EXPECT_TRUE(Near(Centre(frame), qRgb(0, 128, 0)));
    ThumbnailMaker cd(state, ThumbnailSettings{2, drive_types::kCdrom, QColor(Qt::white)}, nullptr);
    // The same clip gives no picture when the drive type is a disc, so the difference comes from
    // the settings alone.
    EXPECT_TRUE(cd.DrawThumbnail(video, true).isNull());
}

TEST(ThumbnailMaker, NothingIsStoredWithoutACurrentFileOrPastTheLimit)
{
    QTemporaryDir dir;
    const QString picture = SavePicture(dir, "p.png", {10, 10}, qRgb(1, 2, 3));
    OpenCatalogState state; // folder 0 has no files
    ThumbnailMaker maker(state, ThumbnailSettings{}, nullptr);
    maker.SetTempFileSource([&](MessageSink *) { return CreateTempFileIn(dir.path()); });
    EXPECT_FALSE(maker.MakeThumbnail(picture, true));
    // The refusal must come before the data file is created, or a scan with no current file would
    // leave an empty file behind.
    EXPECT_TRUE(state.thumbnailDataPath.isEmpty());

    state.record.folders[0].files.resize(1);
    // The index is a double, and a fraction must be refused, not rounded to file 0.
    state.currentFileIndex = 0.5;
    EXPECT_FALSE(maker.MakeThumbnail(picture, true));
    state.currentFileIndex = 0;
    // With a whole index the same picture is stored, which shows that the index was the reason for
    // the refusal above.
    ASSERT_TRUE(maker.MakeThumbnail(picture, true));
    EXPECT_EQ(state.record.folders[0].files[0].thumbnailPosition, 1);
}

} // namespace
} // namespace tamso
