// The folder tree and file list models over hand-built catalogs of both
// path styles, and the listing driver around them.
#include "catalog/busy_state.h"
#include "catalog/catalog_file.h"
#include "catalog/ole_date.h"
#include "scan/views/catalog_tree_model.h"
#include "scan/views/catalog_listing.h"
#include "scan/views/file_list_model.h"
#include "scan/views/list_texts.h"
#include "tests/catalog/catalog_fakes.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <QTime>

// Readable failures for Qt texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tamso {
namespace {

// The path must end with its separator, as the catalog's folder keys do. A date of 0 stands for no
// date.
FolderEntry Folder(const QString &path, double date = 0, const QString &comment = {})
{
    FolderEntry f;
    f.path = path;
    f.date = date;
    f.comment = comment;
    return f;
}

// The size is text, as the catalog stores it, and may hold thousands separators such as "2,048".
FileEntry File(const QString &name, const QString &size, double date = 0)
{
    FileEntry f;
    f.name = name;
    f.size = size;
    f.date = date;
    return f;
}

// Builds a record whose first folder is the root. A folder's number in the tests below is its
// position in this list, so inserting one shifts the numbers after it.
CatalogRecord Catalog(std::vector<FolderEntry> folders, int driveType = 3, const QString &volumeName = {},
                      const QString &fileSystem = QStringLiteral("NTFS"))
{
    CatalogRecord r;
    r.header.driveType = driveType;
    r.header.volumeName = volumeName;
    r.header.fileSystem = fileSystem;
    r.folders = std::move(folders);
    // Runs after the folders have been moved in, so that the header's counts describe the final
    // list.
    UpdateHeaderCounts(r);
    return r;
}

// Texts of a node's children, in tree order.
QStringList ChildTexts(const CatalogTreeModel &tree, int folder)
{
    QStringList out;
    for (int child : tree.ChildFolders(folder))
        out << tree.FolderText(child);
    return out;
}

TEST(CatalogTreeModel, RootTextAndImageByDriveTypeAndPathStyle)
{
    // The text is the volume name, or a word for the drive type when the name is empty, followed
    // by the path in brackets. Windows roots are cut to two characters: "D:\Photos\" gives "D:"
    // and a network path gives just its two backslashes. Posix roots stay whole except for the
    // closing slash, and "/" itself is kept.
    struct Case {
        int driveType;
        const char *volumeName;
        const char *root;
        const char *text;
        int image;
    } cases[] = {
        {5, "", "E:\\", "CD/DVD (E:)", kTreeImageCdDvd},
        {3, "Holiday", "D:\\Photos\\", "Holiday (D:)", kTreeImageLocal},
        {2, "", "F:\\", "Removable Disk (F:)", kTreeImageRemovable},
        {4, "Share", "\\\\server\\data\\", "Share (\\\\)", kTreeImageNetwork},
        {6, "Scratch", "/tmp/x/", "Scratch (/tmp/x)", kTreeImageOtherDrive},
        {2, "Photos", "/media/anna/PHOTOS/", "Photos (/media/anna/PHOTOS)", kTreeImageRemovable},
        {3, "", "/", "Local Disk (/)", kTreeImageLocal},
    };
    for (const Case &c : cases) {
        CatalogRecord record = Catalog({Folder(QString::fromUtf8(c.root))}, c.driveType, QString::fromUtf8(c.volumeName));
        CatalogTreeModel tree;
        tree.SetCatalog(&record);
        QModelIndex root = tree.index(0, 0);
        EXPECT_EQ(root.data().toString(), QString::fromUtf8(c.text)) << c.root;
        EXPECT_EQ(root.data(kImageRole).toInt(), c.image) << c.root;
        // The key role gives the full path with its separator, not the shortened form of the
        // label.
        EXPECT_EQ(root.data(kKeyRole).toString(), QString::fromUtf8(c.root));
    }
}

TEST(CatalogTreeModel, WindowsCatalogFindsParentsIgnoringCase)
{
    // Two folders spell part of their path differently from their parent: the fourth writes the
    // root in another case, and the last says "may" where its parent says "May".
    CatalogRecord record = Catalog({
        Folder("D:\\Photos\\"),
        Folder("D:\\Photos\\2005\\"),
        Folder("D:\\Photos\\2005\\May\\"),
        Folder("d:\\PHOTOS\\2006\\"),           // the catalog's own case differs
        Folder("D:\\Photos\\2005\\may\\Beach\\"),
    });
    CatalogTreeModel tree;
    tree.SetCatalog(&record);
    EXPECT_EQ(tree.Style(), PathStyle::Windows);
    EXPECT_EQ(ChildTexts(tree, 0), QStringList({"2005", "2006"}));
    EXPECT_EQ(ChildTexts(tree, 1), QStringList({"May"}));
    // Folder 4 lies in "may" and finds folder 2, "May", as its parent, since no folder has exactly
    // that spelling.
    EXPECT_EQ(tree.ParentFolder(4), 2);
    EXPECT_EQ(tree.FindFolder("d:\\photos\\2005\\MAY\\"), 2);
    // A path that matches in neither spelling gives -1.
    EXPECT_EQ(tree.FindFolder("D:\\Photos\\2007\\"), -1);
}

TEST(CatalogTreeModel, WindowsCatalogOfACaseSensitiveShareKeepsCaseVariantsApart)
{
    // Both spellings of the same name exist here as folders of their own, so ignoring case alone
    // could not tell them apart.
    CatalogRecord record = Catalog({
        Folder("E:\\"),
        Folder("E:\\Fotos\\"),
        Folder("E:\\Fotos\\Mai\\"),
        Folder("E:\\fotos\\"),
        Folder("E:\\fotos\\Juni\\"),
    });
    CatalogTreeModel tree;
    tree.SetCatalog(&record);
    EXPECT_EQ(ChildTexts(tree, 0), QStringList({"Fotos", "fotos"}));
    EXPECT_EQ(ChildTexts(tree, 1), QStringList({"Mai"}));
    // An exact match goes before one that ignores case: "Juni" lands below folder 3, "fotos",
    // although folder 1, "Fotos", comes earlier in the list.
    EXPECT_EQ(ChildTexts(tree, 3), QStringList({"Juni"}));
    EXPECT_EQ(tree.FindFolder("E:\\fotos\\"), 3);
}

TEST(CatalogTreeModel, PosixCatalogKeepsCaseVariantsAndBackslashNamesApart)
{
    CatalogRecord record = Catalog({
        Folder("/data/"),
        Folder("/data/Foo/"),
        Folder("/data/Foo/inner/"),
        Folder("/data/foo/"),
        Folder("/data/foo/other/"),
        Folder("/data/a\\b/"),       // a Linux name may hold a backslash
        Folder("/data/a\\b/c/"),
    });
    CatalogTreeModel tree;
    tree.SetCatalog(&record);
    EXPECT_EQ(tree.Style(), PathStyle::Posix);
    // In a Posix catalog the backslash is an ordinary character, so "/data/a\b/" is one child
    // named "a\b" and not a folder b inside a.
    EXPECT_EQ(ChildTexts(tree, 0), QStringList({"Foo", "foo", "a\\b"}));
    EXPECT_EQ(ChildTexts(tree, 1), QStringList({"inner"}));
    EXPECT_EQ(ChildTexts(tree, 3), QStringList({"other"}));
    EXPECT_EQ(ChildTexts(tree, 5), QStringList({"c"}));
    EXPECT_EQ(tree.FindFolder("/data/foo/"), 3);
    // Posix paths have no second try that ignores case, so a third spelling finds nothing although
    // two others exist.
    EXPECT_EQ(tree.FindFolder("/data/FOO/"), -1);
}

TEST(CatalogTreeModel, FatCatalogsSortChildrenByNameOthersKeepDiskOrder)
{
    // The file system name is tried in upper and lower case, with and without a number after it,
    // against two names that are not FAT.
    for (const char *fs : {"FAT32", "fat", "NTFS", "ext4"}) {
        CatalogRecord record = Catalog({Folder("E:\\"), Folder("E:\\zeta\\"), Folder("E:\\Alpha\\"),
                                        Folder("E:\\beta\\"), Folder("E:\\beta\\y\\"), Folder("E:\\beta\\X\\")},
                                       2, "Stick", QString::fromLatin1(fs));
        CatalogTreeModel tree;
        tree.SetCatalog(&record);
        const bool fat = QString::fromLatin1(fs).startsWith("fat", Qt::CaseInsensitive);
        EXPECT_EQ(ChildTexts(tree, 0), fat ? QStringList({"Alpha", "beta", "zeta"})
                                           : QStringList({"zeta", "Alpha", "beta"}))
            << fs;
        // Child numbers are positions in the record and not in the shown order: "beta" is folder 3
        // for every file system, even where sorting makes it the second child.
        EXPECT_EQ(ChildTexts(tree, 3), fat ? QStringList({"X", "y"}) : QStringList({"y", "X"})) << fs;
        // The model's rows follow the shown order.
        QModelIndex first = tree.index(0, 0, tree.index(0, 0));
        EXPECT_EQ(first.data().toString(), fat ? "Alpha" : "zeta") << fs;
        // parent() has to lead back to the same root index, or views would lose their place in the
        // tree.
        EXPECT_EQ(tree.parent(first), tree.index(0, 0));
    }
}

TEST(CatalogTreeModel, FolderWithoutKnownParentHangsBelowTheRoot)
{
    // The parent "/elsewhere/" is not in the catalog, so "b" goes below the root instead of
    // getting lost. Folder 3 comes after it and must still find its own parent, folder 1.
    CatalogRecord record = Catalog({Folder("/r/"), Folder("/r/a/"), Folder("/elsewhere/b/"), Folder("/r/a/c/")});
    CatalogTreeModel tree;
    tree.SetCatalog(&record);
    EXPECT_EQ(ChildTexts(tree, 0), QStringList({"a", "b"}));
    EXPECT_EQ(tree.ParentFolder(3), 1);
    EXPECT_EQ(tree.rowCount(tree.IndexOfFolder(1)), 1);
}

// Records what the list asks for, so that tests can see when an answer came from the list's own
// memory and not from here.
class FakeImages : public ListImageSource {
public:
    int IconIndex(const QString &fileName) override
    {
        iconAsks << fileName;
        // The number depends on how many questions came before: if "b.ZIP" is asked first it gets
        // 2, and "readme" as the second question gets 10 + 2 = 12. Kinds asked for separately so
        // get different numbers.
        return fileName.endsWith(".zip", Qt::CaseInsensitive) ? 2 : 10 + iconAsks.size();
    }
    int ThumbIndex(const QString &path, double position, double length) override
    {
        thumbAsks << QStringLiteral("%1 %2 %3").arg(path).arg(position).arg(length);
        // Counts in the same way from 100, apart from ZIP files, so that tile numbers can't be
        // confused with icon numbers.
        return path.endsWith(".zip", Qt::CaseInsensitive) ? 2 : 100 + thumbAsks.size();
    }
    // The tests look at image numbers only, so an empty icon is enough.
    QIcon Image(int, ListViewMode) override { return {}; }
    void ClearThumbs() override { ++clears; }

