// The main window offscreen: start-up with a catalog, moving through it,
// the view modes and sorting, the key table, whole-tree expand with a stop,
// and the close and exit rules.
#include "tests/browser/browser_rig.h"

#include "browser/main/main_menu.h"
#include "controls/rebar.h"
#include "controls/toolbar.h"
#include "controls/list_view_helpers.h"
#include "catalog/favorites_list.h"
#include "catalog/settings.h"
#include "common/cregini.h"
#include "common/size_text.h"
#include "scan/views/list_texts.h"
#include "browser/search/frmdetails.h"
#include "tests/uncut_texts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTextDocument>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <map>
#include <QTreeView>

namespace tamso::testing {

namespace {

const QString kRoot = QStringLiteral("/media/test/DISC/");

TEST(MainWindow, ControlsCarryTheirNamesAndTheBarsHoldEveryItem)
{
    MainRig rig;
    frmMain &w = *rig.window;
    EXPECT_EQ(w.objectName(), QStringLiteral("frmMain"));
    for (const char *name : {"cReBar1", "cToolbar1", "cToolbar2", "cToolbar3", "txtAddress", "picTree", "Tab1",
                             "TreeView1", "TreeView2", "picSep", "ListView1", "ListView2", "lvDummy", "StatusBar1",
                             "ProgressBar1", "imgTamso"})
        EXPECT_TRUE(w.findChild<QObject *>(QLatin1String(name)) != nullptr) << name;
    EXPECT_EQ(w.Tab1->tabText(0), QStringLiteral(" Folders "));
    EXPECT_EQ(w.Tab1->tabText(1), QStringLiteral(" Favorites "));
    // The menu bar sits inside the top band, not in the window's own place.
    EXPECT_EQ(w.menuWidget(), nullptr);
    ASSERT_TRUE(w.cToolbar1->IsMenubar());
    QStringList titles;
    for (QAction *menu : w.cToolbar1->MenuBarWidget()->actions())
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&View", "&Search", "&Comments", "F&avorites", "&Tools", "&Options",
                                   "&Extras", "&Help"}));
    EXPECT_EQ(w.Menus().Item(QStringLiteral("mnuSearchDefault"))->text(),
              QStringLiteral("Find in Default Search List ..\tCtrl+Shift+F"));
    EXPECT_EQ(MainMenus::CleanCaption(w.Menus().Item(QStringLiteral("mnuFileOpen"))->text()), QStringLiteral("Open"));
    QStringList standard, advanced;
    for (int i = 0; i < w.cToolbar2->ButtonCount(); ++i)
        if (!w.cToolbar2->ButtonKey(i).isEmpty())
            standard << w.cToolbar2->ButtonKey(i);
    for (int i = 0; i < w.cToolbar3->ButtonCount(); ++i)
        if (!w.cToolbar3->ButtonKey(i).isEmpty())
            advanced << w.cToolbar3->ButtonKey(i);
    EXPECT_EQ(standard, (QStringList{"new", "open", "save", "print", "back", "forward", "up", "search", "options",
                                     "view", "refresh", "properties", "help"}));
    EXPECT_EQ(advanced, (QStringList{"fave", "comment", "verify", "update", "password"}));
    // Bands: menu bar, Standard, Advanced on the Standard's row, address.
    EXPECT_EQ(w.cReBar1->BandCount(), 4);
    EXPECT_EQ(w.cReBar1->BandText(3), QStringLiteral("Address"));
    EXPECT_EQ(w.cReBar1->BandChild(3), w.txtAddress);
    EXPECT_EQ(w.cReBar1->BandChildMinWidth(1), 530);
    for (const QString &key : standard + advanced)
        EXPECT_FALSE(w.ToolbarButton(key)->icon().isNull()) << key.toStdString();
    // Splitter limits: the tree pane stays wider than 2650 twips, the list
    // at least 2000.
    EXPECT_GT(w.picTree->minimumWidth() * 15, 2650);
    EXPECT_GE(w.listStack->minimumWidth() * 15, 1995);
}

TEST(MainWindow, CommandLineOpenListsTheRootWithAddressCaptionAndRecentEntry)
{
    MainRig rig;
    const QString path = rig.Open(QStringLiteral("disc.tmc"));
    frmMain &w = *rig.window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tamsorin - disc.tmc"));
    EXPECT_EQ(rig.Address(), kRoot);
    EXPECT_EQ(w.iNodeSelected(), 1);
    EXPECT_EQ(rig.ListNames(), (QStringList{"Music", "Photos", "a&b;c.txt", "b.txt", "bundle.zip", "my disc.nfo"}));
    EXPECT_EQ(w.Recent().Entry(0), path);
    EXPECT_TRUE(w.Menus().Item(QStringLiteral("mnuFileClose"))->isEnabled());
    EXPECT_FALSE(w.Menus().Item(QStringLiteral("mnuFileSave"))->isEnabled());
    EXPECT_TRUE(w.Menus().Item(QStringLiteral("mnuFileMove"))->isEnabled());
    EXPECT_TRUE(w.StatusPanelsShown());
    EXPECT_TRUE(w.StatusText(1).startsWith(QStringLiteral("6 objects (Size: ")));
    // The root shows its drive's picture, the folders the list's folder picture.
    const QModelIndex root = w.treeModel->IndexOfFolder(0);
    const QModelIndex music = w.treeModel->IndexOfFolder(1);
    const auto picture = [](const QModelIndex &index) {
        return index.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    };
    EXPECT_FALSE(picture(root).isNull());
    EXPECT_FALSE(picture(music).isNull());
    EXPECT_NE(picture(root), picture(music));
    EXPECT_EQ(picture(music), picture(w.treeModel->IndexOfFolder(3)));
}

TEST(MainWindow, NoCatalogDisablesTheCatalogCommandsAndKeepsNoHistory)
{
    MainRig rig;
    frmMain &w = *rig.window;
    rig.CommandLine(QString());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tamsorin"));
    for (const char *name : {"mnuFileClose", "mnuFileSave", "mnuFileSaveAs", "mnuFileMove", "mnuFileDelete",
                             "mnuViewTreeExpand", "mnuPopTreeExpand"})
        EXPECT_FALSE(w.Menus().Item(QLatin1String(name))->isEnabled()) << name;
    for (const char *name : {"mnuFileNew", "mnuFileOpen", "mnuFileImport", "mnuFileExit", "mnuViewRefresh"})
        EXPECT_TRUE(w.Menus().Item(QLatin1String(name))->isEnabled()) << name;
    for (const char *key : {"save", "back", "forward", "up"})
        EXPECT_FALSE(w.ToolbarButton(QLatin1String(key))->isEnabled()) << key;
    // An item whose window is not there yet is disabled, not dead; a hook
    // brings it to life.
    EXPECT_FALSE(w.Menus().Item(QStringLiteral("mnuSearchDialog"))->isEnabled());
    int searches = 0;
    w.hooks.searchWindow = [&] { ++searches; };
    w.HooksChanged();
    ASSERT_TRUE(w.Menus().Item(QStringLiteral("mnuSearchDialog"))->isEnabled());
    w.Menus().Item(QStringLiteral("mnuSearchDialog"))->trigger();
    w.ToolbarButtonClick(QStringLiteral("search"));
    EXPECT_EQ(searches, 2);
    EXPECT_FALSE(w.StatusPanelsShown());
    // The companions start from the program folder, without a shell.
    w.Menus().Item(QStringLiteral("mnuExtrasDupe"))->trigger();
    ASSERT_EQ(rig.desktop.starts.size(), 1);
    EXPECT_EQ(rig.desktop.starts[0].program, rig.paths.appFolder + QStringLiteral("dupe"));
    EXPECT_TRUE(rig.desktop.starts[0].arguments.isEmpty());
    rig.desktop.result = false;
    w.Menus().Item(QStringLiteral("mnuExtrasSplitter"))->trigger();
    ASSERT_EQ(rig.prompts.messages.size(), 1);
    EXPECT_TRUE(rig.prompts.messages[0].startsWith(QStringLiteral("Unable to open ") + rig.paths.appFolder
                                                   + QStringLiteral("splitter\r\n\r\n")));
}

// One navigation step and what it leaves behind.
struct NavStep {
    const char *action;    // "click F", "dbl ROW", "back", "forward", "up", "type TEXT"
    const char *address;   // the address bar afterwards
    int listedFolder;
    int backSize;
    int forwardSize;
};

