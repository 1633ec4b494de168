// The favorites panel on the main window's second tab: its keys and popup
// items, folders and catalogs dragged onto folders (constructed drop
// events), renaming in place, the Favorites menu's commands, and the
// catalog properties dialog from File and from the favorites.
#include "tests/browser/browser_rig.h"
#include "tests/qt_warnings.h"
#include "tests/uncut_texts.h"

#include "browser/main/favorites_panel.h"
#include "browser/favorites/frmproperties.h"
#include "browser/program/main_dialogs.h"
#include "catalog/favorites_model.h"
#include "catalog/recent_catalogs.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

namespace tamso::testing {

namespace {

QStringList Keys(const FavoritesList &list)
{
    QStringList keys;
    for (const FavoritesFolder &f : list.folders)
        keys << f.key;
    return keys;
}

CatalogRecord DiscWithUsedSpace(const QString &used, const QString &description = QString())
{
    CatalogRecord r = TestCatalog();
    r.header.usedSpace = used;
    r.header.description = description;
    return r;
}

class FavoritesPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.resize(900, 600);
        panel().popup = [this](QMenu *menu, const QPoint &) { popups << menu->objectName(); };
    }

    FavoritesPanel &panel() { return *w.favoritesPanel; }
    FavoritesList &list() { return w.Favorites(); }

    // Adds a folder below parent through the popup's New Folder; its index.
    int NewFolder(int parent, const QString &name)
    {
        panel().SelectFolder(parent);
        rig.prompts.inputs = {name};
        panel().Item("mnuPopFaveTreeNewFolder")->trigger();
        return panel().SelectedFolder();
    }
    QString KeyOf(int folder) const { return rig.window->Favorites().folders[static_cast<std::size_t>(folder)].key; }

    // Drops data on the tree at a point inside folder's row.
    void DropOnFolder(int folder, QMimeData *data, bool nearTopEdge = false)
    {
        QTreeView *tree = w.TreeView2;
        const QRect rect = tree->visualRect(w.favoritesTreeModel->IndexOfFolder(folder));
        ASSERT_TRUE(rect.isValid()) << "folder " << folder << " is not in view";
        const QPoint at = nearTopEdge ? QPoint(rect.center().x(), rect.top() + 1) : rect.center();
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        delete data;
    }

    QStringList ShownNames() const
    {
        QStringList names;
        for (const CatalogListRow &row : rig.window->favoritesListModel->Rows())
            names << row.name;
        return names;
    }

    MainRig rig;
    frmMain &w = *rig.window;
    QStringList popups;
};

} // namespace