    QStringList iconAsks;
    QStringList thumbAsks;
    int clears = 0;
};

double Ole(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return OleDateFromDateTime(QDateTime(QDate(y, m, d), QTime(h, mi, s)));
}

// A folder of a Windows-style catalog: two subfolders, then five files.
CatalogRecord ListingCatalog()
{
    FolderEntry root = Folder("C:\\Data\\");
    // The cases the list has to handle are mixed in on purpose: two spellings of the zip
    // extension, a name without an extension, a size of 0 and a file without a date.
    root.files = {File("b.ZIP", "2,048", Ole(2020, 1, 2, 10, 0, 0)), File("readme", "10", Ole(2019, 5, 6, 7, 8, 9)),
                  File("a.nfo", "1,048,576"), File("c.zip", "0", Ole(2021, 3, 4, 5, 6, 7)),
                  File("Song.mp3", "5,000", Ole(2018, 1, 1))};
    // Position 4 is Song.mp3, the only file with music tags; position 1 below is "readme".
    root.files[4].title = "Title";
    root.files[4].artist = "Artist";
    root.files[4].album = "Album";
    root.files[4].duration = "00:03:10";
    root.files[1].comment = "read me";
    return Catalog({root, Folder("C:\\Data\\Zed\\", Ole(2001, 2, 3), "z comment"),
                    Folder("C:\\Data\\alpha\\", Ole(2002, 3, 4, 12, 30, 0))});
}

QStringList Column(const FileListModel &list, int column)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.CellText(r, column);
    return out;
}