void Act(MainRig &rig, const QString &action)
{
    frmMain &w = *rig.window;
    if (action.startsWith(QLatin1String("click "))) {
        const int folder = action.mid(6).toInt();
        w.TreeView1->setCurrentIndex(w.treeModel->IndexOfFolder(folder));
    } else if (action.startsWith(QLatin1String("dbl "))) {
        const int row = rig.ListNames().indexOf(action.mid(4));
        ASSERT_GE(row, 0) << action.toStdString();
        w.ListView1->SelectionModel()->setCurrentIndex(w.listModel->index(row, 0),
                                                                  QItemSelectionModel::ClearAndSelect);
        w.ListDoubleClick();
    } else if (action == QLatin1String("back")) {
        w.GoBack();
    } else if (action == QLatin1String("forward")) {
        w.GoForward();
    } else if (action == QLatin1String("up")) {
        w.GoUpOneLevel();
    } else if (action.startsWith(QLatin1String("type "))) {
        w.txtAddress->setText(action.mid(5));
        QTest::keyClick(w.txtAddress, Qt::Key_Return);
    }
}

// Takes each step and checks where the window stands after it.
template <std::size_t N>
void WalkSteps(MainRig &rig, const NavStep (&steps)[N])
{
    for (const NavStep &step : steps) {
        SCOPED_TRACE(step.action);
        Act(rig, QLatin1String(step.action));
        EXPECT_EQ(rig.Address(), QLatin1String(step.address));
        EXPECT_EQ(rig.window->ListedFolder(), step.listedFolder);
        EXPECT_EQ(rig.window->SelectedFolder(), step.listedFolder);
        EXPECT_EQ(rig.window->BackHistory().size(), step.backSize) << rig.window->BackHistory().join(u'|').toStdString();
        EXPECT_EQ(rig.window->ForwardHistory().size(), step.forwardSize);
        EXPECT_FALSE(AppBusy().IsBusy());
    }
}

TEST(MainWindow, NavigationByTreeListBackForwardAndUp)
{
    const NavStep steps[] = {
        {"click 1", "/media/test/DISC/Music", 1, 1, 0},
        {"dbl DISC", "/media/test/DISC/Music/DISC", 2, 2, 0},
        {"click 3", "/media/test/DISC/Photos", 3, 3, 0},
        {"back", "/media/test/DISC/Music/DISC", 2, 2, 1},
        {"back", "/media/test/DISC/Music", 1, 1, 2},
        {"forward", "/media/test/DISC/Music/DISC", 2, 2, 1},
        {"up", "/media/test/DISC/Music", 1, 3, 1},
        {"up", "/media/test/DISC/", 0, 4, 1},
        {"up", "/media/test/DISC/", 0, 5, 1}, // the root's click records the address once
        {"up", "/media/test/DISC/", 0, 5, 1},
        {"back", "/media/test/DISC/Music", 1, 3, 2},
    };
    MainRig rig;
    rig.Open();
    WalkSteps(rig, steps);
}

// Folder names that end with a blank or differ only in case: Back and
// Forward come back to the very folder they left, and a typed address
// loses its padding only where no folder has the padded name.
TEST(MainWindow, BackForwardAndTypedAddressesKeepBlanksAndCaseOfFolderNames)
{
    const NavStep steps[] = {
        {"click 1", "/media/test/DISC/trail ", 1, 1, 0},
        {"click 2", "/media/test/DISC/Same", 2, 2, 0},
        {"back", "/media/test/DISC/trail ", 1, 1, 1},
        {"forward", "/media/test/DISC/Same", 2, 2, 0},
        {"click 3", "/media/test/DISC/same", 3, 3, 0},
        {"back", "/media/test/DISC/Same", 2, 2, 1},
        {"type /media/test/DISC/trail ", "/media/test/DISC/trail ", 1, 2, 1},
        {"type   /media/test/DISC/same  ", "/media/test/DISC/same", 3, 2, 1},
    };
    CatalogRecord record = TestCatalog();
    record.folders.resize(1);
    for (const char *name : {"trail /", "Same/", "same/"})
        record.folders.push_back(Folder(kRoot + QLatin1String(name)));
    UpdateHeaderCounts(record);
    MainRig rig;
    rig.CommandLine(QStringLiteral("/o ") + rig.WriteCatalog(QStringLiteral("blanks.tmc"), record));
    ASSERT_EQ(rig.window->treeModel->Catalog()->FolderCount(), 4);
    WalkSteps(rig, steps);
}

// What the user reads of a name that looks like markup, whether Qt is left
// to guess the format or not.
QString ShownText(const QString &text, Qt::TextFormat format)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Folder and file names like "<b>bold dir" in the folder tree's tips and in
// the status bar are shown as they are, not read as markup.
TEST(MainWindow, NamesLookingLikeMarkupAreShownAsTheyAre)
{
    const QString names[] = {QStringLiteral("<b>bold dir"), QStringLiteral("<i>x &amp; y"),
                             QStringLiteral("<p>notes")};
    CatalogRecord record = TestCatalog();
    record.folders.resize(1);
    for (const QString &name : names)
        record.folders.push_back(Folder(kRoot + name + u'/'));
    UpdateHeaderCounts(record);
    MainRig rig;
    rig.CommandLine(QStringLiteral("/o ") + rig.WriteCatalog(QStringLiteral("markup.tmc"), record));
    frmMain &w = *rig.window;
    ASSERT_EQ(w.treeModel->Catalog()->FolderCount(), 4);
    auto *panel = w.StatusBar1->findChild<QLabel *>(QStringLiteral("StatusPanel1"));
    ASSERT_NE(panel, nullptr);
    for (int folder = 1; folder <= 3; ++folder) {
        const QString path = record.folders[size_t(folder)].path;
        SCOPED_TRACE(path.toStdString());
        const QString tip = w.treeModel->IndexOfFolder(folder).data(Qt::ToolTipRole).toString();
        EXPECT_EQ(ShownText(tip, Qt::AutoText), path);
        w.SetStatusText(1, QStringLiteral("Extracting ") + path);
        EXPECT_EQ(ShownText(panel->text(), panel->textFormat()), QStringLiteral("Extracting ") + path);
    }
}

TEST(MainWindow, MouseClicksInTheTreeRecordEachAddressOnceAndCollapseMovesTheSelection)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto click = [&](int folder) {
        const QModelIndex index = w.treeModel->IndexOfFolder(folder);
        w.TreeView1->scrollTo(index);
        QTest::mouseClick(w.TreeView1->viewport(), Qt::LeftButton, {}, w.TreeView1->visualRect(index).center());
    };
    click(1);
    EXPECT_EQ(w.ListedFolder(), 1);
    EXPECT_EQ(w.BackHistory(), QStringList{kRoot});
    click(1); // the listed node again: its address is recorded once
    click(1);
    EXPECT_EQ(w.BackHistory(), (QStringList{kRoot, QStringLiteral("/media/test/DISC/Music")}));
    w.TreeView1->expand(w.treeModel->IndexOfFolder(1));
    click(2);
    EXPECT_EQ(w.ListedFolder(), 2);
    EXPECT_EQ(w.BackHistory().size(), 2);
    // Collapsing Music while its subfolder is listed selects and lists it.
    w.TreeView1->collapse(w.treeModel->IndexOfFolder(1));
    EXPECT_EQ(w.SelectedFolder(), 1);
    EXPECT_EQ(w.ListedFolder(), 1);
    EXPECT_EQ(rig.Address(), QStringLiteral("/media/test/DISC/Music"));
}

TEST(MainWindow, TypedAddresses)
{
    struct Case {
        const char *typed;
        const char *address; // afterwards
        int listedFolder;
    } cases[] = {
        {"/media/test/DISC/Photos", "/media/test/DISC/Photos", 3},
        {"  /media/test/DISC/Music/DISC/  ", "/media/test/DISC/Music/DISC", 2}, // trimmed, trailing separator
        {"/media/test/disc/photos", "/media/test/disc/photos", 0},             // a POSIX catalog keeps case
        {"/media/test/DISC/Nowhere", "/media/test/DISC/Nowhere", 0},           // unknown: nothing happens
        {"", "/media/test/DISC/", 0},                                          // empty: the address comes back
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        MainRig rig;
        rig.Open();
        Act(rig, QStringLiteral("type ") + QLatin1String(c.typed));
        EXPECT_EQ(rig.Address(), QLatin1String(c.address));
        EXPECT_EQ(rig.window->ListedFolder(), c.listedFolder);
        EXPECT_TRUE(rig.window->BackHistory().isEmpty()); // typing records no history
    }
}