TEST_F(FavoritesPanelTest, KeysPopupsNewFolderAddAndRemove)
{
    // F3 brings the Favorites tab to the front and does nothing more.
    EXPECT_TRUE(w.HandleKey(Qt::Key_F3, {}));
    EXPECT_EQ(w.CurrentTab(), 1);
    EXPECT_EQ(w.StatusText(1), QStringLiteral("0 catalogs in Favorites"));

    // New Folder "a/b" is made as "a_b" below the selected node and listed.
    const int ab = NewFolder(0, QStringLiteral("a/b"));
    ASSERT_GT(ab, 0);
    EXPECT_EQ(KeyOf(ab), QStringLiteral("Favorites\\a_b\\"));
    EXPECT_EQ(panel().SelectedFolder(), ab);
    EXPECT_EQ(w.StatusText(1), QStringLiteral("0 catalogs in a_b"));

    // Ctrl+Ins on the tree adds several catalogs, starting in OpenPath.
    const QString one = rig.WriteCatalog(QStringLiteral("one.tmc"));
    const QString two = rig.WriteCatalog(QStringLiteral("two.tmc"));
    const QString three = rig.WriteCatalog(QStringLiteral("three.tmc"));
    rig.dialogs.multi = {two, one, three};
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(w.TreeView2, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_TRUE(rig.dialogs.asked.last().startsWith(QStringLiteral("multi|Add Catalogs|") + w.Settings().openPath));
    EXPECT_EQ(FolderCatalogs(list(), ab), (QStringList{two, one, three}));
    EXPECT_EQ(ShownNames(), (QStringList{"one", "three", "two"})) << "listed by name";
    EXPECT_EQ(w.StatusText(1), QStringLiteral("3 catalogs in a_b"));

    // The list's popup: the row items follow the row under the pointer.
    panel().ShowListPopup({}, false);
    EXPECT_EQ(popups.last(), QStringLiteral("mnuPopFaveList"));
    EXPECT_FALSE(panel().Item("mnuPopFaveListRemoveCatalogs")->isEnabled());
    EXPECT_FALSE(panel().Item("mnuPopFaveListRenameCatalog")->isEnabled());
    EXPECT_TRUE(panel().Item("mnuPopFaveListAddCatalogs")->isEnabled());
    panel().ShapeListPopup(true);
    EXPECT_TRUE(panel().Item("mnuPopFaveListRemoveCatalogs")->isEnabled());

    // A right press on the tree pops its menu up over the folder pressed.
    const QRect root = w.TreeView2->visualRect(w.favoritesTreeModel->IndexOfFolder(0));
    QTest::mousePress(w.TreeView2->viewport(), Qt::RightButton, {}, root.center());
    QTest::mouseRelease(w.TreeView2->viewport(), Qt::RightButton, {}, root.center());
    EXPECT_EQ(popups.last(), QStringLiteral("mnuPopFaveTree"));
    EXPECT_EQ(panel().SelectedFolder(), 0);
    panel().SelectFolder(ab);

    // With several rows Del removes only the selected ones, after Yes.
    w.ListView2->setFocus();
    w.ListView2->selectionModel()->select(w.favoritesListModel->index(2, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    rig.prompts.answers = {Answer::No, Answer::Yes};
    QTest::keyClick(w.ListView2, Qt::Key_Delete);
    EXPECT_EQ(FolderCatalogs(list(), ab).size(), 3);
    QTest::keyClick(w.ListView2, Qt::Key_Delete);
    EXPECT_EQ(rig.prompts.log.last(),
              QStringLiteral("yesno warning: Are you sure you want to remove selected catalogs from the Favorites?"));
    EXPECT_EQ(FolderCatalogs(list(), ab), (QStringList{one, three}));

    // A single row goes even when it is not selected; the file stays.
    panel().SelectFolder(0);
    AddCatalogToFolder(list(), 0, two);
    panel().SelectFolder(0);
    ASSERT_EQ(w.favoritesListModel->rowCount(), 1);
    w.ListView2->clearSelection();
    rig.prompts.answers = {Answer::Yes};
    panel().Item("mnuPopFaveListRemoveCatalogs")->trigger();
    EXPECT_TRUE(IsFavoritesFolderEmpty(list().folders[0]));
    EXPECT_TRUE(QFile::exists(two));
}

TEST_F(FavoritesPanelTest, SizeOnDiskSortsAcrossUnitsAndASecondClickReverses)
{
    const int folder = NewFolder(0, QStringLiteral("Discs"));
    for (const auto &[name, used] : {std::pair{"dvd", "4.37 GB"}, std::pair{"cd", "650.12 MB"},
                                     std::pair{"floppy", "900.00 KB"}, std::pair{"bluray", "23.10 GB"}})
        AddCatalogToFolder(list(), folder, rig.WriteCatalog(QLatin1String(name) + QStringLiteral(".tmc"),
                                                            DiscWithUsedSpace(QLatin1String(used))));
    w.SelectTab(1);
    panel().SelectFolder(folder);
    panel().ColumnClick(CatalogListModel::kSizeColumn);
    EXPECT_EQ(ShownNames(), (QStringList{"floppy", "cd", "dvd", "bluray"}));
    EXPECT_EQ(w.StatusText(1), QStringLiteral("4 catalogs in Discs")) << "the list's count after the busy sort";
    panel().ColumnClick(CatalogListModel::kSizeColumn);
    EXPECT_EQ(ShownNames(), (QStringList{"bluray", "dvd", "cd", "floppy"}));
    panel().ColumnClick(CatalogListModel::kCatalogColumn);
    EXPECT_EQ(ShownNames(), (QStringList{"bluray", "cd", "dvd", "floppy"}));
    // Listing the folder again starts from the names, ascending.
    panel().SelectFolder(folder);
    panel().ColumnClick(CatalogListModel::kCatalogColumn);
    EXPECT_EQ(ShownNames(), (QStringList{"floppy", "dvd", "cd", "bluray"}));
}

TEST_F(FavoritesPanelTest, LongNamesAndPathsAreShownWhole)
{
    const int folder = NewFolder(0, QStringLiteral("Shelf"));
    const QString name = QStringLiteral("A rather long catalog name for the second shelf of music discs");
    const QString path = rig.WriteCatalog(name + QStringLiteral(".tmc"), TestCatalog());
    AddCatalogToFolder(list(), folder, path);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.SelectTab(1);
    panel().SelectFolder(folder);
    QApplication::processEvents();
    const QFontMetrics metrics(w.ListView2->font());
    EXPECT_GE(w.ListView2->columnWidth(CatalogListModel::kPathColumn), metrics.horizontalAdvance(path));
    EXPECT_GE(w.ListView2->columnWidth(CatalogListModel::kCatalogColumn), metrics.horizontalAdvance(name));
}

// A row shows one line: a description typed on several lines is shown on
// one, every line of it, whichever row it is in.
TEST_F(FavoritesPanelTest, ADescriptionOnSeveralLinesIsShownOnOne)
{
    const int folder = NewFolder(0, QStringLiteral("Shelf"));
    AddCatalogToFolder(list(), folder, rig.WriteCatalog(QStringLiteral("a.tmc"), DiscWithUsedSpace("1 GB", "one")));
    AddCatalogToFolder(list(), folder,
                       rig.WriteCatalog(QStringLiteral("b.tmc"), DiscWithUsedSpace("1 GB", "first\r\nsecond\nthird\rfourth")));
    panel().SelectFolder(folder);
    ASSERT_EQ(ShownNames(), (QStringList{"a", "b"}));
    const QModelIndex cell = w.favoritesListModel->index(1, CatalogListModel::kDescriptionColumn);
    EXPECT_EQ(cell.data().toString(), QStringLiteral("first second third fourth"));
    EXPECT_EQ(w.favoritesListModel->index(0, CatalogListModel::kDescriptionColumn).data().toString(),
              QStringLiteral("one"));
}

TEST_F(FavoritesPanelTest, DraggedFolderMovesWithItsBranchAndCatalogsMoveToTheirFolder)
{
    const int a = NewFolder(0, QStringLiteral("A"));
    const int b = NewFolder(a, QStringLiteral("B"));
    const int c = NewFolder(0, QStringLiteral("C"));
    const QString x = rig.WriteCatalog(QStringLiteral("x.tmc"));
    const QString y = rig.WriteCatalog(QStringLiteral("y.tmc"));
    const QString z = rig.WriteCatalog(QStringLiteral("z.tmc"));
    for (const QString &path : {x, y, z})
        AddCatalogToFolder(list(), a, path);
    w.SelectTab(1);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.TreeView2->expand(w.favoritesTreeModel->IndexOfFolder(a));

    // A (with B) dragged onto C.
    panel().SelectFolder(a);
    DropOnFolder(c, w.favoritesTreeModel->mimeData({w.favoritesTreeModel->IndexOfFolder(a)}));
    EXPECT_EQ(KeyOf(a), QStringLiteral("Favorites\\C\\A\\"));
    EXPECT_EQ(KeyOf(b), QStringLiteral("Favorites\\C\\A\\B\\"));
    EXPECT_EQ(w.favoritesTreeModel->FolderOf(w.favoritesTreeModel->parent(w.favoritesTreeModel->IndexOfFolder(b))), a);
    // The moved folder stays selected and open in its new place.
    EXPECT_EQ(panel().SelectedFolder(), a);
    EXPECT_TRUE(w.TreeView2->isExpanded(w.favoritesTreeModel->IndexOfFolder(c)));
    EXPECT_TRUE(w.TreeView2->isExpanded(w.favoritesTreeModel->IndexOfFolder(a)));
    EXPECT_EQ(ShownNames(), (QStringList{"x", "y", "z"}));

    // Onto its own sub-folder: nothing changes.
    DropOnFolder(b, w.favoritesTreeModel->mimeData({w.favoritesTreeModel->IndexOfFolder(a)}));
    EXPECT_EQ(KeyOf(a), QStringLiteral("Favorites\\C\\A\\"));

    // Two catalogs dragged onto the root, dropped near the row's top edge:
    // the folder under the pointer takes them, the rest keep their order.
    QModelIndexList rows{w.favoritesListModel->index(0, 0), w.favoritesListModel->index(2, 0)};
    DropOnFolder(0, w.favoritesListModel->mimeData(rows), true);
    EXPECT_EQ(FolderCatalogs(list(), 0), (QStringList{x, z}));
    EXPECT_EQ(FolderCatalogs(list(), a), QStringList{y});
    EXPECT_EQ(ShownNames(), QStringList{"y"});
    // Onto the folder they are shown from: nothing changes.
    DropOnFolder(a, w.favoritesListModel->mimeData({w.favoritesListModel->index(0, 0)}));
    EXPECT_EQ(FolderCatalogs(list(), a), QStringList{y});

    // The favorites file written at exit holds the moved branch.
    w.Shutdown();
    FavoritesList saved;
    ASSERT_TRUE(ReadFavoritesFile(rig.paths.settingsFolder + QStringLiteral("tamso.tmf"), saved));
    EXPECT_TRUE(Keys(saved).contains(QStringLiteral("Favorites\\C\\A\\B\\")));
    EXPECT_FALSE(Keys(saved).contains(QStringLiteral("Favorites\\A\\")));
}

TEST_F(FavoritesPanelTest, MoveFolderThroughThePickerAndTheRootGuarded)
{
    const int music = NewFolder(0, QStringLiteral("Music"));
    const int rock = NewFolder(music, QStringLiteral("Rock"));
    const int art = NewFolder(0, QStringLiteral("Art"));
    NewFolder(art, QStringLiteral("Rock"));
    QStringList captions;
    QString answer;
    panel().favoritesBrowser = [&](QWidget *, const QString &caption, bool allowNew) {
        EXPECT_TRUE(allowNew);
        captions << caption;
        return FavoritesBrowserResult{answer, false, true};
    };

    panel().SelectFolder(0);
    panel().Item("mnuPopFaveTreeMoveFolder")->trigger();
    EXPECT_EQ(rig.prompts.messages.last(), QStringLiteral("Cannot move the root of Favorites."));
    EXPECT_TRUE(captions.isEmpty());

    // A namesake in the chosen folder is said and nothing moves.
    panel().SelectFolder(rock);
    answer = KeyOf(art);
    panel().MoveFolder();
    EXPECT_EQ(captions.last(), QStringLiteral("Select the folder where you want to move the 'Rock' folder to."));
    EXPECT_EQ(rig.prompts.messages.last(), QStringLiteral("A folder named 'Rock' exists already in this folder."));
    EXPECT_EQ(KeyOf(rock), QStringLiteral("Favorites\\Music\\Rock\\"));

    // Cancel changes nothing; the root takes it.
    answer.clear();
    panel().MoveFolder();
    EXPECT_EQ(KeyOf(rock), QStringLiteral("Favorites\\Music\\Rock\\"));
    answer = KeyOf(0);
    panel().MoveFolder();
    EXPECT_EQ(KeyOf(rock), QStringLiteral("Favorites\\Rock\\"));
    EXPECT_EQ(panel().SelectedFolder(), rock);
}

TEST_F(FavoritesPanelTest, FolderRenamesAreSanitisedAndASiblingsNameIsRefused)
{
    const int music = NewFolder(0, QStringLiteral("Music"));
    const int rock = NewFolder(music, QStringLiteral("Rock"));
    NewFolder(music, QStringLiteral("Jazz"));
    const QModelIndex index = w.favoritesTreeModel->IndexOfFolder(rock);

    // The name of a sibling, in another case: refused, said once the edit
    // has ended.
    EXPECT_FALSE(w.favoritesTreeModel->setData(index, QStringLiteral("jazz")));
    EXPECT_TRUE(rig.prompts.messages.isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(rig.prompts.messages, QStringList{"A folder named 'jazz' exists already in this folder."});
    EXPECT_EQ(KeyOf(rock), QStringLiteral("Favorites\\Music\\Rock\\"));

    EXPECT_TRUE(w.favoritesTreeModel->setData(w.favoritesTreeModel->IndexOfFolder(rock), QStringLiteral("Hard/Soft")));
    EXPECT_EQ(KeyOf(rock), QStringLiteral("Favorites\\Music\\Hard_Soft\\"));
    EXPECT_TRUE(w.favoritesTreeModel->setData(w.favoritesTreeModel->IndexOfFolder(music), QStringLiteral("Songs")));
    EXPECT_EQ(KeyOf(rock), QStringLiteral("Favorites\\Songs\\Hard_Soft\\"));

    // F2 on the root warns; on a folder it opens the editor.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.SelectTab(1);
    panel().SelectFolder(0);
    QTest::keyClick(w.TreeView2, Qt::Key_F2);
    EXPECT_EQ(rig.prompts.messages.last(), QStringLiteral("Cannot rename Favorites root."));
    panel().SelectFolder(rock);
    QTest::keyClick(w.TreeView2, Qt::Key_F2);
    auto *editor = w.TreeView2->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Hard_Soft")) << "the editor starts from the folder's name";
    tamso::test::QtWarnings warnings;
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Blues"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the edit ends after the key
    EXPECT_EQ(KeyOf(rock), QStringLiteral("Favorites\\Songs\\Blues\\"));
    EXPECT_EQ(panel().SelectedFolder(), rock) << "the renamed folder stays selected";
    EXPECT_EQ(w.StatusText(1), QStringLiteral("0 catalogs in Blues"));
    EXPECT_EQ(warnings.Take(), QStringList()) << "the view closed an editor the rename had taken from it";

    // A name typed and left by a click on another folder is taken the same
    // way, and the branch it stands in stays open.
    const int songs = music;
    w.activateWindow(); // a click moves the focus only in the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_TRUE(w.TreeView2->isExpanded(w.favoritesTreeModel->IndexOfFolder(songs)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the last editor
    panel().SelectFolder(rock);
    QTest::keyClick(w.TreeView2, Qt::Key_F2);
    editor = w.TreeView2->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Anthems")); // sorts before Jazz now
    const QRect root = w.TreeView2->visualRect(w.favoritesTreeModel->IndexOfFolder(0));
    QTest::mouseClick(w.TreeView2->viewport(), Qt::LeftButton, Qt::NoModifier, root.center());
    QApplication::processEvents();
    EXPECT_EQ(KeyOf(rock), QStringLiteral("Favorites\\Songs\\Anthems\\"));
    EXPECT_EQ(w.favoritesTreeModel->IndexOfFolder(rock).row(), 0);
    EXPECT_TRUE(w.TreeView2->isExpanded(w.favoritesTreeModel->IndexOfFolder(songs)));
    EXPECT_EQ(warnings.Take(), QStringList());
}

TEST_F(FavoritesPanelTest, CatalogRenameRenamesTheFileNeverOverAnotherAndFollowsTheOpenCatalog)
{
    const QString open = rig.Open(QStringLiteral("disc.tmc"));
    const QString other = rig.WriteCatalog(QStringLiteral("other.tmc"));
    const int folder = NewFolder(0, QStringLiteral("Discs"));
    AddCatalogToFolder(list(), folder, open);
    AddCatalogToFolder(list(), folder, other);
    panel().SelectFolder(folder);
    ASSERT_EQ(ShownNames(), (QStringList{"disc", "other"}));
    const QModelIndex disc = w.favoritesListModel->index(0, 0);

    // Refused: an unusable name, and the name of a file that exists.
    struct Refused {
        QString name;
        QString message;
    } refused[] = {
        {QStringLiteral("../up"), QStringLiteral("The name '../up' cannot be used for a catalog file.")},
        {QStringLiteral("other"), QStringLiteral("Unable to rename the catalog: ") + rig.dir.filePath("other.tmc")
                                      + QStringLiteral(" already exists.")},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.name.toStdString());
        rig.prompts.messages.clear();
        EXPECT_FALSE(w.favoritesListModel->setData(disc, r.name));
        QApplication::processEvents();
        EXPECT_EQ(rig.prompts.messages, QStringList{r.message});
        EXPECT_TRUE(QFile::exists(open));
        EXPECT_TRUE(QFile::exists(other));
    }

    // "new" gives new.tmc beside it; the open catalog's caption, its recent
    // entry and the favorites follow, and the favorites file is written.
    ASSERT_EQ(w.Recent().IndexOf(open), 0);
    EXPECT_TRUE(w.favoritesListModel->setData(disc, QStringLiteral("new")));
    const QString renamed = rig.dir.filePath(QStringLiteral("new.tmc"));
    EXPECT_TRUE(QFile::exists(renamed));
    EXPECT_FALSE(QFile::exists(open));
    EXPECT_EQ(w.Catalog().currentCatalogPath, renamed);
    EXPECT_EQ(w.windowTitle(), w.Services().paths.appTitle + QStringLiteral(" - new.tmc"));
    EXPECT_EQ(w.Recent().Entry(0), renamed);
    EXPECT_EQ(FolderCatalogs(list(), folder), (QStringList{renamed, other}));
    EXPECT_EQ(w.favoritesListModel->Rows()[0].name, QStringLiteral("new"));
    QApplication::processEvents();
    FavoritesList saved;
    ASSERT_TRUE(ReadFavoritesFile(rig.paths.settingsFolder + QStringLiteral("tamso.tmf"), saved));
    EXPECT_EQ(FolderCatalogs(saved, FindFavoritesFolder(saved, QStringLiteral("Favorites\\Discs\\"))),
              (QStringList{renamed, other}));

    // Typed with its extension, the name gets one more.
    EXPECT_TRUE(w.favoritesListModel->setData(w.favoritesListModel->index(0, 0), QStringLiteral("x.tmc")));
    EXPECT_TRUE(QFile::exists(rig.dir.filePath(QStringLiteral("x.tmc.tmc"))));

    // Through the editor (F2, type, Enter) a clash is said once.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.SelectTab(1);
    w.ListView2->setFocus();
    w.ListView2->setCurrentIndex(w.favoritesListModel->index(0, 0));
    QTest::keyClick(w.ListView2, Qt::Key_F2);
    auto *editor = w.ListView2->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("other"));
    rig.prompts.messages.clear();
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(rig.prompts.messages.size(), 1);
    EXPECT_TRUE(QFile::exists(rig.dir.filePath(QStringLiteral("x.tmc.tmc"))));
    // The Enter that ended the edit opened nothing.
    EXPECT_EQ(w.CurrentTab(), 1);
    EXPECT_EQ(w.Catalog().currentCatalogPath, rig.dir.filePath(QStringLiteral("x.tmc.tmc")));
}

// The main window's keys (Ctrl+A selects every row, F5 lists again) are
// not taken from the box in which a folder or a catalog is being renamed:
// Ctrl+A selects the typed name and the edit goes on until Enter.
TEST_F(FavoritesPanelTest, KeysTypedWhileANameIsEditedAreTheEditorsOwn)
{
    const QString disc = rig.WriteCatalog(QStringLiteral("disc.tmc"));
    const QString other = rig.WriteCatalog(QStringLiteral("other.tmc"));
    const int folder = NewFolder(0, QStringLiteral("Discs"));
    AddCatalogToFolder(list(), folder, disc);
    AddCatalogToFolder(list(), folder, other);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.SelectTab(1);

    struct KeyCase {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const KeyCase keys[] = {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_F5, Qt::NoModifier}};
    int renames = 0;
    for (const bool inTree : {true, false}) {
        for (const KeyCase &k : keys) {
            SCOPED_TRACE(::testing::Message() << (inTree ? "folder" : "catalog") << " name, key " << k.key);
            QTreeView *view = inTree ? w.TreeView2 : w.ListView2;
            panel().SelectFolder(folder);
            view->setFocus();
            if (!inTree) {
                w.ListView2->setCurrentIndex(w.favoritesListModel->index(0, 0));
                w.ListView2->selectionModel()->select(w.favoritesListModel->index(0, 0),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
            // The editors of the edits before are gone once their deletion
            // has run.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::keyClick(view, Qt::Key_F2);
            auto *editor = view->viewport()->findChild<QLineEdit *>();
            ASSERT_NE(editor, nullptr);
            ASSERT_TRUE(editor->isVisible());
            editor->deselect();
            QTest::keyClick(editor, k.key, k.modifiers);
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(w.CurrentTab(), 1);
            ASSERT_EQ(view->viewport()->findChild<QLineEdit *>(), editor) << "the edit ended";
            EXPECT_TRUE(editor->isVisible());
            if (k.key == Qt::Key_A) {
                EXPECT_EQ(editor->selectedText(), editor->text());
                if (!inTree) {
                    EXPECT_EQ(w.ListView2->selectionModel()->selectedRows().size(), 1);
                }
            }
            editor->selectAll();
            const QString name = QStringLiteral("n%1").arg(++renames);
            QTest::keyClicks(editor, name);
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            if (inTree) {
                EXPECT_EQ(KeyOf(folder), QStringLiteral("Favorites\\") + name + u'\\');
            } else {
                EXPECT_TRUE(QFile::exists(rig.dir.filePath(name + QStringLiteral(".tmc"))));
                EXPECT_TRUE(ShownNames().contains(name));
            }
        }
    }
}

// A press in the favorites list arms a drag, and the splitter beside it
// stays still while one is armed.  A right click (its popup) and a drag let
// go away from the tree end no drag on the tree, yet the splitter moves
// again afterwards.
// A drag of a folder or of catalogs carries a small picture beside the
// pointer, not the dragged rows drawn over the folders to drop them on.
TEST_F(FavoritesPanelTest, ADragCarriesASmallPictureBesideThePointer)
{
    const int folder = NewFolder(0, QStringLiteral("Discs"));
    AddCatalogToFolder(list(), folder, rig.WriteCatalog(QStringLiteral("a-catalog-with-a-long-name.tmc")));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.SelectTab(1);
    panel().SelectFolder(folder);
    w.ListView2->selectAll();

    for (const bool folders : {true, false}) {
        SCOPED_TRACE(folders ? "a folder" : "catalogs");
        QTreeView *view = folders ? w.TreeView2 : w.ListView2;
        const QModelIndex pressed =
            folders ? w.favoritesTreeModel->IndexOfFolder(folder) : w.favoritesListModel->index(0, 0);
        const QPoint at = view->visualRect(pressed).center();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        const QPoint to = at + QPoint(4 * QApplication::startDragDistance(), 0);
        QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move); // a drag is on its way
        QApplication::sendEvent(view->viewport(), &move); // it starts
        // The drag has ended (the test platform drops nothing); its object
        // waits for deletion.
        auto *drag = view->findChild<QDrag *>();
        ASSERT_NE(drag, nullptr) << "no drag started";
        EXPECT_LE(drag->pixmap().width(), 48);
        EXPECT_LE(drag->pixmap().height(), 48);
        EXPECT_EQ(drag->hotSpot(), FavoritesDragView::DragHotSpot());
        EXPECT_LT(drag->hotSpot().x(), 0) << "beside the pointer, not under it";
        EXPECT_EQ(drag->mimeData()->hasFormat(QLatin1String(kFavoritesFolderMime)), folders);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    w.SelectTab(0);
}

// A click below the last folder leaves the selected folder selected (and
// in sight): the commands act on it.
TEST_F(FavoritesPanelTest, AClickBelowTheFoldersKeepsTheSelectedOne)
{
    const int folder = NewFolder(0, QStringLiteral("Discs"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.SelectTab(1);
    panel().SelectFolder(folder);
    const QModelIndex index = w.favoritesTreeModel->IndexOfFolder(folder);
    ASSERT_TRUE(w.TreeView2->selectionModel()->isSelected(index));
    QWidget *viewport = w.TreeView2->viewport();
    const QPoint below(viewport->width() / 2, viewport->height() - 4);
    ASSERT_FALSE(w.TreeView2->indexAt(below).isValid());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_TRUE(w.TreeView2->selectionModel()->isSelected(index));
    EXPECT_EQ(panel().SelectedFolder(), folder);
    w.SelectTab(0);
}

// The tree's popup acts on the folder under the pointer, which a right click
// selects first; below the last folder it acts on the folder selected.
TEST_F(FavoritesPanelTest, ARightClickActsOnTheFolderUnderThePointer)
{
    const int a = NewFolder(0, QStringLiteral("A"));
    const int b = NewFolder(0, QStringLiteral("B"));
    AddCatalogToFolder(list(), b, rig.WriteCatalog(QStringLiteral("b.tmc")));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.SelectTab(1);
    w.TreeView2->expandAll();
    QWidget *viewport = w.TreeView2->viewport();
    const struct {
        const char *where;
        int pressed; // -1: below the last folder
        int selected;
        const char *newKey;
    } cases[] = {
        {"on the root", 0, 0, "Favorites\\r\\"},
        {"on another folder", b, b, "Favorites\\B\\b\\"},
        {"below the folders", -1, a, "Favorites\\A\\x\\"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        panel().SelectFolder(a);
        const QPoint at = c.pressed >= 0
                              ? w.TreeView2->visualRect(w.favoritesTreeModel->IndexOfFolder(c.pressed)).center()
                              : QPoint(viewport->width() / 2, viewport->height() - 4);
        ASSERT_EQ(w.TreeView2->indexAt(at).isValid(), c.pressed >= 0);
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
        EXPECT_EQ(popups.last(), QStringLiteral("mnuPopFaveTree"));
        EXPECT_EQ(panel().SelectedFolder(), c.selected);
        EXPECT_EQ(w.favoritesListModel->rowCount(), c.selected == b ? 1 : 0) << "the folder is listed";
        rig.prompts.inputs = {QString::fromLatin1(c.newKey).section(u'\\', -2, -2)};
        panel().Item("mnuPopFaveTreeNewFolder")->trigger();
        EXPECT_GT(FindFavoritesFolder(list(), QString::fromLatin1(c.newKey)), 0) << Keys(list()).join(u' ').toStdString();
    }
    w.SelectTab(0);
}

TEST_F(FavoritesPanelTest, TheSplitterMovesAgainAfterARightClickOrADragLetGoElsewhere)
{
    const int folder = NewFolder(0, QStringLiteral("Discs"));
    AddCatalogToFolder(list(), folder, rig.WriteCatalog(QStringLiteral("disc.tmc")));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.SelectTab(1);
    panel().SelectFolder(folder);
    QWidget *viewport = w.ListView2->viewport();
    QWidget *handle = w.splitter->handle(1);
    const QPoint onRow = w.ListView2->visualRect(w.favoritesListModel->index(0, 0)).center();

    // Right click: the popup, and nothing is left armed.
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, onRow);
    EXPECT_FALSE(handle->isEnabled()) << "armed while the button is down";
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, onRow);
    EXPECT_EQ(popups, QStringList{"mnuPopFaveList"});
    EXPECT_TRUE(handle->isEnabled());

    // A drag whose button came up elsewhere (the list never hears of it):
    // the next press on the splitter takes it.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, onRow);
    ASSERT_FALSE(handle->isEnabled());
    const int treeWidth = w.splitter->sizes().value(0);
    const QPoint middle(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_TRUE(handle->isEnabled());
    QTest::mouseMove(handle, middle + QPoint(60, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, middle + QPoint(60, 0));
    EXPECT_GT(w.splitter->sizes().value(0), treeWidth) << "the splitter moved";
    w.SelectTab(0);
}

TEST_F(FavoritesPanelTest, OpenAndSaveFavoritesRefuseTheDefaultFileInAnyCase)
{
    const QString elsewhere = rig.dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    FavoritesList other;
    other.folders = {{QStringLiteral("Favorites\\"), {}, 0}, {QStringLiteral("Favorites\\Other\\"), {}, 0}};
    for (const char *name : {"TAMSO.TMF", "lists.tmf"})
        ASSERT_TRUE(WriteFavoritesFile(elsewhere + u'/' + QLatin1String(name), other));

    rig.dialogs.answers = {elsewhere + QStringLiteral("/TAMSO.TMF")};
    w.Menus().Item(QStringLiteral("mnuFaveLoad"))->trigger();
    EXPECT_EQ(list().folders.size(), 1u) << "refused without a message";
    EXPECT_TRUE(rig.prompts.log.isEmpty());
    EXPECT_TRUE(rig.dialogs.asked.last().startsWith(QStringLiteral("open|Load Favorites|")));
    rig.dialogs.answers = {elsewhere + QStringLiteral("/lists.tmf")};
    w.Menus().Item(QStringLiteral("mnuFaveLoad"))->trigger();
    EXPECT_EQ(Keys(list()), (QStringList{"Favorites\\", "Favorites\\Other\\"}));
    EXPECT_EQ(panel().SelectedFolder(), 0);

    rig.dialogs.answers = {elsewhere + QStringLiteral("/Tamso.tmf")};
    QFile::remove(elsewhere + QStringLiteral("/TAMSO.TMF"));
    w.Menus().Item(QStringLiteral("mnuFaveSave"))->trigger();
    EXPECT_TRUE(rig.dialogs.asked.last().startsWith(QStringLiteral("save|Save Favorites List As|")));
    EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral("/Tamso.tmf")));
    rig.dialogs.answers = {elsewhere + QStringLiteral("/copy.tmf")};
    w.Menus().Item(QStringLiteral("mnuFaveSave"))->trigger();
    EXPECT_TRUE(QFile::exists(elsewhere + QStringLiteral("/copy.tmf")));
}

TEST_F(FavoritesPanelTest, ResortKeepsTheTreesSelectionAndOpenBranches)
{
    for (const char *name : {"Zulu", "alpha", "Mike"})
        NewFolder(0, QLatin1String(name));
    const int mike = FindFavoritesFolder(list(), QStringLiteral("Favorites\\Mike\\"));
    const int child = NewFolder(mike, QStringLiteral("Child"));
    w.TreeView2->expand(w.favoritesTreeModel->IndexOfFolder(mike));
    panel().SelectFolder(child);

    panel().Item("mnuPopFaveTreeResortFolder")->trigger();
    EXPECT_EQ(Keys(list()), (QStringList{"Favorites\\", "Favorites\\alpha\\", "Favorites\\Mike\\",
                                         "Favorites\\Mike\\Child\\", "Favorites\\Zulu\\"}));
    const int mikeNow = FindFavoritesFolder(list(), QStringLiteral("Favorites\\Mike\\"));
    EXPECT_TRUE(w.TreeView2->isExpanded(w.favoritesTreeModel->IndexOfFolder(mikeNow)));
    EXPECT_EQ(KeyOf(panel().SelectedFolder()), QStringLiteral("Favorites\\Mike\\Child\\"));
    EXPECT_EQ(w.favoritesListModel->rowCount(), 0);

    // Collapse Tree keeps the root open and selects the branch in view; the
    // status bar speaks of that folder, not of the open catalog's files.
    rig.Open(QStringLiteral("disc.tmc"));
    w.SelectTab(1);
    panel().CollapseTree();
    EXPECT_TRUE(w.TreeView2->isExpanded(w.favoritesTreeModel->IndexOfFolder(0)));
    EXPECT_FALSE(w.TreeView2->isExpanded(w.favoritesTreeModel->IndexOfFolder(mikeNow)));
    EXPECT_EQ(panel().SelectedFolder(), mikeNow);
    EXPECT_EQ(w.StatusText(1), QStringLiteral("0 catalogs in Mike"));

    // So does collapsing a folder by its button.
    const QString disc = rig.WriteCatalog(QStringLiteral("in-mike.tmc"));
    AddCatalogToFolder(list(), mikeNow, disc);
    w.TreeView2->expand(w.favoritesTreeModel->IndexOfFolder(mikeNow));
    w.SetStatusText(1, QStringLiteral("Ready"));
    w.TreeView2->collapse(w.favoritesTreeModel->IndexOfFolder(mikeNow));
    EXPECT_EQ(w.StatusText(1), QStringLiteral("1 catalogs in Mike"));
    w.SelectTab(0);
}

TEST_F(FavoritesPanelTest, UpdateAndExportGoThroughTheirQuestions)
{
    // A catalog that moved is searched in a folder the user picks; the walk
    // runs because the update makes the program busy.
    const QString gone = rig.dir.filePath(QStringLiteral("old/moved.tmc"));
    const QString found = rig.dir.filePath(QStringLiteral("new/deep"));
    QDir().mkpath(found);
    rig.WriteCatalog(QStringLiteral("new/deep/moved.tmc"));
    AddCatalogToFolder(list(), 0, gone);
    rig.Open(QStringLiteral("disc.tmc")); // its file list has an idle text of its own
    w.SelectTab(1);
    rig.prompts.answers = {Answer::Yes /* OK */, Answer::Yes /* search */};
    rig.dialogs.answers = {rig.dir.filePath(QStringLiteral("new"))};
    w.Menus().Item(QStringLiteral("mnuFaveUpdate"))->trigger();
    EXPECT_EQ(w.StatusText(1), QStringLiteral("Ready"));
    EXPECT_EQ(rig.prompts.log.first(),
              QStringLiteral("okcancel question: This will verify and update all items in the Favorites."));
    EXPECT_EQ(FolderCatalogs(list(), 0), QStringList{found + QStringLiteral("/moved.tmc")});
    EXPECT_EQ(rig.prompts.messages.last(), QStringLiteral("The Favorites is updated."));
    EXPECT_FALSE(AppBusy().IsBusy());
    EXPECT_EQ(ShownNames(), QStringList{"moved"});

    // Export: the save dialog, the page, the question; Yes opens it.
    const QString page = rig.dir.filePath(QStringLiteral("fav.htm"));
    rig.dialogs.answers = {page};
    rig.prompts.answers = {Answer::Yes};
    w.Menus().Item(QStringLiteral("mnuFaveExport"))->trigger();
    EXPECT_TRUE(rig.dialogs.asked.last().startsWith(QStringLiteral("save|Export Favorites List As|")));
    EXPECT_TRUE(QFile::exists(page));
    EXPECT_EQ(rig.prompts.log.last(), QStringLiteral("yesno information: The Favorites list is successfuly exported as ")
                                          + page + QStringLiteral("\r\n\r\nDo you want to open the exported file?"));
    EXPECT_EQ(rig.desktop.calls.last(), QStringLiteral("Open ") + page);
    EXPECT_EQ(w.StatusText(1), QStringLiteral("Ready"));

    // A page that cannot be written is said, and nothing is offered.
    const int questions = rig.prompts.log.size();
    rig.dialogs.answers = {rig.dir.filePath(QStringLiteral("missing/fav.htm"))};
    w.Menus().Item(QStringLiteral("mnuFaveExport"))->trigger();
    ASSERT_EQ(rig.prompts.log.size(), questions + 1);
    EXPECT_TRUE(rig.prompts.log.last().startsWith(QStringLiteral("message warning: ")));
}

// --- the catalog properties dialog ---------------------------------------------------

TEST(CatalogProperties, SizeTextsAndDescriptions)
{
    struct SizeCase {
        int64_t bytes;
        const char *text;
    } sizes[] = {{999, "999 bytes"}, {1000, "1,000 bytes"}, {1001, "1 KB"}, {1536, "2 KB"},
                 {2560, "2 KB"} /* 2.5 to the even */, {3584, "4 KB"} /* 3.5 */, {10'485'760, "10,240 KB"}};
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const SizeCase &c : sizes)
        EXPECT_EQ(PropertiesSizeText(c.bytes), QLatin1String(c.text)) << c.bytes;
    QLocale::setDefault(QLocale::system());

    EXPECT_EQ(CleanDescription(QStringLiteral("  disc one  ")), QStringLiteral("disc one"));
    EXPECT_EQ(CleanDescription(QStringLiteral(" kept ") + QChar(0) + QStringLiteral("junk")), QStringLiteral(" kept "));
    EXPECT_EQ(CleanDescription(QChar(0) + QStringLiteral("junk")), QString());
}

TEST(CatalogProperties, FromFileOpenCatalogAndFromTheFavoritesReadOnly)
{
    MainRig rig;
    frmMain &w = *rig.window;
    auto *dialogs = new MainDialogs(w);
    dialogs->ConnectHooks();
    std::function<void(frmProperties &)> script;
    QString caption;
    dialogs->run = [&](QDialog &d) {
        auto &properties = dynamic_cast<frmProperties &>(d);
        caption = properties.windowTitle();
        script(properties);
        return properties.result();
    };

    // Untitled: no file details; the Summary page first from File.
    rig.Open();
    w.Catalog().currentCatalogPath.clear();
    w.Catalog().record.header.description = QStringLiteral("  first disc  ");
    w.Catalog().record.header.volumeName = QStringLiteral("Photos");
    w.CatalogChanged(false);
    script = [&](frmProperties &p) {
        EXPECT_EQ(p.Tab1->currentIndex(), 1);
        EXPECT_EQ(p.Label2[1]->text(), QStringLiteral("Not available"));
        EXPECT_EQ(p.Label2[4]->text(), QStringLiteral("Photos <DISC>"));
        EXPECT_EQ(p.Label2[7]->text(), QStringLiteral("/media/test/DISC/"));
        EXPECT_EQ(p.Label2[11]->text(), QStringLiteral("3")) << "the root is not counted";
        EXPECT_EQ(p.txtDesc->toPlainText(), QStringLiteral("first disc"));
        EXPECT_FALSE(p.cmdApply->isEnabled());
        // Typing marks the catalog changed; Esc is Cancel: nothing stored.
        p.txtDesc->setPlainText(QStringLiteral("typed"));
        EXPECT_TRUE(p.cmdApply->isEnabled());
        QTest::keyClick(&p, Qt::Key_Escape);
    };
    w.Menus().Item(QStringLiteral("mnuFileProperties"))->trigger();
    EXPECT_EQ(caption, QStringLiteral("Untitled Properties"));
    EXPECT_EQ(w.Catalog().record.header.description, QStringLiteral("  first disc  "));
    EXPECT_TRUE(w.Catalog().catalogModified) << "typing then Cancel leaves the catalog changed";

    // Catalog Description: the General page; OK stores the text as shown.
    script = [&](frmProperties &p) {
        EXPECT_EQ(p.Tab1->currentIndex(), 0);
        QTest::mouseClick(p.cmdOK, Qt::LeftButton);
    };
    w.Menus().Item(QStringLiteral("mnuCommentsCatDesc"))->trigger();
    EXPECT_EQ(w.Catalog().record.header.description, QStringLiteral("first disc"));

    // From the favorites: the file's own header, read-only, and the open
    // catalog's changed flag as it was (both ways).
    const QString path = rig.WriteCatalog(QStringLiteral("stored.tmc"), DiscWithUsedSpace("1.00 GB", "stored text"));
    AddCatalogToFolder(w.Favorites(), 0, path);
    w.favoritesPanel->SelectFolder(0);
    w.ListView2->setCurrentIndex(w.favoritesListModel->index(0, 0));
    for (const bool changed : {true, false}) {
        w.CatalogChanged(changed);
        script = [&](frmProperties &p) {
            EXPECT_TRUE(p.txtDesc->isReadOnly());
            EXPECT_EQ(p.txtDesc->toPlainText(), QStringLiteral("stored text"));
            EXPECT_EQ(p.Label2[7]->text(), QStringLiteral("Not Available"));
            EXPECT_EQ(p.Label2[9]->text(), QStringLiteral("1.00 GB"));
            EXPECT_EQ(p.Label2[1]->text(), PropertiesSizeText(QFileInfo(path).size()));
            EXPECT_FALSE(p.cmdApply->isEnabled());
            QTest::mouseClick(p.cmdOK, Qt::LeftButton);
        };
        w.favoritesPanel->Item("mnuPopFaveListProperties")->trigger();
        EXPECT_EQ(caption, QStringLiteral("stored.tmc Properties"));
        EXPECT_EQ(w.Catalog().catalogModified, changed);
        EXPECT_EQ(w.Catalog().record.header.description, QStringLiteral("first disc"));
    }

    // A catalog of another format version and a missing file are said,
    // without a dialog.
    caption.clear();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.mid(2, 6), QByteArray("ZKAT\x04", 5) + '\0');
    bytes[6] = 3;
    file.seek(0);
    file.write(bytes);
    file.close();
    w.favoritesPanel->Properties();
    EXPECT_EQ(rig.prompts.messages.last(), QStringLiteral("Unable to get catalog information."));
    QFile::remove(path);
    w.favoritesPanel->Properties();
    EXPECT_EQ(rig.prompts.messages.last(), QStringLiteral("The system cannot find the specified catalog."));
    EXPECT_TRUE(caption.isEmpty());
}

TEST(CatalogProperties, NothingIsCutForTheOpenCatalogOrAFavoritesOne)
{
    MainRig rig;
    // No catalog is open while a favorites catalog is shown.
    const QString stored = rig.WriteCatalog(QStringLiteral("stored.tmc"));
    test::AtLargerFontSizes([&](const char *size) {
        for (const bool favorites : {true, false}) {
            if (!favorites)
                rig.Open(QStringLiteral("a catalog with a rather long file name.tmc"));
            frmProperties dialog(rig.window->Catalog(), *rig.window, rig.window.get());
            if (favorites) {
                ASSERT_TRUE(dialog.ShowCatalogInfo(stored));
            }
            for (int page = 0; page < 2; ++page) {
                dialog.Tab1->setCurrentIndex(page);
                dialog.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
                EXPECT_EQ(test::CutTexts(&dialog), QStringList())
                    << size << (favorites ? " favorites" : " open") << " page " << page;
            }
        }
    });
}

} // namespace tamso::testing

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