TEST(FileListModel, RowsColumnsTagsAndTexts)
{
    CatalogRecord record = ListingCatalog();
    CatalogTreeModel tree;
    tree.SetCatalog(&record);
    FileListModel list;
    list.SetLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    list.SetFolderTypeName("File folder");
    FakeImages images;
    list.SetImageSource(&images);
    list.SetFolder(tree, 0);

    // Two subfolders and five files.
    ASSERT_EQ(list.rowCount(), 7);
    ASSERT_EQ(list.columnCount(), 11);
    // Subfolders come first, then files, each in catalog order. Nothing is sorted yet, so "Zed"
    // stands before "alpha".
    EXPECT_EQ(Column(list, 0), QStringList({"Zed", "alpha", "b.ZIP", "readme", "a.nfo", "c.zip", "Song.mp3"}));
    // A tag is "folder;file". A subfolder row carries its own folder number and -1; a file row
    // carries the listed folder and the file's position, so row 4, the third file, is "0;2".
    EXPECT_EQ(list.RowTag(0), "1;-1");
    EXPECT_EQ(list.RowTag(1), "2;-1");
    EXPECT_EQ(list.RowTag(4), "0;2");
    // A subfolder's key is its path with the closing separator; a file's key is the folder path
    // plus the name.
    EXPECT_EQ(list.RowKey(1), "C:\\Data\\alpha\\");
    EXPECT_EQ(list.RowKey(3), "C:\\Data\\readme");
    // Column keys are found in any case. Sizes round up to whole KB: 10 bytes show 1, 5000 / 1024
    // = 4.88 shows 5, 1,048,576 shows 1,024, and only 0 shows 0. Subfolders have no size text.
    EXPECT_EQ(Column(list, list.ColumnOfKey("SIZE")), QStringList({"", "", "2 KB", "1 KB", "1,024 KB", "0 KB", "5 KB"}));
    const QStringList types = Column(list, list.ColumnOfKey("type"));
    EXPECT_EQ(types.mid(0, 6), QStringList({"File folder", "File folder", "ZIP Archive", "File", "VAV Ovovar File",
                                            "ZIP Archive"}));
    // The music type's wording is left open; the cell just must not be empty.
    EXPECT_FALSE(types[6].isEmpty());
    EXPECT_EQ(Column(list, list.ColumnOfKey("comment")), QStringList({"z comment", "", "", "read me", "", "", ""}));
    EXPECT_EQ(list.CellText(6, list.ColumnOfKey("artist")), "Artist");
    EXPECT_EQ(list.CellText(6, list.ColumnOfKey("duration")), "00:03:10");
    EXPECT_EQ(list.CellText(0, list.ColumnOfKey("title")), "");

    // Dates: the first subfolder row leaves a midnight time out.
    const int date = list.ColumnOfKey("date");
    EXPECT_EQ(list.CellText(0, date), "2/3/01");
    EXPECT_EQ(list.CellText(1, date), "3/4/02 12:30:00 PM");
    // File rows write a midnight time out, unlike the subfolder row above: the same hour gives
    // "1/1/18 12:00:00 AM" here and only "2/3/01" there.
    EXPECT_EQ(list.CellText(6, date), "1/1/18 12:00:00 AM");
    EXPECT_EQ(list.CellText(4, date), ""); // no date stored

    // Images: folders 1; files by extension, asked once per extension (any
    // case), by the type texts above already.
    EXPECT_EQ(list.index(0, 0).data(kImageRole).toInt(), kListImageFolder);
    EXPECT_EQ(list.index(2, 0).data(kImageRole).toInt(), 2);
    EXPECT_EQ(list.index(5, 0).data(kImageRole).toInt(), 2);
    EXPECT_EQ(images.iconAsks, QStringList({"b.ZIP", "readme", "a.nfo", "Song.mp3"}));

    // The separators in the stored texts are read as part of the number, so "1,048,576" adds
    // 1048576. Subfolders add nothing.
    EXPECT_EQ(list.TotalSize(), 2048 + 10 + 1048576 + 0 + 5000);
}

