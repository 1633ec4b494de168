#include "catalog/favorites_list.h"
#include "catalog/favorites_commands.h"
#include "catalog/favorites_model.h"
#include "catalog_fakes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamso;

namespace {

QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); }

// A text field: u16 length + bytes.
QByteArray Text(const char *s)
{
    const QByteArray b(s);
    QByteArray out;
    out.append(char(b.size() & 0xFF)).append(char(b.size() >> 8)).append(b);
    return out;
}

QByteArray Array(uint32_t n)
{
    if (n == 0)
        return Hex("0000");
    QByteArray out = Hex("0100");
    for (int i = 0; i < 4; ++i)
        out.append(char((n >> (8 * i)) & 0xFF));
    return out + Hex("00000000");
}

// Root holding one catalog, then "Favorites\Music\" with none: bytes laid
// out by hand from the file layout, not by our writer.
QByteArray HandMadeFile()
{
    return Text("TMF") + Hex("0200") + Array(2)
        + Text("Favorites\\") + Array(1) + Text("/cat/a.tmc") + Hex("0000") + Hex("0000")
        + Text("Favorites\\Music\\") + Array(0) + Hex("0000");
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(FavoritesList, ReadsHandMadeFileAndWritesItBackIdentically)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/tamso.tmf");
    ASSERT_TRUE(WriteBytes(path, HandMadeFile()));
    FavoritesList list;
    ASSERT_TRUE(ReadFavoritesFile(path, list));
    ASSERT_EQ(list.folders.size(), 2u);
    EXPECT_EQ(list.folders[0].key, QStringLiteral("Favorites\\"));
    EXPECT_EQ(FolderCatalogs(list, 0), QStringList{QStringLiteral("/cat/a.tmc")});
    EXPECT_TRUE(list.folders[1].items.empty());

    const QString out = dir.path() + QStringLiteral("/out.tmf");
    ASSERT_TRUE(WriteFavoritesFile(out, list));
    EXPECT_EQ(ReadBytes(out), HandMadeFile());
}

// One encoding for the whole list: a Windows-1252 text anywhere makes every
// text Windows-1252, also a name that is valid UTF-8 on its own.
TEST(FavoritesList, TextsDecodeByTheWholeList)
{
    struct Row {
        const char *name;
        QByteArray folder;
        const char *expectedCatalog;
        const char *expectedFolder;
    } rows[] = {
        {"all UTF-8", "Favorites\\Musik\\", "/cat/M\xC3\xBCller.tmc", "Favorites\\Musik\\"},
        {"a Windows-1252 folder", "Favorites\\M\xFAsica\\", "/cat/M\xC3\x83\xC2\xBCller.tmc",
         "Favorites\\M\xC3\xBAsica\\"},
    };
    for (const auto &row : rows) {
        const QByteArray bytes = Text("TMF") + Hex("0200") + Array(2) + Text("Favorites\\") + Array(1)
            + Text("/cat/M\xC3\xBCller.tmc") + Hex("0000") + Hex("0000") + Text(row.folder) + Array(0) + Hex("0000");
        FavoritesList list;
        ASSERT_TRUE(ParseFavoritesList(bytes, list)) << row.name;
        EXPECT_EQ(FolderCatalogs(list, 0), QStringList{QString::fromUtf8(row.expectedCatalog)}) << row.name;
        EXPECT_EQ(list.folders[1].key, QString::fromUtf8(row.expectedFolder)) << row.name;
    }
}

TEST(FavoritesList, RejectedFilesLeaveTheListAlone)
{
    struct Row {
        const char *name;
        QByteArray bytes;
        bool loads;
    } rows[] = {
        {"lower-case magic loads", Text("tmf") + Hex("0200") + Array(0), true},
        {"wrong magic", Text("TMS") + Hex("0200") + Array(0), false},
        {"version 1", Text("TMF") + Hex("0100") + Array(0), false},
        {"folder count past end", Text("TMF") + Hex("0200") + Array(1000000), false},
        {"truncated in an item", HandMadeFile().left(30), false},
        {"two-dimensional array", Text("TMF") + Hex("0200") + Hex("0200"), false},
        {"empty file", QByteArray(), false},
    };
    QTemporaryDir dir;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.path() + QStringLiteral("/x.tmf");
        ASSERT_TRUE(WriteBytes(path, row.bytes));
        FavoritesList list;
        list.folders.push_back({QStringLiteral("Favorites\\"), {{QStringLiteral("/keep.tmc"), 0}}, 0});
        EXPECT_EQ(ReadFavoritesFile(path, list), row.loads);
        if (!row.loads) {
            EXPECT_EQ(FolderCatalogs(list, 0), QStringList{QStringLiteral("/keep.tmc")});
        }
    }
    FavoritesList list;
    EXPECT_FALSE(ReadFavoritesFile(dir.path() + QStringLiteral("/missing.tmf"), list));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/missing.tmf")));
}

