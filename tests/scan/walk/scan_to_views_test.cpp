// The main road end to end: a generated disc is scanned with thumbnails and
// archive listing, saved, reopened, and shown by the tree and list models
// with their tiles.
#include "tests/scan/walk/scan_test_support.h"

#include "catalog/catalog_file.h"
#include "scan/thumbnails/thumbnail_maker.h"
#include "scan/views/catalog_tree_model.h"
#include "scan/views/file_list_model.h"
#include "scan/views/tile_images.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace tamso::testing {
namespace {

TEST(ScanToViews, ScannedSavedReopenedAndListedWithTiles)
{
    ScanRig rig;
    ASSERT_TRUE(rig.work.isValid());
    const QString root = rig.work.filePath(QStringLiteral("disc"));
    QDir().mkpath(root + QStringLiteral("/pics"));
    QDir().mkpath(root + QStringLiteral("/arch"));
    // One picture is wider than high and the other higher than wide, so the size limit below is
    // tested on either side. The plain fills make each thumbnail recognisable by one pixel.
    QImage green(400, 300, QImage::Format_RGB32);
    green.fill(QColor(0, 160, 0));
    ASSERT_TRUE(green.save(root + QStringLiteral("/pics/green.jpg"), "JPG"));
    QImage blue(120, 240, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 200));
    ASSERT_TRUE(blue.save(root + QStringLiteral("/pics/blue.png"), "PNG"));
    WriteFile(root + QStringLiteral("/arch/a.txt"), "alpha");
    WriteFile(root + QStringLiteral("/arch/b.txt"), "beta beta");
    // zip runs inside the folder so that the entries carry bare names. They are added as a.txt,
    // then b.txt, which the check of entry 1 relies on. The test needs a zip program on the path.
    ASSERT_TRUE(RunTool(QStringLiteral("zip"), {"-q", "bundle.zip", "a.txt", "b.txt"}, root + QStringLiteral("/arch")));

    ScanOptions &o = rig.scan.options;
    o.indexPicture = o.indexZip = true;
    o.thumbPicture = true;
    ThumbnailSettings thumbSettings;
    thumbSettings.driveType = drive_types::kLocal;
    ThumbnailMaker maker(rig.catalog, thumbSettings, nullptr);
    // Takes the place of the rig's recording callback and has to be set before Scan. It holds
    // maker by reference, so maker must live through the scan.
    rig.scan.makeThumbnail = [&](const QString &path, bool pictureMode) { maker.MakeThumbnail(path, pictureMode); };
    ASSERT_TRUE(rig.Scan(root));

    const QString catalogPath = rig.work.filePath(QStringLiteral("disc.tmc"));
    ASSERT_TRUE(WriteCatalogFile(catalogPath, rig.catalog.record, rig.catalog.thumbnailDataPath, false));

    // A fresh record is read back, so what is checked from here on has passed through the catalog
    // file and is not left over from the scan.
    CatalogRecord reopened;
    QString thumbnails;
    ASSERT_TRUE(ReadCatalogFile(catalogPath, reopened, thumbnails, false));
    ASSERT_FALSE(thumbnails.isEmpty());

    CatalogTreeModel tree;
    tree.SetCatalog(&reopened);
    // Folder keys end with a slash. The result is a position in the record's folder list, negative
    // when nothing matches, which is why it is checked before it is used as an index.
    const int pics = tree.FindFolder(root + QStringLiteral("/pics/"));
    const int arch = tree.FindFolder(root + QStringLiteral("/arch/"));
    ASSERT_GE(pics, 0);
    ASSERT_GE(arch, 0);