// A catalog opened from its file is shown as the same catalog built in
// memory, and showing it decodes cells without expanding the catalog.
TEST(FileListModel, OpenedCatalogShowsAsBuiltWithoutBeingExpanded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("listing.tmc");
    const CatalogRecord built = ListingCatalog();
    ASSERT_TRUE(WriteCatalogFile(path, built, QString(), false));
    CatalogRecord opened;
    QString thumbnails;
    ASSERT_TRUE(ReadCatalogFile(path, opened, thumbnails, true));
    // Asserted before the listing, since the last check only means something if the catalog starts
    // out in this form.
    ASSERT_NE(opened.folders.Compact(), nullptr);

    // Puts every folder's name, cells and total into one flat list, column by column. Models and
    // images are new for each call, so numbers given out while showing one catalog can't affect
    // the other.
    const auto cells = [](const CatalogRecord &record) {
        CatalogTreeModel tree;
        tree.SetCatalog(&record);
        FileListModel list;
        list.SetLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        FakeImages images;
        list.SetImageSource(&images);
        QStringList out;
        for (int folder = 0; folder < tree.FolderCount(); ++folder) {
            out << tree.FolderText(folder);
            list.SetFolder(tree, folder);
            for (int c = 0; c < list.columnCount(); ++c)
                out << Column(list, c);
            out << QString::number(list.TotalSize());
        }
        return out;
    };
    EXPECT_EQ(cells(opened), cells(built));
    EXPECT_NE(opened.folders.Compact(), nullptr);
}