TEST(MainWindow, WindowsCatalogAddressesIgnoreCase)
{
    MainRig rig;
    CatalogRecord record = TestCatalog(QStringLiteral("D:\\"));
    for (FolderEntry &f : record.folders)
        f.path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    rig.CommandLine(QStringLiteral("/o ") + rig.WriteCatalog(QStringLiteral("win.tmc"), record));
    EXPECT_EQ(rig.Address(), QStringLiteral("D:\\"));
    Act(rig, QStringLiteral("type d:\\music"));
    EXPECT_EQ(rig.Address(), QStringLiteral("D:\\Music"));
    EXPECT_EQ(rig.window->ListedFolder(), 1);
}

TEST(MainWindow, TypingInTheAddressBarDuringAnArchiveViewKeepsItUntilAFolderIsListed)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    QList<int> opened;
    w.hooks.openArchiveEntry = [&](int row) { opened << row; };
    w.archiveModel->BeginArchiveView();
    w.archiveModel->AddArchiveEntry(QStringLiteral("inside/evil.sh"), 10, 45000);
    w.archiveModel->EndArchiveView(QStringLiteral("/media/test/DISC/bundle.zip"));
    w.ListView1->ShowArchive(true);
    w.SetArchiveViewKind(1);
    w.ListView1->SelectionModel()->setCurrentIndex(w.archiveModel->index(0, 0), QItemSelectionModel::ClearAndSelect);
    // Keys typed into the bar change nothing about what the list shows.
    w.txtAddress->setFocus();
    QTest::keyClicks(w.txtAddress, QStringLiteral("xyz"));
    EXPECT_EQ(w.ArchiveViewKind(), 1);
    w.ListDoubleClick();
    EXPECT_EQ(opened, QList<int>{0});
    EXPECT_TRUE(rig.desktop.calls.isEmpty()); // no catalogued file was opened
    // An address that lists a folder ends the archive view.
    Act(rig, QStringLiteral("type /media/test/DISC/Photos"));
    EXPECT_EQ(w.ArchiveViewKind(), 0);
    EXPECT_FALSE(w.ListView1->ShowsArchive());
    EXPECT_EQ(w.ListedFolder(), 3);
    EXPECT_EQ(rig.ListNames(), (QStringList{"a.jpg", "z.jpg"}));
}

TEST(MainWindow, ClosingDuringAnArchiveViewKeepsTheFolderColumnWidths)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    QHeaderView *header = w.ListView1->detailView->header();
    header->resizeSection(0, 333);
    const MainSnapshot before = w.LayoutSnapshot();
    // The archive's own columns are fitted to its entries: a short name
    // makes the first one narrow.
    w.archiveModel->BeginArchiveView();
    w.archiveModel->AddArchiveEntry(QStringLiteral("a"), 10, 45000);
    w.archiveModel->EndArchiveView(QStringLiteral("/media/test/DISC/bundle.zip"));
    w.ListView1->ShowArchive(true);
    w.SetArchiveViewKind(1);
    ASSERT_NE(header->sectionSize(0), 333);
    EXPECT_EQ(w.LayoutSnapshot().shownColumns, before.shownColumns)
        << "what is saved on exit is the folder's widths, not the archive's";
}

// A column taken back in with the chooser comes at the width the next start
// gives it: a size of several gigabytes or a date reads whole at once, not
// only after a restart.
TEST(MainWindow, ColumnChooserSizesColumnsAsTheStartDoes)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    const QString ini = rig.paths.settingsPath;
    // Size and the picture date were hidden; their stored widths are narrow.
    ASSERT_TRUE(WriteSettingsKey(ini, QStringLiteral("Main_ListView"), QStringLiteral("Column"),
                                 QStringLiteral("1;0;1;1;1;0;1;1;1;1;1")));
    ASSERT_TRUE(WriteSettingsKey(ini, QStringLiteral("Main_ListView"), QStringLiteral("Width"),
                                 QStringLiteral("2200;300;2000;1750;3000;300;1500;1000;2000;2000;2000")));
    w.ApplyLayout(RestoreMainLayout(ini, 0, 0));

    frmDetails columns(w, nullptr, kMainColumns, &w);
    columns.SetCheck(1, true);
    columns.SetCheck(5, true);
    columns.cmdOK_Click();
    QHeaderView *header = w.ListView1->detailView->header();
    std::map<QString, int> chosen;
    for (int i = 0; i < w.listModel->columnCount(); ++i)
        chosen[w.listModel->Columns()[i].key] = header->sectionSize(i);
    ASSERT_EQ(chosen.size(), 11u);

    w.ApplyLayout(RestoreMainLayout(ini, 0, 0));
    for (int i = 0; i < w.listModel->columnCount(); ++i) {
        const QString key = w.listModel->Columns()[i].key;
        EXPECT_EQ(chosen[key], header->sectionSize(i)) << key.toStdString();
    }
    const QFontMetrics metrics(w.ListView1->detailView->font());
    EXPECT_GT(chosen[QStringLiteral("size")], metrics.horizontalAdvance(FormatSizeKB(u"10000000000", QLocale())));
}

// The column chooser used while an archive's entries are listed: the folder
// comes back with the columns chosen, each at the width the user gave it,
// and that is what the next exit saves.
TEST(MainWindow, ColumnChooserDuringAnArchiveViewKeepsTheFolderColumnWidths)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    QHeaderView *header = w.ListView1->detailView->header();
    std::map<QString, int> widths;
    for (int i = 0; i < w.listModel->columnCount(); ++i) {
        header->resizeSection(i, std::max(header->sectionSize(i), 200) + 7 * i);
        widths[w.listModel->Columns()[i].key] = header->sectionSize(i);
    }
    w.archiveModel->BeginArchiveView();
    w.archiveModel->AddArchiveEntry(QStringLiteral("a"), 10, 45000);
    w.archiveModel->EndArchiveView(QStringLiteral("/media/test/DISC/bundle.zip"));
    w.ListView1->ShowArchive(true);
    w.SetArchiveViewKind(1);

    frmDetails columns(w, nullptr, kMainColumns, &w);
    columns.SetCheck(2, false); // Type
    columns.cmdOK_Click();

    EXPECT_FALSE(w.ListView1->ShowsArchive());
    ASSERT_EQ(w.listModel->columnCount(), 10);
    for (int i = 0; i < w.listModel->columnCount(); ++i) {
        const QString key = w.listModel->Columns()[i].key;
        EXPECT_EQ(header->sectionSize(i), widths[key]) << key.toStdString();
    }
    for (const auto &[key, twips] : w.LayoutSnapshot().shownColumns)
        EXPECT_EQ(twips, widths[key] * 15.0) << key.toStdString();
}

TEST(MainWindow, DoubleClickOpensFilesArchivesAndNfoWithOneArgument)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    QList<int> archives;
    w.hooks.showArchiveListing = [&](int folder, int file) { archives << folder << file; };
    rig.prompts.fallbackAnswer = Answer::No;
    Act(rig, QStringLiteral("dbl bundle.zip"));
    EXPECT_EQ(archives, (QList<int>{0, 3}));
    // The disc is not mounted: the .nfo viewer is not started on a wrong path.
    Act(rig, QStringLiteral("dbl my disc.nfo"));
    EXPECT_TRUE(rig.desktop.starts.isEmpty());
    EXPECT_TRUE(rig.prompts.messages.contains(QLatin1String(kSourceNotFoundMessage)));
}