TEST(FavoritesList, FolderOperations)
{
    FavoritesList list;
    EnsureFavoritesRoot(list);
    const QString zeta = NewFavoritesFolder(list, QStringLiteral("Favorites\\"), QStringLiteral("Zeta"));
    const QString alpha = NewFavoritesFolder(list, QStringLiteral("Favorites\\"), QStringLiteral("Alpha"));
    EXPECT_EQ(zeta, QStringLiteral("Favorites\\Zeta\\"));
    EXPECT_TRUE(NewFavoritesFolder(list, QStringLiteral("Favorites\\"), QStringLiteral("zeta")).isEmpty()) << "key taken";
    EXPECT_TRUE(NewFavoritesFolder(list, QStringLiteral("Favorites\\"), QStringLiteral("  ")).isEmpty());
    EXPECT_EQ(NewFavoritesFolder(list, alpha, QStringLiteral("a:b")), QStringLiteral("Favorites\\Alpha\\a_b\\"));

    // One catalog kept when a second is added; an emptied folder takes the
    // next catalog as its only item.
    const int z = FindFavoritesFolder(list, QStringLiteral("FAVORITES\\ZETA\\"));
    ASSERT_EQ(z, 1);
    AddCatalogToFolder(list, z, QStringLiteral("/c/one.tmc"));
    AddCatalogToFolder(list, z, QStringLiteral("/c/two.tmc"));
    EXPECT_EQ(FolderCatalogs(list, z), (QStringList{QStringLiteral("/c/one.tmc"), QStringLiteral("/c/two.tmc")}));
    EXPECT_EQ(LocateFavoritesCatalog(list, QStringLiteral("/c/two.tmc")).item, 1);
    EXPECT_FALSE(IsCatalogInFavorites(list, QStringLiteral("/c/TWO.tmc"))) << "POSIX paths differ by case";
    AddCatalogToFolder(list, 0, QStringLiteral("D:\\Cats\\Win.tmc"));
    EXPECT_TRUE(IsCatalogInFavorites(list, QStringLiteral("d:\\cats\\win.TMC")));
    RemoveCatalogFromFolder(list, z, 0);
    RemoveCatalogFromFolder(list, z, 0);
    EXPECT_TRUE(IsFavoritesFolderEmpty(list.folders[1]));
    AddCatalogToFolder(list, z, QStringLiteral("/c/three.tmc"));
    EXPECT_EQ(list.folders[1].items.size(), 1u);

    // Saved Alpha before Zeta; in memory Zeta stays folder 1.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/f.tmf");
    ASSERT_TRUE(WriteFavoritesFile(path, list));
    EXPECT_EQ(list.folders[1].key, zeta);
    FavoritesList back;
    ASSERT_TRUE(ReadFavoritesFile(path, back));
    EXPECT_EQ(back.folders[1].key, alpha);
    EXPECT_EQ(back.folders[3].key, zeta);
    EXPECT_EQ(FolderCatalogs(back, 3), QStringList{QStringLiteral("/c/three.tmc")});

    DeleteFavoritesFolder(list, 0);
    EXPECT_EQ(list.folders.size(), 1u);
    EXPECT_EQ(FindFavoritesFolder(list, QStringLiteral("Favorites\\")), 0);
}

TEST(FavoritesList, DeleteTakesChildrenOnly)
{
    FavoritesList list;
    for (const char *key : {"Favorites\\", "Favorites\\A\\", "Favorites\\B\\", "Favorites\\A\\X\\",
                            "Favorites\\B\\Favorites\\A\\"})
        list.folders.push_back({QString::fromUtf8(key), {}, 0});
    DeleteFavoritesFolder(list, 1);
    QStringList keys;
    for (const auto &f : list.folders)
        keys << f.key;
    EXPECT_EQ(keys, (QStringList{"Favorites\\", "Favorites\\B\\", "Favorites\\B\\Favorites\\A\\"}));

    // A folder read with the "being deleted" mark stays when another goes.
    list.folders[1].mark = -1;
    list.folders.push_back({QStringLiteral("Favorites\\C\\"), {}, 0});
    DeleteFavoritesFolder(list, 3);
    keys.clear();
    for (const auto &f : list.folders)
        keys << f.key;
    EXPECT_EQ(keys, (QStringList{"Favorites\\", "Favorites\\B\\", "Favorites\\B\\Favorites\\A\\"}));
}