TEST(FileListModel, ThumbnailViewAsksTilesPerFileAndDropsThemPerListing)
{
    CatalogRecord record = ListingCatalog();
    // The position and length are chosen so that they can be recognised in the recorded request,
    // "11 200".
    record.folders[0].files[0].thumbnailPosition = 11;
    record.folders[0].files[0].thumbnailLength = 200;
    CatalogTreeModel tree;
    tree.SetCatalog(&record);
    FileListModel list;
    FakeImages images;
    list.SetImageSource(&images);
    // Set before the folder is listed, so that image numbers are asked of the thumbnail side from
    // the start.
    list.SetViewMode(ListViewMode::Thumbnails);
    list.SetFolder(tree, 0);
    EXPECT_EQ(list.index(2, 0).data(kImageRole).toInt(), 2);
    // Asked twice on purpose: the second answer must come from the list, so only one request is
    // recorded.
    EXPECT_EQ(list.index(2, 0).data(kImageRole).toInt(), 2);
    EXPECT_EQ(images.thumbAsks, QStringList({"C:\\Data\\b.ZIP 11 200"}));
    // Setting up the list may already have cleared tiles, so only the difference made by the next
    // listing is checked.
    const int clearsBefore = images.clears;
    list.SetFolder(tree, 0);
    EXPECT_EQ(images.clears, clearsBefore + 1);
    // The listing dropped the remembered tile, so the same row has to be asked for again, which
    // makes the second request.
    list.index(2, 0).data(kImageRole);
    EXPECT_EQ(images.thumbAsks.size(), 2);
}