TEST(MainWindow, NfoViewerGetsTheFileAsOneArgumentWhereItIs)
{
    MainRig rig;
    // A catalog of a real folder: the file exists at its catalogued path.
    const QString root = rig.dir.filePath(QStringLiteral("disc")) + QLatin1Char('/');
    QDir().mkpath(root);
    for (const char *name : {"my disc.nfo", "b.txt"}) {
        QFile file(root + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    rig.CommandLine(QStringLiteral("/o ") + rig.WriteCatalog(QStringLiteral("real.tmc"), TestCatalog(root)));
    Act(rig, QStringLiteral("dbl my disc.nfo"));
    ASSERT_EQ(rig.desktop.starts.size(), 1);
    EXPECT_EQ(rig.desktop.starts[0].program, rig.paths.appFolder + QStringLiteral("brivant"));
    EXPECT_EQ(rig.desktop.starts[0].arguments, QStringList{root + QStringLiteral("my disc.nfo")});
    rig.desktop.calls.clear();
    Act(rig, QStringLiteral("dbl b.txt"));
    EXPECT_EQ(rig.desktop.calls, QStringList{QStringLiteral("Open ") + root + QStringLiteral("b.txt")});
}

TEST(MainWindow, FilesOpenOnTheirDiscWhereverItIsMounted)
{
    MainRig rig;
    rig.Open();
    // The disc is mounted elsewhere now, with its label and serial.
    const QString mount = rig.dir.filePath(QStringLiteral("mnt")) + QLatin1Char('/');
    QDir().mkpath(mount);
    for (const char *name : {"my disc.nfo", "b.txt"}) {
        QFile file(mount + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    rig.volumes = {TestDiscMountedAt(mount)};
    Act(rig, QStringLiteral("dbl my disc.nfo"));
    ASSERT_EQ(rig.desktop.starts.size(), 1);
    EXPECT_EQ(rig.desktop.starts[0].arguments, QStringList{mount + QStringLiteral("my disc.nfo")});
    rig.desktop.calls.clear();
    Act(rig, QStringLiteral("dbl b.txt"));
    EXPECT_EQ(rig.desktop.calls, QStringList{QStringLiteral("Open ") + mount + QStringLiteral("b.txt")});
    rig.window->DiscTimerTick();
    EXPECT_EQ(rig.window->findChild<QLabel *>(QStringLiteral("StatusPanel6"))->property("diskStatus").toInt(),
              kDiskOnLine);
}

TEST(MainWindow, ClickStatusShowsTypeAndSize)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    auto clickRow = [&](const QString &name) {
        const int row = rig.ListNames().indexOf(name);
        w.ListView1->SelectionModel()->setCurrentIndex(w.listModel->index(row, 0),
                                                                  QItemSelectionModel::ClearAndSelect);
        w.ListClickStatus();
        return w.StatusText(1);
    };
    EXPECT_EQ(clickRow(QStringLiteral("Music")), QStringLiteral("Type: File Folder"));
    EXPECT_EQ(clickRow(QStringLiteral("b.txt")),
              QStringLiteral("Type: ") + FileTypeText(QStringLiteral("b.txt")) + QStringLiteral(" (Size: ")
                  + FormatSize(1536, QLocale()) + QLatin1Char(')'));
}

// A click beside the rows clears the selection, and the status bar says
// again what it says of the whole list, in each view of the list.
TEST(MainWindow, AClickBesideTheRowsBringsBackTheListsStatus)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString idle = QStringLiteral("%1 objects (Size: ").arg(w.listModel->rowCount());
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(w.ListView1->detailView),
                                    static_cast<QAbstractItemView *>(w.ListView1->iconView)}) {
        SCOPED_TRACE(view->objectName().toStdString());
        w.ListView1->SetViewMode(view == w.ListView1->iconView ? ListViewMode::Icons : ListViewMode::Details);
        ASSERT_TRUE(view->isVisible());
        const int row = rig.ListNames().indexOf(QStringLiteral("Music"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(w.listModel->index(row, 0)).center());
        ASSERT_EQ(w.StatusText(1), QStringLiteral("Type: File Folder"));
        const QPoint beside(view->viewport()->width() - 4, view->viewport()->height() - 4);
        ASSERT_FALSE(view->indexAt(beside).isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, beside);
        QApplication::processEvents();
        EXPECT_TRUE(w.ListView1->SelectionModel()->selectedRows().isEmpty());
        EXPECT_TRUE(w.StatusText(1).startsWith(idle)) << w.StatusText(1).toStdString();
    }
}

TEST(MainWindow, ViewModesKeepTheSelectionAndThumbnailsRelist)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    QItemSelectionModel *selection = w.ListView1->SelectionModel();
    EXPECT_EQ(selection, w.ListView1->detailView->selectionModel());
    selection->select(QItemSelection(w.listModel->index(2, 0), w.listModel->index(3, 0)),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const std::pair<ListViewMode, const char *> modes[] = {
        {ListViewMode::Icons, "mnuViewLvIcons"},       {ListViewMode::Thumbnails, "mnuViewLvThumbnails"},
        {ListViewMode::SmallIcons, "mnuViewLvSmallIcons"}, {ListViewMode::List, "mnuViewLvList"},
        {ListViewMode::Details, "mnuViewLvDetail"}};
    for (const auto &[mode, item] : modes) {
        SCOPED_TRACE(item);
        w.Menus().Item(QLatin1String(item))->trigger();
        EXPECT_EQ(w.ListView1->ViewMode(), mode);
        EXPECT_EQ(w.CheckedViewMode(), mode);
        int checked = 0;
        for (const auto &[m, name] : modes)
            checked += w.Menus().Item(QLatin1String(name))->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, 1);
        QList<int> rows;
        for (const QModelIndex &index : selection->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (QList<int>{2, 3}));
        EXPECT_EQ(w.bThumbnail, mode == ListViewMode::Thumbnails);
    }
}

TEST(MainWindow, AWholeSelectedFolderStaysSelectedAsOneRangeInEveryMode)
{
    // A folder of thousands of files, all selected: every mode change keeps
    // them selected as one range of rows (a range per row made each
    // repaint and each read of the selection crawl).
    CatalogRecord record = TestCatalog();
    for (int i = 0; i < 3000; ++i)
        record.folders[3].files.push_back(File(QStringLiteral("p%1.jpg").arg(i), QStringLiteral("1")));
    UpdateHeaderCounts(record);
    MainRig rig;
    rig.CommandLine(QStringLiteral("/o ") + rig.WriteCatalog(QStringLiteral("many.tmc"), record));
    frmMain &w = *rig.window;
    w.TreeView1->setCurrentIndex(w.treeModel->IndexOfFolder(3));
    ASSERT_EQ(w.listModel->rowCount(), 3002);
    w.SelectAllInActiveList();
    QItemSelectionModel *selection = w.ListView1->SelectionModel();
    for (const ListViewMode mode : {ListViewMode::List, ListViewMode::Icons, ListViewMode::SmallIcons,
                                    ListViewMode::Thumbnails, ListViewMode::Details}) {
        SCOPED_TRACE(static_cast<int>(mode));
        w.SetListViewMode(mode);
        EXPECT_EQ(selection->selection().size(), 1);
        EXPECT_EQ(selection->selectedRows().size(), 3002);
    }
    // The click status reads the selection too: the row under the caret.
    const int row = static_cast<int>(rig.ListNames().indexOf(QStringLiteral("z.jpg")));
    ASSERT_GE(row, 0);
    w.ListView1->SelectionModel()->setCurrentIndex(w.listModel->index(row, 0), QItemSelectionModel::NoUpdate);
    w.ListClickStatus();
    EXPECT_EQ(w.StatusText(1), QStringLiteral("Type: ") + FileTypeText(QStringLiteral("z.jpg"))
                                   + QStringLiteral(" (Size: ") + FormatSize(2000, QLocale()) + QLatin1Char(')'));
}

TEST(MainWindow, ModeChangesKeepTheSelectedEntryAndDetailsShowTheSortOrder)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    w.SortListview(w.listModel->ColumnOfKey(QStringLiteral("name")), true); // descending
    const QStringList descending{"my disc.nfo", "bundle.zip", "b.txt", "a&b;c.txt", "Photos", "Music"};
    ASSERT_EQ(rig.ListNames(), descending);
    auto selectedNames = [&] {
        QStringList names;
        for (const QModelIndex &index : w.ListView1->SelectionModel()->selectedRows())
            names << w.listModel->CellText(index.row(), 0);
        names.sort();
        return names;
    };
    auto select = [&](const QString &name) {
        const int row = static_cast<int>(rig.ListNames().indexOf(name));
        ASSERT_GE(row, 0);
        w.ListView1->SelectionModel()->setCurrentIndex(
            w.listModel->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    select(QStringLiteral("b.txt"));
    // Thumbnails lists the folder again, in the catalog's order: the same
    // file stays selected, not the row that had its place.
    w.SetListViewMode(ListViewMode::Thumbnails);
    EXPECT_NE(rig.ListNames(), descending);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("b.txt")});
    select(QStringLiteral("Photos"));
    w.SetListViewMode(ListViewMode::Icons);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Photos")});
    // Back in Details the rows are in the order the header shows.
    w.SetListViewMode(ListViewMode::Details);
    EXPECT_EQ(rig.ListNames(), descending);
    EXPECT_EQ(w.ListView1->detailView->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("Photos")});
    EXPECT_EQ(w.listModel->CellText(w.ListView1->SelectionModel()->currentIndex().row(), 0), QStringLiteral("Photos"));
}