TEST(FavoritesList, ParentsFoundWhateverTheOrder)
{
    // A child before its parent, and one whose parent is gone: both stay in
    // the tree, so node k + 1 is still folder k.
    FavoritesList list;
    for (const char *key : {"Favorites\\", "Favorites\\Music\\Rock\\", "Favorites\\Music\\",
                            "Favorites\\Gone\\Orphan\\"})
        list.folders.push_back({QString::fromUtf8(key), {}, 0});
    EXPECT_EQ(FavoritesParents(list), (std::vector<int>{-1, 2, 0, 0}));

    // Doubled separators (a damaged list) end the walk up too.
    list.folders.push_back({QStringLiteral("A\\\\"), {}, 0});
    list.folders.push_back({QStringLiteral("Favorites\\Music\\\\\\"), {}, 0});
    EXPECT_EQ(FavoritesParents(list), (std::vector<int>{-1, 2, 0, 0, 0, 2}));
    EXPECT_EQ(FavoritesFolderName(QStringLiteral("Favorites\\Music\\Rock\\")), QStringLiteral("Rock"));
}

TEST(FavoritesList, TreeModelKeepsEachNodeOnItsFolder)
{
    FavoritesList list;
    for (const char *key : {"Favorites\\", "Favorites\\Music\\Rock\\", "Favorites\\Music\\", "Favorites\\art\\"})
        list.folders.push_back({QString::fromUtf8(key), {}, 0});
    FavoritesTreeModel model(&list);
    const QModelIndex root = model.index(0, 0);
    EXPECT_EQ(model.data(root).toString(), QStringLiteral("Favorites"));
    ASSERT_EQ(model.rowCount(root), 2);
    EXPECT_EQ(model.data(model.index(0, 0, root)).toString(), QStringLiteral("art")) << "sorted without regard to case";
    const QModelIndex music = model.index(1, 0, root);
    EXPECT_EQ(model.FolderOf(music), 2);
    const QModelIndex rock = model.index(0, 0, music);
    EXPECT_EQ(model.FolderOf(rock), 1) << "a child before its parent in the array still hangs below it";
    EXPECT_EQ(model.parent(rock), music);
    EXPECT_EQ(model.IndexOfFolder(1), rock);
}

namespace {

QStringList Keys(const FavoritesList &list)
{
    QStringList out;
    for (const auto &f : list.folders)
        out << f.key;
    return out;
}

// The favorites as a test sees them through the commands: the list, the
// models over it and scripted prompts and dialogs.
struct Panel {
    FavoritesList list;
    tamso::testing::FakePrompts prompts;
    tamso::testing::FakeFileDialogs dialogs;
    FavoritesTreeModel tree{&list};
    CatalogListModel catalogs;
    QTemporaryDir dir;
    FavoritesCommands commands{FavoritesEnvironment{list, prompts, &dialogs, &tree, &catalogs, nullptr, nullptr,
                                                    dir.filePath("tamso.tmf"), QStringLiteral("/open")}};

    Panel()
    {
        list.folders.clear(); // the tree model has put a root in
        for (const char *key : {"Favorites\\", "Favorites\\Music\\", "Favorites\\Music\\Rock\\", "Favorites\\Art\\"})
            list.folders.push_back({QString::fromUtf8(key), {}, 0});
        tree.Rebuild();
    }
};

} // namespace