TEST(FileListModel, SortsByTypedKeysAndGroupsFoldersForNameAndType)
{
    CatalogRecord record = ListingCatalog();
    CatalogTreeModel tree;
    tree.SetCatalog(&record);
    FileListModel list;
    list.SetFolder(tree, 0);
    // The cases run on one list, and each starts from the order the one before it left, so they
    // can't be reordered or run alone. By size, "c.zip", "Zed" and "alpha" all count as 0 and stay
    // in the order of the descending name sort. By comment, descending, the five empty texts
    // likewise keep their date order and are not reversed. Names compare without case, and a
    // descending name sort puts the folders last.
    struct Case {
        const char *key;
        Qt::SortOrder order;
        QStringList names;
    } cases[] = {
        {"name", Qt::AscendingOrder, {"alpha", "Zed", "a.nfo", "b.ZIP", "c.zip", "readme", "Song.mp3"}},
        {"name", Qt::DescendingOrder, {"Song.mp3", "readme", "c.zip", "b.ZIP", "a.nfo", "Zed", "alpha"}},
        // Sizes as numbers ("1,048,576" above "5,000"); folders count as 0
        // and equal keys keep the order of the previous sort.
        {"size", Qt::AscendingOrder, {"c.zip", "Zed", "alpha", "readme", "b.ZIP", "Song.mp3", "a.nfo"}},
        // Dates as dates, folders mixed in; no date sorts first.
        {"date", Qt::AscendingOrder, {"a.nfo", "Zed", "alpha", "Song.mp3", "readme", "b.ZIP", "c.zip"}},
        // Other text columns do not group folders; equal texts keep the
        // order of the previous sort.
        {"comment", Qt::DescendingOrder, {"Zed", "readme", "a.nfo", "alpha", "Song.mp3", "b.ZIP", "c.zip"}},
    };
    for (const Case &c : cases) {
        list.sort(list.ColumnOfKey(QString::fromLatin1(c.key)), c.order);
        EXPECT_EQ(Column(list, 0), c.names) << c.key << " " << int(c.order);
    }
    // Type groups the folders as name does, so the two subfolders have to take the first two rows.
    list.sort(list.ColumnOfKey("type"), Qt::AscendingOrder);
    EXPECT_TRUE(list.IsFolderRow(0) && list.IsFolderRow(1));
    EXPECT_FALSE(list.IsFolderRow(2));
    // Tags follow their rows through the sort.
    for (int r = 0; r < list.rowCount(); ++r) {
        // A position in the record's file list, negative for subfolder rows. Sorting moves the
        // rows only; the record keeps its order, so the number still finds the right file.
        const int file = list.RowFile(r);
        if (file >= 0) {
            EXPECT_EQ(list.CellText(r, 0), record.folders[0].files[file].name);
        }
    }
}

TEST(FileListModel, FolderWithoutFilesListsItsSubfoldersOnly)
{
    CatalogRecord record = Catalog({Folder("/r/"), Folder("/r/a/"), Folder("/r/a/x/"), Folder("/r/b/")});
    CatalogTreeModel tree;
    tree.SetCatalog(&record);
    FileListModel list;
    list.SetFolder(tree, 0);
    // Only direct children are listed: "x" lies below "a" and does not appear.
    EXPECT_EQ(Column(list, 0), QStringList({"a", "b"}));
    // Row 1 is "b", which is folder 3 in the record, so the tag follows the record and not the
    // row.
    EXPECT_EQ(list.RowTag(1), "3;-1");
    EXPECT_EQ(list.TotalSize(), 0);
    list.SetFolder(tree, 2);
    EXPECT_EQ(list.rowCount(), 0);
    // A number beyond the folder list empties the list and leaves no current folder, which reads
    // as -1.
    list.SetFolder(tree, 99);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.Folder(), -1);
}

TEST(FileListModel, LargeFolderListsWholeAndSortsBySize)
{
    FolderEntry root = Folder("/big/");
    constexpr int kFiles = 50000;
    root.files.reserve(kFiles);
    // 7919 shares no factor with 50000, so i * 7919 % 50000 takes each value from 0 to 49999
    // exactly once. Sizes are therefore mixed but all different, and the first and last rows after
    // sorting are certain.
    for (int i = 0; i < kFiles; ++i)
        root.files.push_back(File(QStringLiteral("f%1.dat").arg(i), QString::number((i * 7919) % kFiles)));
    CatalogRecord record = Catalog({root});
    CatalogTreeModel tree;
    tree.SetCatalog(&record);
    FileListModel list;
    list.SetFolder(tree, 0);
    ASSERT_EQ(list.rowCount(), kFiles);
    EXPECT_EQ(list.RowTag(kFiles - 1), QStringLiteral("0;%1").arg(kFiles - 1));
    // Descending by number puts 49999 first and 0 last.
    list.sort(list.ColumnOfKey("size"), Qt::DescendingOrder);
    EXPECT_EQ(record.folders[0].files[list.RowFile(0)].size, QString::number(kFiles - 1));
    EXPECT_EQ(record.folders[0].files[list.RowFile(kFiles - 1)].size, "0");
}