TEST(MainWindow, EveryMenuCommandTheHelpPagesAndTheReadmeNameIsInItsMenu)
{
    MainRig rig;
    MainMenus &menus = rig.window->Menus();
    QHash<QString, QStringList> captions; // menu title -> its items' captions
    for (QMenu *menu : menus.BarMenus())
        for (QAction *item : menu->actions())
            if (!item->isSeparator())
                captions[MainMenus::CleanCaption(menu->title())] << MainMenus::CleanCaption(item->text());
    // "Menu > Item": the words after the arrow begin with an item of that menu.
    int named = 0;
    const auto check = [&](const QString &fileName, const QString &text, const QRegularExpression &path) {
        for (auto match = path.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            ++named;
            const QString rest = text.mid(m.capturedEnd());
            bool found = false;
            for (const QString &caption : captions.value(m.captured(1)))
                found = found || (!caption.isEmpty() && rest.startsWith(caption));
            EXPECT_TRUE(found) << fileName.toStdString() << ": " << m.captured(1).toStdString() << " > "
                               << rest.left(30).toStdString();
        }
    };
    const auto read = [](const QString &fileName) {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
        return QString::fromUtf8(file.readAll()).simplified();
    };
    QDirIterator pages(QStringLiteral(TAMSO_SOURCE_DIR "/resources/help"), {QStringLiteral("*.htm")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (pages.hasNext()) {
        const QString page = pages.next();
        check(page, read(page), QRegularExpression(QStringLiteral("(\\w+) &gt; ")));
    }
    const int inPages = named;
    EXPECT_GT(inPages, 0);
    // The README writes the arrow plainly; a capital on both sides tells a
    // menu path from a shell redirection.
    check(QStringLiteral("README.md"), read(QStringLiteral(TAMSO_SOURCE_DIR "/README.md")),
          QRegularExpression(QStringLiteral("\\b([A-Z]\\w+) > (?=[A-Z])")));
    EXPECT_GT(named, inPages) << "the README names menu paths";
}

TEST(MainWindow, DeepAndLongFolderNamesInTheTreeAreNotCut)
{
    MainRig rig;
    CatalogRecord record = TestCatalog();
    const QString root = record.folders[0].path;
    const QString longName = QStringLiteral("A folder name far wider than the folder pane is at its default width");
    FolderEntry deep = Folder(root + QStringLiteral("Music/DISC/") + longName + QStringLiteral("/"));
    const FolderEntry photos = record.folders[3];
    record.folders.resize(3);
    record.folders.push_back(deep);
    record.folders.push_back(photos);
    UpdateHeaderCounts(record);
    rig.CommandLine(QStringLiteral("/o ") + rig.WriteCatalog(QStringLiteral("deep.tmc"), record));
    frmMain &w = *rig.window;
    w.show();
    w.resize(800, 600);
    w.ExpandOrCollapseTree(true);
    QApplication::processEvents();
    QTreeView *tree = w.TreeView1;
    const QModelIndex index = w.treeModel->IndexOfFolder(3);
    ASSERT_EQ(index.data().toString(), longName);
    // The column is as wide as its widest name: the pane scrolls instead of
    // cutting names short.
    EXPECT_GT(tree->header()->sectionSize(0), tree->viewport()->width());
    EXPECT_GE(tree->visualRect(index).width(),
              tree->fontMetrics().horizontalAdvance(longName) + tree->iconSize().width());
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);

    // Collapsed, the column fits the pane again; folders opened one by one,
    // as clicks open them, widen it once the tree settles.
    w.ExpandOrCollapseTree(false);
    EXPECT_EQ(tree->header()->sectionSize(0), tree->viewport()->width());
    for (int folder : {1, 2})
        tree->expand(w.treeModel->IndexOfFolder(folder));
    QDeadlineTimer deadline(10000);
    while (tree->header()->sectionSize(0) <= tree->viewport()->width() && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_GE(tree->visualRect(index).width(),
              tree->fontMetrics().horizontalAdvance(longName) + tree->iconSize().width());
}

TEST(MainWindow, AFolderNestedDeepShowsItsNameInTheTreeWhenReached)
{
    // Sixty levels indent the deepest folder far past the pane's right
    // edge: reaching it by its address, back to it or with the keys
    // scrolls the tree sideways until its picture and name show.
    CatalogRecord record = TestCatalog();
    QString path = record.folders[0].path;
    for (int level = 0; level < 60; ++level) {
        path += QStringLiteral("level%1/").arg(level, 2, 10, QLatin1Char('0'));
        record.folders.push_back(Folder(path));
    }
    UpdateHeaderCounts(record);
    MainRig rig;
    rig.CommandLine(QStringLiteral("/o ") + rig.WriteCatalog(QStringLiteral("nested.tmc"), record));
    frmMain &w = *rig.window;
    w.show();
    QTreeView *tree = w.TreeView1;
    auto nameShows = [&](int folder) {
        const QModelIndex index = w.treeModel->IndexOfFolder(folder);
        const QRect rect = tree->visualRect(index);
        const int nameEnd = rect.left() + tree->iconSize().width()
                            + tree->fontMetrics().horizontalAdvance(index.data().toString());
        return rect.left() >= 0 && nameEnd <= tree->viewport()->width() && rect.top() >= 0
               && rect.bottom() <= tree->viewport()->height();
    };
    auto waitUntilShown = [&](int folder) {
        QDeadlineTimer deadline(10000);
        while (!nameShows(folder) && !deadline.hasExpired())
            QTest::qWait(20);
        return nameShows(folder);
    };
    const int deepest = w.treeModel->FolderCount() - 1;
    Act(rig, QStringLiteral("type ") + path);
    ASSERT_EQ(w.ListedFolder(), deepest);
    EXPECT_TRUE(waitUntilShown(deepest));
    Act(rig, QStringLiteral("click 1"));
    EXPECT_TRUE(waitUntilShown(1));
    Act(rig, QStringLiteral("back"));
    ASSERT_EQ(w.ListedFolder(), deepest);
    EXPECT_TRUE(waitUntilShown(deepest));
    // Walking the tree with the keys.
    Act(rig, QStringLiteral("click 1"));
    ASSERT_TRUE(waitUntilShown(1));
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_End);
    ASSERT_EQ(w.ListedFolder(), deepest);
    EXPECT_TRUE(waitUntilShown(deepest));
}

TEST(MainWindow, NamesInTheIconAndListViewsAreNotCutForAShorterLastName)
{
    MainRig rig;
    CatalogRecord record = TestCatalog();
    const QString longName = QStringLiteral("Holiday photos, first week.jpeg");
    record.folders[0].files = {File(longName, QStringLiteral("1")), File(QStringLiteral("z.txt"), QStringLiteral("1"))};
    UpdateHeaderCounts(record);
    rig.CommandLine(QStringLiteral("/o ") + rig.WriteCatalog(QStringLiteral("names.tmc"), record));
    frmMain &w = *rig.window;
    w.show();
    int longRow = -1, shortRow = -1;
    for (int row = 0; row < w.listModel->rowCount(); ++row) {
        if (w.listModel->CellText(row, 0) == longName)
            longRow = row;
        if (w.listModel->CellText(row, 0) == QLatin1String("z.txt"))
            shortRow = row;
    }
    ASSERT_GE(longRow, 0);
    ASSERT_EQ(shortRow, w.listModel->rowCount() - 1);
    QListView *view = w.ListView1->iconView;
    const int textWidth = view->fontMetrics().horizontalAdvance(longName);
    for (const char *item : {"mnuViewLvIcons", "mnuViewLvSmallIcons", "mnuViewLvList", "mnuViewLvThumbnails"}) {
        SCOPED_TRACE(item);
        w.Menus().Item(QLatin1String(item))->trigger();
        QApplication::processEvents();
        const QRect longRect = view->visualRect(w.listModel->index(longRow, 0));
        const QRect shortRect = view->visualRect(w.listModel->index(shortRow, 0));
        EXPECT_EQ(longRect.size(), shortRect.size());
        if (view->gridSize().isValid()) {
            // Each item has its whole cell; an icon's name takes two lines.
            EXPECT_GE(longRect.width(), view->gridSize().width() - 4);
            if (view->viewMode() == QListView::IconMode) {
                EXPECT_GE(longRect.height(), view->iconSize().height() + 2 * view->fontMetrics().lineSpacing());
            }
        } else {
            // The list's column is as wide as the widest name, its icon
            // and their margins.
            EXPECT_GE(longRect.width(), textWidth + 16 + 12);
        }
    }
}

TEST(MainWindow, ThumbnailsWithoutCatalogRelistOnTheNextModeAfterOpening)
{
    MainRig rig;
    frmMain &w = *rig.window;
    w.SetListViewMode(ListViewMode::Thumbnails);
    w.SetListViewMode(ListViewMode::Details);
    EXPECT_TRUE(w.bThumbnail); // nothing listed yet: the flag stays
    rig.Open();
    w.SetListViewMode(ListViewMode::List);
    EXPECT_FALSE(w.bThumbnail);
}

TEST(MainWindow, SortingPutsFoldersFirstAscendingLastDescendingAndKeepsTheKey)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    const int name = w.listModel->ColumnOfKey(QStringLiteral("name"));
    const int size = w.listModel->ColumnOfKey(QStringLiteral("size"));
    ASSERT_GE(size, 0);
    // The header shows the sort the rows are in from the first listing on.
    QHeaderView *header = w.ListView1->detailView->header();
    EXPECT_EQ(header->sortIndicatorSection(), name);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    w.SortListview(name, true); // the sort column already: flips to descending
    EXPECT_EQ(w.SortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(rig.ListNames(), (QStringList{"my disc.nfo", "bundle.zip", "b.txt", "a&b;c.txt", "Photos", "Music"}));
    w.SortListview(name, true);
    EXPECT_EQ(rig.ListNames(), (QStringList{"Music", "Photos", "a&b;c.txt", "b.txt", "bundle.zip", "my disc.nfo"}));
    w.SortListview(size, true); // another column: ascending, folders mixed in by value
    EXPECT_EQ(w.SortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(w.SortKey(), QStringLiteral("size"));
    EXPECT_EQ(rig.ListNames().mid(2), (QStringList{"a&b;c.txt", "my disc.nfo", "bundle.zip", "b.txt"}));
    // The sort is kept by key: a new listing sorts by size again, whatever
    // position the column has.
    Act(rig, QStringLiteral("click 3"));
    EXPECT_EQ(rig.ListNames(), (QStringList{"a.jpg", "z.jpg"}));
    // A column chooser that drops a column moves the others: the sort is
    // still known by its key.
    w.SortListview(w.listModel->ColumnOfKey(QStringLiteral("date")), true);
    EXPECT_EQ(w.SortOrder(), Qt::AscendingOrder);
    QVector<ListColumn> fewer;
    for (const ListColumn &column : w.listModel->Columns())
        if (column.key != QLatin1String("size"))
            fewer.append(column);
    w.listModel->SetColumns(fewer);
    w.SortListview(w.listModel->ColumnOfKey(QStringLiteral("date")), true);
    EXPECT_EQ(w.SortOrder(), Qt::DescendingOrder);
    w.SortListview(w.listModel->ColumnOfKey(QStringLiteral("type")), true);
    EXPECT_EQ(w.SortOrder(), Qt::AscendingOrder);
    // Header clicks sort too.
    QTest::mouseClick(w.ListView1->detailView->header()->viewport(), Qt::LeftButton, {},
                      QPoint(w.ListView1->detailView->header()->sectionViewportPosition(name) + 5, 5));
    EXPECT_EQ(w.SortKey(), QStringLiteral("name"));
    EXPECT_FALSE(AppBusy().IsBusy());
}

TEST(MainWindow, KeyTable)
{
    MainRig rig;
    frmMain &w = *rig.window;
    int inOpened = 0, inDefault = 0, comments = 0, favorites = 0;
    w.hooks.findInOpenedCatalog = [&] { ++inOpened; };
    w.hooks.findInDefaultList = [&] { ++inDefault; };
    w.hooks.addComment = [&] { ++comments; };
    w.hooks.findFavorites = [&] { ++favorites; };
    w.HooksChanged();
    // Ctrl+F and Ctrl+Shift+F are two commands.
    EXPECT_TRUE(w.HandleKey(Qt::Key_F, Qt::ControlModifier));
    EXPECT_TRUE(w.HandleKey(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(inOpened, 1);
    EXPECT_EQ(inDefault, 1);
    // F2 does what its item does, with its checks: nothing without a catalog.
    w.HandleKey(Qt::Key_F2, {});
    EXPECT_EQ(comments, 0);
    w.HandleKey(Qt::Key_F3, {});
    EXPECT_EQ(favorites, 1);
    // Ctrl+W with Close disabled does nothing; Ctrl+O asks for a file.
    w.HandleKey(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(rig.prompts.log.isEmpty());
    w.HandleKey(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(rig.dialogs.asked.size(), 1);
    rig.Open();
    w.HandleKey(Qt::Key_F2, {});
    EXPECT_EQ(comments, 1);
    // Ctrl+Tab switches tabs.
    w.HandleKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.CurrentTab(), 1);
    EXPECT_TRUE(w.StatusText(1).endsWith(QStringLiteral(" catalogs in Favorites")));
    w.HandleKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.CurrentTab(), 0);
    // Keys reach the table from any control of the window.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(w.txtAddress, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(inOpened, 2);
    // Ctrl+A selects the whole list.
    QTest::keyClick(w.TreeView1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.ListView1->SelectionModel()->selectedRows().size(), w.listModel->rowCount());
}

TEST(MainWindow, WhileBusyKeysAreSwallowedAndEscDuringExpandAllAsksThenStops)
{
    MainRig rig;
    // A catalog of 3000 nested folders in 30 chains.
    CatalogRecord record;
    record.header.driveType = 3;
    record.folders.push_back(Folder(kRoot));
    for (int chain = 0; chain < 30; ++chain) {
        QString path = kRoot + QStringLiteral("c%1/").arg(chain);
        for (int depth = 0; depth < 100; ++depth) {
            record.folders.push_back(Folder(path));
            path += QStringLiteral("d%1/").arg(depth);
        }
    }
    UpdateHeaderCounts(record);
    rig.CommandLine(QStringLiteral("/o ") + rig.WriteCatalog(QStringLiteral("deep.tmc"), record));
    frmMain &w = *rig.window;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    int saves = 0;
    w.hooks.printDialog = [&] { ++saves; };
    w.HooksChanged();

    // Esc arrives while the walk runs: the stop question, Yes stops it.
    rig.prompts.answers = {Answer::Yes};
    QCoreApplication::postEvent(w.windowHandle(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::postEvent(w.windowHandle(), new QKeyEvent(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier));
    w.ExpandOrCollapseTree(true);
    EXPECT_EQ(rig.prompts.log, QStringList{QStringLiteral("yesno question: ") + QLatin1String(kStopQuestion)});
    EXPECT_EQ(saves, 0); // Ctrl+P was swallowed
    int expanded = 0;
    for (int folder = 0; folder < w.treeModel->FolderCount(); ++folder)
        expanded += w.TreeView1->isExpanded(w.treeModel->IndexOfFolder(folder)) ? 1 : 0;
    EXPECT_LT(expanded, 3000);
    EXPECT_FALSE(AppBusy().IsBusy());

    // Without Esc the whole tree opens; collapse keeps the root open.
    rig.prompts.log.clear();
    w.ExpandOrCollapseTree(true);
    EXPECT_TRUE(w.TreeView1->isExpanded(w.treeModel->IndexOfFolder(2999)));
    w.ExpandOrCollapseTree(false);
    EXPECT_TRUE(w.TreeView1->isExpanded(w.treeModel->IndexOfFolder(0)));
    EXPECT_FALSE(w.TreeView1->isExpanded(w.treeModel->IndexOfFolder(1)));
    EXPECT_EQ(w.ListedFolder(), 0);
}

TEST(MainWindow, CloseIsRefusedWhileBusyOrSearchingAndAfterCancel)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    w.show();
    AppBusy().SetBusy(true);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    AppBusy().SetBusy(false);

    SearchIdle() = false;
    int searchShown = 0;
    w.hooks.searchWindow = [&] { ++searchShown; };
    EXPECT_FALSE(w.close());
    SearchIdle() = true;
    EXPECT_EQ(searchShown, 1);
    EXPECT_TRUE(rig.prompts.messages.contains(
        QStringLiteral("Unable to perform requested operation.\r\n\r\nAnother Tamsorin operation is running.")));

    w.CatalogChanged(true);
    rig.prompts.answers = {Answer::Cancel};
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Catalog().catalogModified);
}

TEST(MainWindow, ExitWritesFavoritesSettingsAndLayoutAndLeavesNoTemporaryFiles)
{
    MainRig rig;
    // A catalog with a thumbnail: opening it unpacks the thumbnails to a
    // temporary file.
    const QString thumbs = rig.dir.filePath(QStringLiteral("thumbs.dat"));
    {
        QFile file(thumbs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("JPG\0", 4));
    }
    CatalogRecord record = TestCatalog();
    record.folders[0].files[0].thumbnailPosition = 1;
    record.folders[0].files[0].thumbnailLength = 3;
    const QString path = rig.dir.filePath(QStringLiteral("disc.tmc"));
    ASSERT_TRUE(WriteCatalogFile(path, record, thumbs, false));
    rig.CommandLine(QStringLiteral("/o ") + path);
    frmMain &w = *rig.window;
    const QString unpacked = w.Catalog().thumbnailDataPath;
    ASSERT_FALSE(unpacked.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(unpacked));
    w.show();
    w.SetListViewMode(ListViewMode::List);
    w.Menus().Item(QStringLiteral("mnuViewTBAdvance"))->trigger(); // unchecks
    w.splitter->setSizes({300, 500});
    AddCatalogToFolder(w.Favorites(), 0, path);
    ASSERT_TRUE(w.close());

    const QString cfg = rig.dir.filePath(QStringLiteral("cfg/"));
    FavoritesList favorites;
    ASSERT_TRUE(ReadFavoritesFile(cfg + QStringLiteral("tamso.tmf"), favorites));
    EXPECT_TRUE(IsCatalogInFavorites(favorites, path));
    AppSettings settings;
    QString last;
    LoadSettings(cfg + QStringLiteral("tamso.ini"), QStringLiteral("1.0"), rig.dir.path(), settings, last);
    EXPECT_EQ(last, path);
    const MainLayout layout = RestoreMainLayout(cfg + QStringLiteral("tamso.ini"), 19200, 15360);
    EXPECT_EQ(layout.view, 2);
    EXPECT_TRUE(layout.standardButtons);
    EXPECT_FALSE(layout.advanceButtons);
    ASSERT_TRUE(layout.treeWidth.has_value());
    EXPECT_EQ(*layout.treeWidth, 300 * 15);
    QStringList left;
    for (QDirIterator it(cfg, QDir::Files); it.hasNext();)
        left << it.next().section(QLatin1Char('/'), -1);
    left.sort();
    EXPECT_EQ(left, (QStringList{"tamso.ini", "tamso.tmf"}));
    EXPECT_FALSE(QFileInfo::exists(unpacked));
}

TEST(MainWindow, ListPopupByRow)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    const char *items[] = {"mnuPopListExpand", "mnuPopListOpen", "mnuPopListOpenWith", "mnuPopListSplitFile",
                           "mnuPopListExtractTo", "mnuPopListCopyTo", "mnuPopListProperties"};
    struct Case {
        const char *row;
        std::vector<bool> visible; // in the order of items
    } cases[] = {
        {"Music", {false, true, false, false, false, true, true}},
        {"b.txt", {false, true, true, true, false, true, true}},
        {"bundle.zip", {true, true, true, true, true, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        w.ShapeListPopup(rig.ListNames().indexOf(QLatin1String(c.row)));
        for (std::size_t i = 0; i < std::size(items); ++i)
            EXPECT_EQ(w.Menus().Item(QLatin1String(items[i]))->isVisible(), c.visible[i]) << items[i];
    }
}

TEST(MainWindow, RefreshKeepsTheRowAndTheTimerKeepsPanelOne)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    w.ListView1->SelectionModel()->setCurrentIndex(w.listModel->index(3, 0),
                                                              QItemSelectionModel::ClearAndSelect);
    w.mnuViewRefresh_Click();
    const QModelIndexList rows = w.ListView1->SelectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front().row(), 3);
    w.ListClickStatus();
    const QString typeText = w.StatusText(1);
    ASSERT_TRUE(typeText.startsWith(QStringLiteral("Type: ")));
    w.DiscTimerTick();
    EXPECT_EQ(w.StatusText(1), typeText);
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("StatusPanel6"))->property("diskStatus").toInt(), kDiskOffLine);
}

TEST(MainWindow, NothingIsCutAtTheDefaultSize)
{
    test::AtLargerFontSizes([&](const char *size) {
        SCOPED_TRACE(size);
        MainRig rig;
        rig.Open();
        frmMain &w = *rig.window;
        w.ApplyLayout(MainLayout{});
        w.resize(800, 600);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(test::CutTexts(&w), QStringList());
        // Every column header reads whole.
        QHeaderView *header = w.ListView1->detailView->header();
        for (int i = 0; i < w.listModel->columnCount(); ++i)
            EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i)) << i;
        // So do the tab captions of the left pane.
        for (int i = 0; i < w.Tab1->count(); ++i)
            EXPECT_GT(w.Tab1->tabRect(i).width(), w.Tab1->fontMetrics().horizontalAdvance(w.Tab1->tabText(i))) << i;
        frmDetails columns(w, nullptr, kMainColumns, &w);
        columns.show();
        EXPECT_EQ(test::CutTexts(&columns), QStringList());
    });
}