TEST(FavoritesCommands, FolderCommands)
{
    Panel p;
    // A new folder: Cancel and a blank name add nothing; a name taken in
    // that folder is a warning; a new name becomes the last folder.
    p.prompts.inputs = {QString(), QStringLiteral("   "), QStringLiteral("rock"), QStringLiteral("Jazz/Blues")};
    EXPECT_EQ(p.commands.NewFavoritesFolder(1), -1);
    EXPECT_EQ(p.commands.NewFavoritesFolder(1), -1);
    EXPECT_EQ(p.commands.NewFavoritesFolder(1), -1);
    EXPECT_EQ(p.prompts.messages, QStringList{"A folder named 'rock' exists already in this folder."});
    EXPECT_EQ(p.commands.NewFavoritesFolder(1), 4);
    EXPECT_EQ(p.list.folders[4].key, QStringLiteral("Favorites\\Music\\Jazz_Blues\\"));
    EXPECT_TRUE(p.prompts.log.contains(
        "input New Folder: Tamsorin will create the following folder for you. You can use this folder to organize "
        "shortcuts on your Favorites list. []"));
    EXPECT_EQ(p.tree.rowCount(p.tree.IndexOfFolder(1)), 2) << "the tree shows the new folder";

    // Renaming and moving carry the folders below along; taken names, the
    // root and a move into the folder's own branch are refused.
    EXPECT_FALSE(p.commands.RenameFavoritesFolder(2, QStringLiteral("jazz_blues")));
    EXPECT_FALSE(p.commands.RenameFavoritesFolder(0, QStringLiteral("Top")));
    EXPECT_TRUE(p.commands.RenameFavoritesFolder(1, QStringLiteral("Songs")));
    EXPECT_EQ(Keys(p.list), (QStringList{"Favorites\\", "Favorites\\Songs\\", "Favorites\\Songs\\Rock\\",
                                         "Favorites\\Art\\", "Favorites\\Songs\\Jazz_Blues\\"}));
    EXPECT_FALSE(p.commands.MoveFavoritesFolder(1, 2)) << "into its own branch";
    EXPECT_FALSE(p.commands.MoveFavoritesFolder(0, 3));
    EXPECT_TRUE(p.commands.MoveFavoritesFolder(1, 3));
    EXPECT_EQ(Keys(p.list), (QStringList{"Favorites\\", "Favorites\\Art\\Songs\\", "Favorites\\Art\\Songs\\Rock\\",
                                         "Favorites\\Art\\", "Favorites\\Art\\Songs\\Jazz_Blues\\"}));
    EXPECT_FALSE(p.commands.MoveFavoritesFolder(1, 3)) << "already there";
    EXPECT_EQ(p.tree.FolderOf(p.tree.parent(p.tree.IndexOfFolder(2))), 1);

    // Deleting asks first; No keeps everything, Yes takes the branch and
    // shows the parent; the root leaves the root alone.
    p.prompts.messages.clear();
    p.prompts.answers = {Answer::No, Answer::Yes, Answer::Yes};
    EXPECT_FALSE(p.commands.DeleteFavoritesFolder(1));
    EXPECT_EQ(p.list.folders.size(), 5u);
    EXPECT_EQ(p.prompts.log.last(), "yesno warning: This will delete the 'Songs' folder and all its contents.\r\n\r\n"
                                    "Are you sure you want to continue? [default No]");
    EXPECT_TRUE(p.commands.DeleteFavoritesFolder(1));
    EXPECT_EQ(Keys(p.list), (QStringList{"Favorites\\", "Favorites\\Art\\"}));
    EXPECT_EQ(p.commands.ShownFolder(), 1);
    EXPECT_TRUE(p.commands.DeleteFavoritesFolder(0));
    EXPECT_EQ(Keys(p.list), QStringList{"Favorites\\"});
}