TEST(ListTexts, ReadingStatusAndGeneralDate)
{
    // The two counts lie on either side of the limit: 501 still gives the short text, and 502 is
    // the first to mention Esc.
    EXPECT_EQ(ReadingStatusText(501), "Reading...");
    EXPECT_EQ(ReadingStatusText(502), "Reading...  Press Esc to Stop");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(FormatListDate(Ole(2005, 7, 1), true, us), "7/1/05");
    // With the flag set only an exact midnight is left out; one second later the full time
    // appears.
    EXPECT_EQ(FormatListDate(Ole(2005, 7, 1, 0, 0, 1), true, us), "7/1/05 12:00:01 AM");
    // A date of 0 means none and gives an empty text, even when midnight times are to be shown.
    EXPECT_EQ(FormatListDate(0, false, us), "");
}

TEST(CatalogListing, TreeThenRootListingWithStatusProgressAndTotal)
{
    CatalogRecord record = ListingCatalog();
    CatalogTreeModel tree;
    FileListModel list;
    testing::FakeMainWindow main;
    BusyState busy;
    busy.Attach(&main, nullptr);
    // Plain digits instead of a formatted size, so the total in the status text can be compared
    // with the sum of bytes.
    busy.SetSizeFormatter([](int64_t size) { return QString::number(size); });
    QStringList hooks;
    CatalogListing view(tree, list, &main, &busy);
    // Each hook writes a line to one shared list, so the test can check the order between
    // different hooks as well as the calls themselves.
    view.SetHooks({[&](const QString &a) { hooks << "address " + a; }, [&] { hooks << "disk"; },
                   [&] { hooks << "sort"; }, [&](int k) { hooks << QStringLiteral("archive %1").arg(k); },
                   [&](int f) { hooks << QStringLiteral("select %1").arg(f); }});
    // The fake window doesn't count anything itself, so its numbers are set by hand to fit the
    // catalog: three folders, and two subfolders plus five files in the root.
    main.treeNodes = 3;
    main.listItems = 7;
    view.RetrieveDataTree(record);
    EXPECT_EQ(tree.FolderCount(), 3);
    EXPECT_EQ(list.rowCount(), 7);
    // One call builds the tree, selects the root and lists it. The address is set before the rows
    // are sorted, and the archive and disk hooks run last.
    EXPECT_EQ(hooks, QStringList({"select 0", "address C:\\Data\\", "sort", "archive 0", "disk"}));
    EXPECT_TRUE(main.log.contains("status 1: Building directory structure..."));
    EXPECT_TRUE(main.log.contains("status 1: Reading..."));
    EXPECT_FALSE(main.progressShown);
    // The sum is 1,055,634 bytes; the file with size 0 adds nothing.
    EXPECT_EQ(busy.TotalSize, 2048 + 10 + 1048576 + 5000);
    EXPECT_EQ(main.status[1], QStringLiteral("7 objects (Size: %1)").arg(2048 + 10 + 1048576 + 5000));
    // The listing was the only work going on, so the idle flag is up again when it returns.
    EXPECT_TRUE(busy.IdleFlag());

    // A refresh inside a longer operation (a scan, an open) leaves that
    // operation busy.
    busy.SetBusy(true);
    view.RetrieveDataList(0);
    EXPECT_TRUE(busy.IsBusy());
    EXPECT_FALSE(busy.IdleFlag());
    // Only the operation that set the state ends it; the listing inside has left that to its
    // caller.
    busy.SetBusy(false);
    EXPECT_FALSE(busy.IsBusy());
}

} // namespace
} // namespace tamso