// A layout kept from a larger screen, or the smallest restored size on a
// screen with a large scale, reaches past the screen: the window comes up
// inside it the first time, and later stays where the user put it.
TEST(MainWindow, FirstShowingKeepsTheWholeWindowOnTheScreen)
{
    MainRig rig;
    frmMain &w = *rig.window;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    MainLayout layout;
    layout.left = (area.left() - 200) * 15.0;
    layout.top = (area.bottom() - 100) * 15.0;
    layout.width = (area.width() + 300) * 15.0;
    layout.height = (area.height() + 200) * 15.0;
    w.ApplyLayout(layout);
    w.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(area.contains(w.frameGeometry())) << w.frameGeometry().x() << "," << w.frameGeometry().y() << " "
                                                  << w.frameGeometry().width() << "x" << w.frameGeometry().height();
    w.move(area.left() + 50, area.top() + 80);
    w.Show();
    EXPECT_EQ(w.pos(), QPoint(area.left() + 50, area.top() + 80));
}

TEST(MainWindow, SetDefaultsKeepsTheThreeFoldersAndResetsTheRest)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    w.show();
    w.Settings()[ShowGrid] = 1;
    w.Settings().openPath = QStringLiteral("/data/open");
    w.Settings().savePath = QStringLiteral("/data/save");
    w.Settings().copyPath = QStringLiteral("/data/copy");
    w.ResetToDefaults();
    EXPECT_TRUE(w.RestartRequested());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.TreeNodeCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(rig.paths.settingsPath));
    EXPECT_EQ(w.Kept().openPath, QStringLiteral("/data/open"));
    EXPECT_EQ(w.Kept().savePath, QStringLiteral("/data/save"));
    EXPECT_EQ(w.Kept().copyPath, QStringLiteral("/data/copy"));
    // The favorites were saved on the way out.
    EXPECT_TRUE(QFileInfo::exists(rig.paths.settingsFolder + QStringLiteral("tamso.tmf")));
    // What the next start reads: every option at its default.
    AppSettings fresh;
    QString last;
    LoadSettings(rig.paths.settingsPath, rig.paths.versionText, rig.dir.path(), fresh, last);
    EXPECT_EQ(fresh[ShowGrid], 0);
    EXPECT_EQ(fresh[ShowSplash], 1);
    EXPECT_TRUE(last.isEmpty());
}