TEST(FavoritesCommands, CatalogCommands)
{
    Panel p;
    // Add Catalogs leaves out what the favorites hold already.
    AddCatalogToFolder(p.list, 3, QStringLiteral("/cats/old.tmc"));
    p.dialogs.multi = {"/cats/a.tmc", "/cats/old.tmc", "/cats/b.tmc", "/cats/c.tmc"};
    EXPECT_EQ(p.commands.AddCatalogsDialog(1), 3);
    EXPECT_EQ(p.dialogs.asked.last(), "multi|Add Catalogs|/open|Tamsorin Catalog Files (*.tmc)|tmc");
    EXPECT_EQ(FolderCatalogs(p.list, 1), (QStringList{"/cats/a.tmc", "/cats/b.tmc", "/cats/c.tmc"}));
    EXPECT_EQ(p.commands.ShownFolder(), 1);
    ASSERT_EQ(p.catalogs.rowCount(), 3);
    EXPECT_EQ(p.catalogs.Rows()[1].name, QStringLiteral("b"));

    // Dropping rows on the folder they are shown from changes nothing (they
    // would be appended and then removed with the rows); on another folder
    // they move there.
    p.commands.DropCatalogsOnFolder(1, {0, 2});
    EXPECT_EQ(FolderCatalogs(p.list, 1), (QStringList{"/cats/a.tmc", "/cats/b.tmc", "/cats/c.tmc"}));
    p.commands.DropCatalogsOnFolder(2, {0, 2});
    EXPECT_EQ(FolderCatalogs(p.list, 2), (QStringList{"/cats/a.tmc", "/cats/c.tmc"}));
    EXPECT_EQ(FolderCatalogs(p.list, 1), QStringList{"/cats/b.tmc"});
    EXPECT_EQ(p.catalogs.rowCount(), 1);
    p.commands.RemoveSelectedCatalogs({0});
    EXPECT_TRUE(IsFavoritesFolderEmpty(p.list.folders[1]));

    EXPECT_TRUE(p.commands.IsCatalogInFavorites(QStringLiteral("/cats/a.tmc"), false));
    EXPECT_TRUE(p.prompts.messages.isEmpty());
    EXPECT_TRUE(p.commands.IsCatalogInFavorites(QStringLiteral("/cats/a.tmc"), true));
    EXPECT_EQ(p.prompts.messages, QStringList{"The specified catalog already exists in the Favorites."});
    EXPECT_FALSE(p.commands.IsCatalogInFavorites(QStringLiteral("/cats/b.tmc"), true));
}

TEST(FavoritesCommands, LoadAndSave)
{
    Panel p;
    const QString file = p.dir.filePath("other.tmf");
    ASSERT_TRUE(WriteBytes(file, HandMadeFile()));
    // Another file that cannot be read leaves the list as it is; the
    // default file is read into the tree even when it is missing.
    EXPECT_FALSE(p.commands.LoadFavorites(p.dir.filePath("missing.tmf")));
    EXPECT_EQ(p.list.folders.size(), 4u);
    EXPECT_TRUE(p.commands.LoadFavorites(file));
    EXPECT_EQ(Keys(p.list), (QStringList{"Favorites\\", "Favorites\\Music\\"}));
    EXPECT_EQ(p.catalogs.rowCount(), 1) << "the root's catalogs are shown";

    // Saving to the default file; a read-only file is made writable first;
    // a folder that does not exist is a warning and nothing is written.
    EXPECT_TRUE(p.commands.SaveFavorites(QString()));
    EXPECT_EQ(ReadBytes(p.dir.filePath("tamso.tmf")), HandMadeFile());
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner));
    p.list.folders.push_back({QStringLiteral("Favorites\\Art\\"), {}, 0});
    EXPECT_TRUE(p.commands.SaveFavorites(file));
    FavoritesList back;
    ASSERT_TRUE(ReadFavoritesFile(file, back));
    EXPECT_EQ(back.folders.size(), 3u);
    EXPECT_FALSE(p.commands.SaveFavorites(p.dir.filePath("missing/x.tmf")));
    EXPECT_EQ(p.prompts.messages, QStringList{"The favorites could not be saved to '" + p.dir.filePath("missing/x.tmf")
                                              + "': No such file or directory."});
}

TEST(FavoritesCommands, ADefaultFileThatCannotBeReadIsKeptBesideTheNewOne)
{
    // Cut short, with a wrong tag, or not a list at all: the favorites it
    // holds must outlive the save at exit.
    const QByteArray whole = HandMadeFile();
    const QByteArray damaged[] = {whole.left(whole.size() - 1), whole.left(2) + "TMX" + whole.mid(5),
                                  QByteArray("just some text\n")};
    for (const QByteArray &bytes : damaged) {
        Panel p;
        const QString file = p.dir.filePath("tamso.tmf");
        ASSERT_TRUE(WriteBytes(file, bytes));
        EXPECT_FALSE(p.commands.LoadFavorites(QString()));
        EXPECT_TRUE(p.commands.SaveFavorites(QString()));
        EXPECT_EQ(ReadBytes(file + ".damaged"), bytes);
        FavoritesList back;
        EXPECT_TRUE(ReadFavoritesFile(file, back));
    }
    // A missing default file is no damage: nothing is set aside.
    Panel p;
    EXPECT_FALSE(p.commands.LoadFavorites(QString()));
    EXPECT_FALSE(QFileInfo::exists(p.dir.filePath("tamso.tmf.damaged")));
}