    // The archive's entries are in the catalog.
    const FolderEntry &archFolder = reopened.folders[static_cast<std::size_t>(arch)];
    auto zip = std::find_if(archFolder.files.begin(), archFolder.files.end(),
                            [](const FileEntry &f) { return f.name == QLatin1String("bundle.zip"); });
    ASSERT_NE(zip, archFolder.files.end());
    ASSERT_EQ(zip->archiveEntries.size(), 2u);
    // "beta beta" is 9 bytes long, while "alpha" would give 5.
    EXPECT_EQ(zip->archiveEntries[1].size, 9);

    // Every picture has a thumbnail that is its own picture.
    QFile data(thumbnails);
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    const QByteArray block = data.readAll();
    for (const FileEntry &f : reopened.folders[static_cast<std::size_t>(pics)].files) {
        SCOPED_TRACE(f.name.toStdString());
        ASSERT_GT(f.thumbnailLength, 0);
        // Stored positions count from 1: a thumbnail at position 1 starts at byte 0 of the block.
        const QImage tile = QImage::fromData(block.mid(static_cast<qsizetype>(f.thumbnailPosition) - 1,
                                                       static_cast<qsizetype>(f.thumbnailLength)));
        ASSERT_FALSE(tile.isNull());
        // Only the longer side is limited to 96, so the tile may keep the picture's proportions.
        EXPECT_LE(std::max(tile.width(), tile.height()), 96);
        const QColor centre = tile.pixelColor(tile.width() / 2, tile.height() / 2);
        // The limits lie below the painted values, 160 for green and 200 for blue, to leave room
        // for lossy compression and scaling. A swapped tile would still fail, as neither picture
        // has any of the other's colour.
        if (f.name == QLatin1String("green.jpg"))
            EXPECT_GT(centre.green(), 120);
        else
            EXPECT_GT(centre.blue(), 150);
    }
    EXPECT_FALSE(reopened.folders[static_cast<std::size_t>(pics)].files[0].dimensions.isEmpty());

    // The file list shows the folder's rows and columns, with tiles.
    FileIcons icons;
    FileThumbs thumbs;
    TileListImages images(icons, thumbs);
    // The tile source reads from the thumbnail file that ReadCatalogFile named, so it gets the
    // path before the list asks for a tile.
    images.SetThumbnailData(thumbnails);
    FileListModel list;
    list.SetImageSource(&images);
    list.SetLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Three columns in a fixed order, so that column 0 is the name and column 2 the dimensions in
    // the checks below.
    list.SetColumns({{QStringLiteral("name"), QStringLiteral("Name")},
                     {QStringLiteral("size"), QStringLiteral("Size")},
                     {QStringLiteral("dimensions"), QStringLiteral("Dimensions")}});
    list.SetFolder(tree, pics);
    ASSERT_EQ(list.rowCount(), 2);
    QStringList names;
    for (int r = 0; r < list.rowCount(); ++r)
        names << list.CellText(r, 0);
    // The order in which the disc's files were scanned is not part of the test, so the names are
    // sorted here and the green row is looked up below.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("blue.png"), QStringLiteral("green.jpg")}));
    const int green_row = list.CellText(0, 0) == QLatin1String("green.jpg") ? 0 : 1;
    EXPECT_EQ(list.CellText(green_row, 2), QStringLiteral("400 x 300"));
    // The mode is set before the decoration is asked for, so that the list answers with the
    // thumbnail tile.
    list.SetViewMode(ListViewMode::Thumbnails);
    const QIcon tileIcon = list.data(list.index(green_row, 0), Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(tileIcon.isNull());
    // The pixmap can come back smaller than the 96 x 96 asked for, so the centre is worked out
    // from its real size.
    const QImage shown = tileIcon.pixmap(96, 96).toImage();
    EXPECT_GT(shown.pixelColor(shown.width() / 2, shown.height() / 2).green(), 120);
    // Removed last, since both the byte block and the tile source read from it.
    QFile::remove(thumbnails);
}

} // namespace
} // namespace tamso::testing

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Pixmaps and icons need a running QGuiApplication. It is made after InitGoogleTest, which
    // takes its own flags out of argv first.
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