// The settings file is the program's own: one the user made read-only takes
// the recent list as catalogs open and the settings at exit; one that cannot
// be written at all loses them with one warning at exit, not a word per key.
TEST(MainWindow, ReadOnlySettingsAreWrittenAndALostSaveIsSaidOnce)
{
    MainRig rig;
    const QString ini = rig.paths.settingsPath;
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup));
    const QString catalog = rig.Open();
    cRegINI recent;
    recent.SetFileName(ini);
    recent.SetAppName(QStringLiteral("RecentFiles"));
    EXPECT_EQ(recent.GetINI(QStringLiteral("1")), catalog);
    EXPECT_TRUE(QFileInfo(ini).permissions() & QFile::WriteOwner);
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup));
    rig.window->Settings().openPath = QStringLiteral("/data/open");
    rig.window->close();
    EXPECT_TRUE(rig.prompts.messages.isEmpty()) << rig.prompts.messages.join(u'|').toStdString();
    AppSettings read;
    QString last;
    LoadSettings(ini, rig.paths.versionText, rig.dir.path(), read, last);
    EXPECT_EQ(read.openPath, QStringLiteral("/data/open"));

    // A settings "file" that is a folder cannot be written.
    MainRig blocked;
    blocked.Open();
    ASSERT_TRUE(QFile::remove(blocked.paths.settingsPath));
    ASSERT_TRUE(QDir().mkpath(blocked.paths.settingsPath));
    blocked.Open(QStringLiteral("other.tmc")); // the recent list is lost too
    blocked.window->close();
    EXPECT_EQ(blocked.prompts.messages, QStringList{QStringLiteral("The settings could not be saved to '")
                                                    + blocked.paths.settingsPath + QStringLiteral("'.")});

    // The whole settings folder removed while the program ran: each file
    // that was not saved is named, not only the system's reason.
    MainRig gone;
    gone.Open();
    ASSERT_TRUE(QDir(gone.paths.settingsFolder).removeRecursively());
    gone.window->close();
    const QString favorites = gone.paths.settingsFolder + QStringLiteral("tamso.tmf");
    EXPECT_EQ(gone.prompts.messages,
              (QStringList{QStringLiteral("The favorites could not be saved to '") + favorites
                               + QStringLiteral("': No such file or directory."),
                           QStringLiteral("The settings could not be saved to '") + gone.paths.settingsPath
                               + QStringLiteral("'.")}));
}

TEST(MainWindow, BandTogglesAndTheViewDropDown)
{
    MainRig rig;
    frmMain &w = *rig.window;
    QAction *standard = w.Menus().Item(QStringLiteral("mnuViewTBStandard"));
    standard->trigger();
    EXPECT_FALSE(standard->isChecked());
    EXPECT_FALSE(w.cReBar1->BandVisible(1));
    w.ApplyToolbarBands(); // what activating the window does
    EXPECT_FALSE(w.cReBar1->BandVisible(1));
    standard->trigger();
    EXPECT_TRUE(w.cReBar1->BandVisible(1));
    w.Menus().Item(QStringLiteral("mnuViewTBAddress"))->trigger();
    EXPECT_FALSE(w.cReBar1->BandVisible(3));
    w.Menus().Item(QStringLiteral("mnuViewStatusBar"))->trigger();
    EXPECT_TRUE(w.StatusBar1->isHidden());

    // The View drop-down offers the five modes and the column chooser only.
    QMenu *menu = w.ToolbarDropDownMenu(QStringLiteral("view"));
    ASSERT_EQ(menu, w.Menus().Menu(QStringLiteral("mnuView")));
    QStringList shown;
    for (QAction *item : menu->actions())
        if (item->isVisible() && !item->isSeparator())
            shown << item->objectName();
    EXPECT_EQ(shown, (QStringList{"mnuViewLvIcons", "mnuViewLvSmallIcons", "mnuViewLvList", "mnuViewLvDetail",
                                  "mnuViewLvThumbnails", "mnuViewLvChooseDetail"}));
    w.ShowViewMenuExtras(true);
    EXPECT_TRUE(w.Menus().Item(QStringLiteral("mnuViewRefresh"))->isVisible());
    EXPECT_EQ(w.ToolbarDropDownMenu(QStringLiteral("search")), w.Menus().Menu(QStringLiteral("mnuSearch")));
    EXPECT_EQ(w.ToolbarDropDownMenu(QStringLiteral("comment")), w.Menus().Menu(QStringLiteral("mnuComments")));
    EXPECT_EQ(w.ToolbarDropDownMenu(QStringLiteral("open")), nullptr);
}

TEST(MainWindow, PortableTitleAndNoPortableBuildFromAPortableCopy)
{
    MainRig rig(true);
    frmMain &w = *rig.window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tamsorin Portable"));
    w.hooks.buildPortable = [] {};
    w.HooksChanged();
    EXPECT_FALSE(w.Menus().Item(QStringLiteral("mnuToolsPortable"))->isEnabled());
    rig.Open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tamsorin Portable - disc.tmc"));
}

TEST(MainWindow, GridLinesFollowTheOptionAndAreDrawn)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    EXPECT_FALSE(ListViewHasGridLines(w.ListView1->detailView));
    w.resize(700, 400);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QImage plain = w.ListView1->detailView->viewport()->grab().toImage();
    w.Settings()[ShowGrid] = 1;
    w.Load();
    EXPECT_TRUE(ListViewHasGridLines(w.ListView1->detailView));
    EXPECT_TRUE(ListViewHasGridLines(w.ListView2));
    EXPECT_NE(w.ListView1->detailView->viewport()->grab().toImage(), plain);
}

// A folder listed again while the details are scrolled to the right keeps
// rows as high as a name with its picture.
TEST(MainWindow, ListRowsKeepTheirHeightWhenRefreshedScrolledAside)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    w.resize(700, 400);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTreeView *details = w.ListView1->detailView;
    const int height = details->visualRect(w.listModel->index(0, 0)).height();
    ASSERT_GE(height, 16);
    details->horizontalScrollBar()->setValue(details->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_GT(details->header()->visualIndexAt(0), 0) << "the name column is still in sight";
    w.Refresh();
    QApplication::processEvents();
    ASSERT_GT(w.listModel->rowCount(), 1);
    for (int row = 0; row < w.listModel->rowCount(); ++row)
        EXPECT_EQ(details->visualRect(w.listModel->index(row, 0)).height(), height) << row;
}

TEST(MainWindow, LayoutRestoreAppliesBandsStatusBarTreeWidthColumnsAndView)
{
    MainRig rig;
    frmMain &w = *rig.window;
    MainLayout layout;
    layout.width = 15000;
    layout.height = 9000;
    layout.standardButtons = false;
    layout.statusBar = false;
    layout.treeWidth = 1000; // below the minimum
    layout.columns = {{0, 2200}, {2, 2000}};
    layout.view = 4;
    w.ApplyLayout(layout);
    w.show();
    EXPECT_FALSE(w.cReBar1->BandVisible(1));
    EXPECT_TRUE(w.cReBar1->BandVisible(2));
    EXPECT_TRUE(w.StatusBar1->isHidden());
    EXPECT_FALSE(w.Menus().Item(QStringLiteral("mnuViewStatusBar"))->isChecked());
    EXPECT_GE(w.splitter->sizes().value(0) * 15, 2730 - 15);
    EXPECT_EQ(w.listModel->columnCount(), 2);
    EXPECT_EQ(w.listModel->Columns()[1].key, QStringLiteral("type"));
    EXPECT_EQ(w.CheckedViewMode(), ListViewMode::Thumbnails);
    // The progress bar is not shown while the status bar is hidden.
    w.ShowProgress(true);
    EXPECT_FALSE(w.ProgressShown());
}

// The tree pane was widened in the maximised window, past the window's
// normal width: the window opens maximised again with the pane as wide, not
// cut to a third of the normal width.
TEST(MainWindow, AMaximisedWindowKeepsATreePaneWiderThanItsNormalWidth)
{
    MainRig rig;
    frmMain &w = *rig.window;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int normalWidth = area.width() / 2;
    const int treeWidth = area.width() * 2 / 3;
    ASSERT_GT(treeWidth, normalWidth);
    MainLayout layout;
    layout.width = normalWidth * 15.0;
    layout.height = area.height() / 2 * 15.0;
    layout.state = 2;
    layout.treeWidth = treeWidth * 15.0;
    w.ApplyLayout(layout);
    w.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.isMaximized());
    EXPECT_EQ(w.splitter->sizes().value(0), treeWidth);
    EXPECT_EQ(w.LayoutSnapshot().treeWidth, treeWidth * 15.0);
}

// A settings file edited by hand or damaged: whatever place and size it
// holds, the window opens no larger than the desktop with part of it on it.
TEST(MainWindow, LayoutFromAHandEditedSettingsFileKeepsTheWindowOnTheDesktop)
{
    struct Case {
        const char *what;
        double left, top, width, height;
    };
    const Case cases[] = {
        {"huge size", 0, 0, 1e20, 1e20},
        {"far left and above", -99999999999.0, -1e12, 12000, 9000},
        {"far right and below", 1e9, 1e9, 12000, 9000},
        {"beyond a whole number", 1e300, -1e300, 1e300, 1e300},
    };
    const QRect desktop = QGuiApplication::primaryScreen()->availableVirtualGeometry();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MainRig rig;
        frmMain &w = *rig.window;
        MainLayout layout;
        layout.left = c.left;
        layout.top = c.top;
        layout.width = c.width;
        layout.height = c.height;
        w.ApplyLayout(layout);
        EXPECT_LE(w.geometry().width(), desktop.width());
        EXPECT_LE(w.geometry().height(), desktop.height());
        EXPECT_TRUE(w.geometry().intersects(desktop));
    }
    // A tree pane stored wider than the window takes a third of it.
    MainRig rig;
    frmMain &w = *rig.window;
    MainLayout layout;
    layout.width = 15000;
    layout.treeWidth = 999999999;
    w.ApplyLayout(layout);
    w.show();
    EXPECT_NEAR(w.splitter->sizes().value(0), w.geometry().width() / 3, 8);
    EXPECT_GT(w.splitter->sizes().value(1), w.geometry().width() / 2);
}

TEST(MainWindow, SizesOfSeveralGigabytesReadWholeAtTheStoredWidths)
{
    MainRig rig;
    frmMain &w = *rig.window;
    MainLayout layout;
    layout.columns = {{0, 2200}, {1, 1000}, {2, 2000}}; // the stored defaults
    w.ApplyLayout(layout);
    ASSERT_EQ(w.listModel->Columns()[1].key, QStringLiteral("size"));
    const QString dvd = FormatSizeKB(u"4700000000", QLocale()); // "4,589,844 KB"
    EXPECT_LT(w.ListView1->detailView->fontMetrics().horizontalAdvance(dvd),
              w.ListView1->detailView->header()->sectionSize(1));
}

} // namespace
} // namespace tamso::testing

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
