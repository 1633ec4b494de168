/*
 * Builds the main window of the catalog browser and ties its widgets to the objects that do the
 * work: the catalog operations, the listing, the favorites commands and the busy state. The
 * constructor creates these in a fixed order, because the later ones take pointers to the earlier
 * ones. User input comes in through signals, the toolbar keys and an application-wide event
 * filter, and leaves as menu actions, hooks or direct calls. Operations report back through the
 * view methods here, which fill the tree, list, status bar and caption. Folders are passed around
 * as numbers, with 0 for the root and -1 in m_listedFolder for none listed. Shutdown saves
 * favorites, settings and layout once, before the window goes.
 */
#include "browser/main/frmmain.h"

#include "browser/dialogs/dialog_parts.h"
#include "browser/main/favorites_panel.h"
#include "browser/dialogs/grid_delegate.h"
#include "browser/main/status_images.h"
#include "controls/list_view_helpers.h"
#include "catalog/busy_state.h"
#include "controls/rebar.h"
#include "controls/toolbar.h"
#include "controls/toolbar_pictures.h"
#include "scan/operations/favorites_upkeep.h"
#include "catalog/shell_integration.h"
#include "common/file_dialogs.h"
#include "common/path_helpers.h"
#include "common/size_text.h"
#include "platform/desktop.h"
#include "platform/drive_table.h"
#include "platform/twips.h"
#include "platform/whole_file.h"
#include "scan/thumbnails/thumbnail_maker.h"
#include "scan/views/list_texts.h"
#include "scan/volumes/window_helpers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace tamso {

namespace {

// The splitter keeps the tree pane wider than 2650 twips and the list at
// least 2000 twips wide; the tree pane is 3540 twips wide unless the layout
// says otherwise, never below 2730.
constexpr int kTreeMinTwips = 2651;
constexpr int kListMinTwips = 2000;
constexpr int kTreeDefaultTwips = 3540;
constexpr int kTreeLayoutMinTwips = 2730;
// Sizes both the bar itself and the status bar widget that holds it, so the two stay in step.
constexpr int kProgressWidthTwips = 1905;

// Qt takes pixels, while the constants above and the stored layout are in twips.
int Px(double twips)
{
    return StoredTwipsToPixels(twips);
}

// An entry with a null key stands for a separator. For a button, the key is what
// ToolbarButtonClick and ToolbarDropDownMenu compare against, so renaming one here means renaming
// it there too.
struct ButtonSpec {
    const char *key;
    const char *text;
    const char *tooltip;
    int style; // 0x10 plain, 0x18 with a drop-down arrow, 0x90 a whole drop-down
};

// The order also picks the pictures: makeBar numbers the buttons as they come and passes over
// separators. So "print" gets picture 3, "back" after the separator gets 4, and "help" gets 12.
// Moving or inserting a button shifts the picture of each one behind it.
const ButtonSpec kStandardButtons[] = {
    {"new", "", "New", 0x10},
    {"open", "", "Open", 0x10},
    {"save", "", "Save", 0x10},
    {"print", "", "Print", 0x10},
    {nullptr, nullptr, nullptr, 0},
    {"back", " Back", "Back", 0x10},
    {"forward", "", "Forward", 0x10},
    {"up", "", "Up One Level", 0x10},
    {nullptr, nullptr, nullptr, 0},
    {"search", " Search", "Search", 0x18},
    {"options", " Options", "Options", 0x18},
    {nullptr, nullptr, nullptr, 0},
    {"view", "", "View", 0x90},
    {"refresh", "", "Refresh", 0x10},
    {"properties", "", "Properties", 0x10},
    {nullptr, nullptr, nullptr, 0},
    {"help", "", "Help Contents", 0x10},
};

// Pictures are counted from 0 again for this bar, out of its own set: "fave" 0, "comment" 1,
// "verify" 2, "update" 3 and "password" 4.
const ButtonSpec kAdvancedButtons[] = {
    {"fave", " Add to Favorites", "Add to Favorites", 0x10},
    {"comment", " Comments", "Add/Remove Comments", 0x18},
    {nullptr, nullptr, nullptr, 0},
    {"verify", " Verify", "Verify Catalog", 0x10},
    {"update", " Update", "Update Catalog", 0x10},
    {nullptr, nullptr, nullptr, 0},
    {"password", " Password", "Change Password", 0x10},
};

} // namespace

// The catalog and the busy state are program-wide objects that the window only points to; the
// menus, models, commands and operations are made by the window itself.
frmMain::frmMain(MainServices services, QWidget *parent)
    : QMainWindow(parent), m_services(std::move(services)), m_catalog(&TheOpenCatalog()), m_busy(&AppBusy()),
      m_fileThumbs(QApplication::palette().color(QPalette::Base))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(m_services.paths.appTitle);
    setWindowIcon(ProgramIcon());
    setContextMenuPolicy(Qt::NoContextMenu);

    // The menus come first because BuildBars puts their form into the menu bar band, and
    // ApplyLayout and the key handling look their items up by name.
    m_menus = std::make_unique<MainMenus>(this);
    BuildControls();
    BuildBars();
    BuildStatusBar();

    m_recent = std::make_unique<RecentCatalogs>(m_services.paths.settingsPath, this);
    // Needs the two favorites models, so it has to follow BuildControls. The values are given by
    // position and must keep the order of the struct's fields.
    FavoritesEnvironment favorites{m_favorites,
                                   *m_services.prompts,
                                   m_services.dialogs,
                                   favoritesTreeModel,
                                   favoritesListModel,
                                   m_busy,
                                   nullptr,
                                   m_services.paths.settingsFolder + QLatin1String(kFavoritesFileName),
                                   QString()};
    m_favoritesCommands = std::make_unique<FavoritesCommands>(favorites);

    SetupOperations();
    SetupListing();
    ConnectMenus();
    // The panel receives the whole window, so it is made after the widgets, models and commands it
    // may reach for.
    favoritesPanel = new FavoritesPanel(*this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Ten seconds between ticks. The timer is not started here; SetDiscTimerEnabled turns it on
    // and off.
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, &frmMain::DiscTimerTick);

    m_busy->Attach(this, m_services.prompts);
    // Installed on the application, the filter sees the events of other windows as well, which is
    // why eventFilter checks whose window a key press belongs to.
    qApp->installEventFilter(this);
    // The busy state locks the window's input while a long operation runs.
    winId();
    // windowHandle() is null until the native window exists, and the winId() call is what creates
    // it.
    m_busy->AddBusyWindow(windowHandle());
    UpdateCommandStates();
}

// The order below matters: first whatever could still call into the window is cut off, then the
// models are emptied and parted from their pictures, and only then may members and child widgets
// be destroyed.
frmMain::~frmMain()
{
    // Sent first, while widgets and members are still whole, so that a listener can still use them
    // as it lets go.
    emit TearingDown();
    // The filter reads the splitter and the list views, so it must not run while those are being
    // destroyed.
    qApp->removeEventFilter(this);
    if (!m_shutDown) {
        // A window torn down without its shutdown (tests) leaves no catalog
        // and no busy state behind.
        CloseCatalog(*m_catalog, nullptr, m_services.paths.appTitle, &m_busy->TotalSize);
    }
    // The busy state is not owned by the window and must not keep a pointer to it.
    m_busy->Attach(nullptr, nullptr);
    treeModel->Clear();
    listModel->Clear();
    // The pictures go before the widgets that show them: the archive view
    // may still lay out rows while the window is taken down.
    archiveModel->Clear();
    // Members such as m_images are destroyed before the base class deletes its child objects, the
    // models among them. Without this the models would hold a dangling picture source for that
    // stretch.
    listModel->SetImageSource(nullptr);
    archiveModel->SetImageSource(nullptr);
    // An edit still open in the favorites ends as the window goes: it must
    // no longer reach the favorites.
    delete favoritesPanel;
    // eventFilter tests this pointer before it uses the panel, so it may not stay set after the
    // delete.
    favoritesPanel = nullptr;
}

Desktop &frmMain::TheDesktop() const
{
    // A desktop handed in with the services takes precedence over the real one.
    return m_services.desktop ? *m_services.desktop : CurrentDesktop();
}

// --- controls -------------------------------------------------------------

void frmMain::BuildControls()
{
    // Widgets and models are made first and most signals are connected at the end, so that filling
    // the panes does not set off the handlers that list folders.
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The bands at the top (menu bar, Standard and Advanced tool bars on
    // one row, address bar) are made with the bars; the rebar sits in the
    // layout above the panes.
    txtAddress = new QLineEdit(central);
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    cReBar1 = new cReBar(central);
    cReBar1->setObjectName(QStringLiteral("cReBar1"));
    cReBar1->CreateRebar(central);
    outer->addWidget(cReBar1);

    // The left pane: the tabs over the two trees.
    picTree = new QWidget(central);
    picTree->setObjectName(QStringLiteral("picTree"));
    auto *treeLayout = new QVBoxLayout(picTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    Tab1 = new QTabBar(picTree);
    Tab1->setObjectName(QStringLiteral("Tab1"));
    Tab1->addTab(QStringLiteral(" Folders "));
    Tab1->addTab(QStringLiteral(" Favorites "));
    Tab1->setExpanding(false);
    Tab1->setDrawBase(false);
    treeLayout->addWidget(Tab1);
    treeStack = new QStackedWidget(picTree);
    treeStack->setObjectName(QStringLiteral("treeStack"));
    // The model is a child of the window rather than of the view, and it outlives changes of tab
    // or page.
    treeModel = new CatalogTreeModel(this);
    treeModel->SetImages(FolderTreeImages());
    TreeView1 = new QTreeView(treeStack);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setModel(treeModel);
    TreeView1->setHeaderHidden(true);
    // With equal row heights the view need not measure each row, which counts in a catalog with
    // many folders.
    TreeView1->setUniformRowHeights(true);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setExpandsOnDoubleClick(true);
    // The one column is made as wide as the widest shown name once the
    // tree settles after folders open or close (not at every node of a
    // long walk): deep or long names scroll the pane instead of being cut
    // short.
    m_treeFit = new QTimer(this);
    // Starting a running timer restarts it, so when 500 folders open in a row the column is fitted
    // once, 50 ms after the last of them.
    m_treeFit->setSingleShot(true);
    m_treeFit->setInterval(50);
    connect(m_treeFit, &QTimer::timeout, this, &frmMain::FitTreeColumn);
    connect(TreeView1, &QTreeView::expanded, m_treeFit, qOverload<>(&QTimer::start));
    connect(TreeView1, &QTreeView::collapsed, m_treeFit, qOverload<>(&QTimer::start));
    // Queued behind the scroll area's own showing or hiding of its bars.
    connect(TreeView1->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &frmMain::TreeScrollRangeChanged,
            Qt::QueuedConnection);
    // The model works directly on m_favorites, the same object the favorites commands get a
    // reference to, so both see one set of data.
    favoritesTreeModel = new FavoritesTreeModel(&m_favorites, this);
    TreeView2 = new FavoritesDragView(treeStack);
    TreeView2->setObjectName(QStringLiteral("TreeView2"));
    TreeView2->setModel(favoritesTreeModel);
    TreeView2->setHeaderHidden(true);
    TreeView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeStack->addWidget(TreeView1);
    treeStack->addWidget(TreeView2);
    treeLayout->addWidget(treeStack, 1);

    // The right pane: the file list, the favorites folder's catalogs and the
    // placeholder shown while an archive is read.
    listStack = new QStackedWidget(central);
    listStack->setObjectName(QStringLiteral("listStack"));
    listModel = new FileListModel(this);
    listModel->SetFolderTypeName(m_services.paths.folderTypeName.isEmpty() ? QStringLiteral("File Folder")
                                                                           : m_services.paths.folderTypeName);
    ListView1 = new FileListView(listModel, listStack);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // The archive view fills this model and shows it in the list.
    archiveModel = new ArchiveEntryModel(this);
    ListView1->SetArchiveModel(archiveModel);
    // Both list views are set up alike, since either can be the one on show. The filter goes on
    // the view for its keys and on the viewport as well, because a scroll area receives its mouse
    // events there.
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(ListView1->iconView),
                                    static_cast<QAbstractItemView *>(ListView1->detailView)}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    ListView1->detailView->setItemDelegate(new GridLineDelegate(ListView1->detailView));
    favoritesListModel = new CatalogListModel(this);
    ListView2 = new FavoritesDragView(listStack);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setModel(favoritesListModel);
    ListView2->setRootIsDecorated(false);
    ListView2->setUniformRowHeights(true);
    ListView2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView2->setAllColumnsShowFocus(true);
    ListView2->setItemDelegate(new GridLineDelegate(ListView2));
    lvDummy = new QTreeView(listStack);
    lvDummy->setObjectName(QStringLiteral("lvDummy"));
    listStack->addWidget(ListView1);
    listStack->addWidget(ListView2);
    listStack->addWidget(lvDummy);
    listStack->setCurrentWidget(ListView1);

    splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(picTree);
    splitter->addWidget(listStack);
    // A pane that could collapse would get past the minimum widths set below.
    splitter->setChildrenCollapsible(false);
    // The panes are laid out again when the handle is let go, not at each step of the drag.
    splitter->setOpaqueResize(false);
    // A stretch of 0 against 1 lets the list take the extra width when the window grows, while the
    // tree keeps its own.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->handle(1)->setObjectName(QStringLiteral("picSep"));
    // Rounded up so the pane never falls to the limit: 2651 / 15 is 176.7, which gives 177 pixels
    // or 2655 twips. Cutting it to 176 would give 2640 twips, below the 2650 it has to exceed.
    picTree->setMinimumWidth(static_cast<int>(std::ceil(kTreeMinTwips / 15.0)));
    listStack->setMinimumWidth(Px(kListMinTwips));
    // Only a starting split; ApplyLayout sets the widths that suit the window.
    splitter->setSizes({Px(kTreeDefaultTwips), 600});
    outer->addWidget(splitter, 1);
    setCentralWidget(central);

    // Adding the first tab already changes the current tab from none to 0. Connected this late,
    // SelectTab does not run on panes that are only half built.
    connect(Tab1, &QTabBar::currentChanged, this, [this](int tab) { SelectTab(tab); });
    // Answers moves by mouse or keys. The two flags hold it back while code changes the selection
    // or collapses the tree, since that code does its own listing.
    connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (!m_selectingTree && !m_collapsingAll && current.isValid()) {
                    // Remembered so that the clicked signal following a mouse press is recognised
                    // as the same action and the folder is not listed twice.
                    m_treeChangeFolder = CatalogTreeModel::FolderOf(current);
                    TreeNodeClick(m_treeChangeFolder);
                    // Keys walk into folders nested past the pane's edge.
                    RevealTreeNode(current, true);
                }
            });
    connect(TreeView1, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        // The click that made a node current was handled as it changed; a
        // click on the node that already was current (to leave an archive
        // view, say) is a node click of its own.
        const int folder = CatalogTreeModel::FolderOf(index);
        // Say folder 3 is current and 7 is clicked: the change stores 7 and lists it, then this
        // click finds 7 and only resets the mark to -1. A second click on 7 finds -1 and goes on
        // to TreeNodeClick.
        if (folder == m_treeChangeFolder) {
            m_treeChangeFolder = -1;
            return;
        }
        if (index.isValid() && !m_selectingTree)
            TreeNodeClick(folder);
    });
    connect(TreeView1, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        // Collapsing the whole tree closes many nodes in turn, and none of them should move the
        // selection or list a folder on its own.
        if (m_collapsingAll)
            return;
        // The selection moves to the collapsed node when it was below it.
        const int folder = CatalogTreeModel::FolderOf(index);
        int selected = SelectedFolder();
        bool below = false;
        // Climbs from the parent of the selected folder to the root, where the parent number turns
        // negative. With 9 inside 5 inside 2, collapsing 2 meets 5 and then 2, so 9 lies below.
        // Starting at the parent means a collapsed node that is itself selected does not count.
        for (int f = treeModel->ParentFolder(selected); f >= 0; f = treeModel->ParentFolder(f))
            if (f == folder)
                below = true;
        if (below) {
            SelectTreeFolder(folder);
            // If the rows of the collapsed folder are already shown, they are not listed again.
            if (folder != m_listedFolder) {
                ListFolder(folder);
                GetAddress();
            }
        }
    });
    connect(TreeView1, &QWidget::customContextMenuRequested, this, &frmMain::TreeContextMenu);
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(ListView1->iconView),
                                    static_cast<QAbstractItemView *>(ListView1->detailView)}) {
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { ListDoubleClick(); });
        connect(view, &QAbstractItemView::clicked, this, [this] { ListClickStatus(); });
        connect(view, &QWidget::customContextMenuRequested, this, &frmMain::ListContextMenu);
    }
    ListView1->SetColumnClicked([this](int column) { SortListview(column, true); });
    connect(txtAddress, &QLineEdit::returnPressed, this, &frmMain::AddressEnter);
    // Lets eventFilter select the whole address as the box gains focus and take Enter there.
    txtAddress->installEventFilter(this);
    connect(TreeView2->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // The catalogs of the current favorites folder are filled in even while the other
                // tab is in front, but the status bar is left alone until the Favorites tab,
                // number 1, is the one showing.
                const int folder = favoritesTreeModel->FolderOf(current);
                if (folder >= 0)
                    m_favoritesCommands->ShowFavoritesFolder(folder);
                if (CurrentTab() == 1)
                    FavoritesStatus();
            });
}

void frmMain::BuildBars()
{
    // The bars need the menus as well as the rebar and address box from BuildControls, so this
    // runs after both.
    cToolbar1 = new cToolbar(this, QStringLiteral("cToolbar1"));
    // Each item runs its own command when chosen (QAction::triggered), so
    // the menu bar's caption report is not dispatched a second time.
    cToolbar1->CreateMenubar(m_menus->Form());

    // Makes one bar from a table of buttons. The two bars differ only in their name, picture set
    // and table, and both send their clicks to the same handlers.
    auto makeBar = [this](const QString &name, ToolbarSet pictures, const ButtonSpec *specs, std::size_t count) {
        auto *bar = new cToolbar(this, name);
        bar->SetImageSource(cToolbar::ImageLists);
        bar->SetImageList(ToolbarPictures(pictures), cToolbar::TB_SETIMAGELIST);
        bar->SetImageList(ToolbarPictures(pictures, true), cToolbar::TB_SETDISABLEDIMAGELIST);
        bar->CreateToolbar(16, true, true, true);
        // Goes up for buttons only, so separators leave no gap in the picture numbers.
        int image = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const ButtonSpec &spec = specs[i];
            if (!spec.key)
                bar->AddButton(QString(), -1, {}, 0, QString(), cToolbar::BTNS_SEP);
            else
                bar->AddButton(QLatin1String(spec.tooltip), image++, {}, 0, QLatin1String(spec.text), spec.style,
                               QLatin1String(spec.key));
        }
        // The bar reports a position; turning it into a key here keeps the handlers independent of
        // where a button stands.
        connect(bar, &cToolbar::ButtonClick, this, [this, bar](int index) { ToolbarButtonClick(bar->ButtonKey(index)); });
        connect(bar, &cToolbar::DropDownPress, this, [this, bar](int index) {
            const QString key = bar->ButtonKey(index);
            QMenu *menu = ToolbarDropDownMenu(key);
            // A key without a menu of its own ends here, with nothing shown.
            if (!menu)
                return;
            // The position comes back in twips relative to the window, so it is turned into pixels
            // first and into screen coordinates after that.
            int x = 0, y = 0;
            bar->GetDropDownPosition(index, x, y);
            Popup(menu, mapToGlobal(QPoint(TwipsToPixels(x), TwipsToPixels(y))));
            // Popup returns only when the menu has closed. Until then the entries that
            // ToolbarDropDownMenu hid for the button stay hidden; now they return for the menu
            // bar's own View menu.
            if (key == QLatin1String("view"))
                ShowViewMenuExtras(true);
        });
        return bar;
    };
    cToolbar2 = makeBar(QStringLiteral("cToolbar2"), ToolbarSet::Standard, kStandardButtons, std::size(kStandardButtons));
    cToolbar2->SetAutosizeButtonPadding(10);
    cToolbar3 = makeBar(QStringLiteral("cToolbar3"), ToolbarSet::Advanced, kAdvancedButtons, std::size(kAdvancedButtons));

    // The order of these calls gives the bands their numbers: menu bar 0, Standard 1, Advanced 2,
    // address 3. ApplyToolbarBands, LayoutSnapshot and the minimum width below rely on them.
    cReBar1->AddBandByHwnd(cToolbar1->hWnd(), QString(), true, false, QStringLiteral("menubar"));
    cReBar1->AddBandByHwnd(cToolbar2->hWnd(), QString(), true, false, QStringLiteral("standard"));
    cReBar1->AddBandByHwnd(cToolbar3->hWnd(), QString(), false, false, QStringLiteral("advanced"));
    cReBar1->AddBandByHwnd(txtAddress, QStringLiteral("Address"), true, false, QStringLiteral("address"));
    cReBar1->SetBandChildMinWidth(1, 530);
}

void frmMain::BuildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    auto *icon = new QLabel(StatusBar1);
    icon->setObjectName(QStringLiteral("imgTamso"));
    icon->setPixmap(ProgramIcon().pixmap(16, 16));
    StatusBar1->addWidget(icon);
    // Panels are numbered from 1: the message in 1, the volume details in 2 to 4, the progress
    // bar's holder in 5 and the disk picture in 6. The holder is a bare widget and is not kept in
    // m_panel.
    m_panel[1] = new QLabel(QStringLiteral("Ready"), StatusBar1);
    m_panel[1]->setObjectName(QStringLiteral("StatusPanel1"));
    // The panels name files, folders and volumes: shown as they are, never
    // read as markup.
    m_panel[1]->setTextFormat(Qt::PlainText);
    m_panel[1]->setMinimumWidth(60);
    StatusBar1->addWidget(m_panel[1], 1);
    // Indexed by panel number; the two null entries only fill places 0 and 1, which the loop does
    // not read.
    const char *tips[] = {nullptr, nullptr, " Volume Name ", " Disk Type ", " File System "};
    for (int panel = 2; panel <= 4; ++panel) {
        m_panel[panel] = new QLabel(StatusBar1);
        m_panel[panel]->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
        m_panel[panel]->setTextFormat(Qt::PlainText);
        m_panel[panel]->setToolTip(QLatin1String(tips[panel]).trimmed());
        // Stays hidden until CatalogLoaded reports a catalog, as there is no volume to describe
        // before.
        m_panel[panel]->setVisible(false);
        StatusBar1->addPermanentWidget(m_panel[panel]);
    }
    m_progressHolder = new QWidget(StatusBar1);
    m_progressHolder->setObjectName(QStringLiteral("StatusPanel5"));
    // The 4 extra pixels match the bar's left offset: 30 twips are 2 pixels at 15 twips a pixel,
    // which leaves 2 on either side of the 127 pixel bar.
    m_progressHolder->setFixedWidth(Px(kProgressWidthTwips) + 4);
    StatusBar1->addPermanentWidget(m_progressHolder);
    m_panel[6] = new QLabel(StatusBar1);
    m_panel[6]->setObjectName(QStringLiteral("StatusPanel6"));
    m_panel[6]->setFixedWidth(22);
    m_panel[6]->setAlignment(Qt::AlignCenter);
    StatusBar1->addPermanentWidget(m_panel[6]);

    ProgressBar1.SetWidth(kProgressWidthTwips);
    ProgressBar1.SetHeight(225);
    ProgressBar1.SetLeft(30);
    ProgressBar1.SetTop(30);
    ProgressBar1.Create(m_progressHolder);
    // The bar widget exists only after Create, and is tested before use because hWnd() may give
    // null.
    if (QProgressBar *bar = ProgressBar1.hWnd()) {
        bar->setObjectName(QStringLiteral("ProgressBar1"));
        bar->setTextVisible(false);
    }
    ProgressBar1.SetVisible(false);
    // Shown last, since it draws into panel 6.
    ShowDiskStatusPicture(kDiskIdle, DiskStatusTooltip(kDiskIdle));
}

void frmMain::SetupOperations()
{
    // The environment is filled in completely before CatalogOperations is made from it. Giving
    // this window as the view is what lets an operation call back into RetrieveDataTree,
    // CatalogLoaded and the rest.
    m_opsEnv.catalog = m_catalog;
    m_opsEnv.busy = m_busy;
    m_opsEnv.prompts = m_services.prompts;
    m_opsEnv.mainWindow = this;
    m_opsEnv.view = this;
    m_opsEnv.settings = &m_settings;
    m_opsEnv.desktop = &TheDesktop();
    m_opsEnv.appTitle = m_services.paths.appTitle;
    m_opsEnv.versionText = m_services.paths.versionText;
    m_opsEnv.logPath = m_services.paths.logPath;
    FileDialogProvider *dialogs = m_services.dialogs;
    // The operations pass title, filter, folder and name, whereas the dialog provider wants the
    // folder and name before the filter, plus a default extension worked out from that filter. The
    // save dialog below is adapted in the same way.
    m_opsEnv.showOpenDialog = [dialogs](const QString &title, const QString &filter, const QString &folder,
                                        const QString &name) {
        return dialogs->OpenFile(title, folder, name, BuildFilter(filter), GetDefaultExtension(filter));
    };
    m_opsEnv.showSaveDialog = [dialogs](const QString &title, const QString &filter, const QString &folder,
                                        const QString &name) {
        return dialogs->SaveFile(title, folder, name, BuildFilter(filter), GetDefaultExtension(filter));
    };
    // A scan that could not start (the source gone, no volume) leaves the old
    // catalog in the tree: that is no scan to save as the update.
    m_opsEnv.getSource = [this](QString &source, bool *lacking) {
        return ScanSource(source, lacking) && TreeNodeCount() > 0;
    };
    // The volumes are read at each call, so a disc put in since the window opened is found.
    m_opsEnv.findSourceDrive = [this](SourceDrive *drive) {
        return FindSourceDrive(SourceDiskOf(m_catalog->record), CurrentVolumes(), this, true, drive);
    };
    m_operations = std::make_unique<CatalogOperations>(m_opsEnv);

    // Only what stays the same from scan to scan is set here. ScanSource adds the options, drives
    // and thumbnail maker each time it runs.
    m_scanEnv.catalog = m_catalog;
    m_scanEnv.busy = m_busy;
    m_scanEnv.prompts = m_services.prompts;
    m_scanEnv.mainWindow = this;
    m_scanEnv.view = this;
    m_scanEnv.appTitle = m_services.paths.appTitle;
}

void frmMain::SetupListing()
{
    // One picture source serves both the folder list and the archive list. It works on m_fileIcons
    // and m_fileThumbs, and the destructor takes it away from both models again.
    m_images = std::make_unique<TileListImages>(m_fileIcons, m_fileThumbs);
    listModel->SetImageSource(m_images.get());
    archiveModel->SetImageSource(m_images.get());
    m_listing = std::make_unique<CatalogListing>(*treeModel, *listModel, this, m_busy);
    CatalogListingHooks hooks;
    // The text passed in is not used; GetAddress sets the address by itself.
    hooks.setAddress = [this](const QString &) { GetAddress(); };
    hooks.checkDiskStatus = [this] { CheckDiskStatusNow(); };
    hooks.sortList = [this] {
        // The sort is remembered by key, because the number of a column changes with the set of
        // columns shown. When the sort column is not shown the result is negative: the rows keep
        // their order and the header shows no arrow.
        const int column = listModel->ColumnOfKey(m_sortKey);
        if (column >= 0)
            listModel->sort(column, m_sortOrder);
        // The header says how the rows are sorted, from the first listing on.
        ListView1->detailView->header()->setSortIndicator(column, m_sortOrder);
    };
    hooks.setArchiveViewKind = [this](int kind) {
        m_archiveViewKind = kind;
        // A listed folder replaces an archive's entries in the list.
        if (kind == 0 && ListView1->ShowsArchive())
            ListView1->ShowArchive(false);
    };
    hooks.selectFolder = [this](int folder) {
        SelectTreeFolder(folder);
        // Opening the root shows the first level of folders as soon as the root is selected.
        if (folder == 0)
            TreeView1->expand(treeModel->IndexOfFolder(0));
    };
    // The hooks are moved away here, so they have to be complete by this line.
    m_listing->SetHooks(std::move(hooks));
}

// --- start and layout -------------------------------------------------------

void frmMain::ReadSettings()
{
    // The path of the current catalog is stored along with the settings and is loaded straight
    // into the catalog object.
    LoadSettings(m_services.paths.settingsPath, m_services.paths.versionText, m_services.documentsFolder, m_settings,
                 m_catalog->currentCatalogPath);
    // Taken right after loading, this copy is what WriteSettings compares with to tell what has
    // changed since.
    m_settingsBaseline = {m_settings, m_catalog->currentCatalogPath};
}

bool frmMain::WriteSettings()
{
    // False means the file could not be written; Shutdown turns that into a warning.
    return SaveChangedSettings(m_services.paths.settingsPath, m_services.paths.versionText, m_settings,
                               m_catalog->currentCatalogPath, m_settingsBaseline);
}

void frmMain::Load()
{
    // Uses m_settings for the grid lines, so ReadSettings has to come first for the stored choice
    // to count.
    InitDrives();
    m_recent->LoadRecentFiles();
    ShowDiskStatus(kDiskIdle, this);
    ListViewSetGridLines(ListView1->detailView, m_settings[ShowGrid] == 1);
    ListViewSetGridLines(ListView2, m_settings[ShowGrid] == 1);
    m_favoritesCommands->LoadFavorites(QString());
    // Done after the favorites are loaded. Making the root current also runs the selection
    // handler, which fills the list with the catalogs of that folder.
    TreeView2->expand(favoritesTreeModel->IndexOfFolder(0));
    TreeView2->setCurrentIndex(favoritesTreeModel->IndexOfFolder(0));
    if (m_services.paths.portableMode) {
        // The search for moved catalogs watches the idle flag through its callback, so the flag is
        // lowered for as long as the search takes and raised again afterwards.
        m_busy->SetIdleFlag(false);
        FoundCatalogs finder([this] { return m_busy->IdleFlag(); });
        RelocateFavoritesCatalogs(m_favorites, m_services.paths.appFolder, finder, this);
        m_busy->SetIdleFlag(true);
    }
    setWindowTitle(m_services.paths.appTitle);
    UpdateCommandStates();
}

void frmMain::ApplyLayout(const MainLayout &layout)
{
    // Starts from the present geometry, so a value the layout does not hold leaves that side as it
    // is.
    QRect geometry = this->geometry();
    if (layout.left)
        geometry.moveLeft(Px(*layout.left));
    if (layout.top)
        geometry.moveTop(Px(*layout.top));
    if (layout.width)
        geometry.setWidth(Px(*layout.width));
    if (layout.height)
        geometry.setHeight(Px(*layout.height));
    // The virtual geometry spans all screens, so a window last used on a second monitor may open
    // there again.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        geometry = KeptOnDesktop(geometry, screen->availableVirtualGeometry());
    // Set before the window state, so that a maximised window has this rectangle to go back to.
    setGeometry(geometry);
    if (layout.state) {
        if (*layout.state == 2)
            setWindowState(Qt::WindowMaximized);
        else if (*layout.state == 1)
            setWindowState(Qt::WindowMinimized);
    }
    // setChecked does not emit triggered, so checking the items alone would leave the bands as
    // they were; ApplyToolbarBands then reads the checks.
    m_menus->Item(QStringLiteral("mnuViewTBStandard"))->setChecked(layout.standardButtons);
    m_menus->Item(QStringLiteral("mnuViewTBAdvance"))->setChecked(layout.advanceButtons);
    m_menus->Item(QStringLiteral("mnuViewTBAddress"))->setChecked(layout.addressBar);
    ApplyToolbarBands();
    m_menus->Item(QStringLiteral("mnuViewStatusBar"))->setChecked(layout.statusBar);
    // Kept beside the widget's own state because ShowProgress asks it before touching the bar.
    m_statusBarVisible = layout.statusBar;
    StatusBar1->setVisible(layout.statusBar);
    // A stored 2000 twips is raised to 2730, or 182 pixels at 15 twips a pixel; with nothing
    // stored, 3540 gives 236.
    int treeWidth = Px(std::max(layout.treeWidth.value_or(kTreeDefaultTwips), double(kTreeLayoutMinTwips)));
    // A tree pane wider than the window leaves it a third of the window.  A
    // window that opens maximised has the screen's width, not its normal one.
    int windowWidth = geometry.width();
    if (layout.state && *layout.state == 2)
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            windowWidth = std::max(windowWidth, screen->availableGeometry().width());
    // In a window 900 pixels wide, a stored tree width of 1000 becomes 300.
    if (treeWidth > windowWidth)
        treeWidth = windowWidth / 3;
    splitter->setSizes({treeWidth, std::max(windowWidth - treeWidth, Px(kListMinTwips))});

    // The columns are in place before the view mode is chosen.
    ApplyListColumns(layout.columns);
    if (layout.view)
        SetListViewMode(static_cast<ListViewMode>(*layout.view));
    else
        SetListViewMode(ListViewMode::Details);
}

void frmMain::ApplyListColumns(const std::vector<ShownColumn> &columns)
{
    const std::vector<ListColumn> &all = MainListColumns();
    // A width of 0 or less stands for the default of that column. The index is used unchecked
    // here, so the loop below tests the range before it calls this.
    const auto widthOf = [&all](const ShownColumn &column) {
        return Px(column.width > 0 ? column.width : all[static_cast<std::size_t>(column.index)].defaultWidth);
    };
    // The name column is always there, first.
    QVector<ListColumn> shown{all.front()};
    std::vector<int> widths{Px(all.front().defaultWidth)};
    for (const ShownColumn &column : columns) {
        // Entries that name no existing column are passed over instead of failing the whole
        // layout.
        if (column.index < 0 || column.index >= static_cast<int>(all.size()))
            continue;
        // The name column is already in the list, so its entry changes only the width and does not
        // add it a second time.
        if (column.index == 0) {
            widths.front() = widthOf(column);
            continue;
        }
        shown.append(all[static_cast<std::size_t>(column.index)]);
        widths.push_back(widthOf(column));
    }
    // The header has sections to resize only once the model has its columns.
    listModel->SetColumns(shown);
    // The stored widths were made for a narrower font: a header or a date
    // never shows cut.
    const QFontMetrics metrics(ListView1->detailView->font());
    // A date is measured as the user's locale writes it, since its length differs from one locale
    // to the next.
    const QString sampleDate = FormatListDate(45000.75, false, QLocale());
    // Sizes are shown in KB: a film of several gigabytes reads whole.
    const QString sampleSize = FormatSizeKB(u"10000000000", QLocale());
    QHeaderView *header = ListView1->detailView->header();
    for (int i = 0; i < static_cast<int>(widths.size()); ++i) {
        // The entries of widths and shown match one to one, so one index serves both and the
        // header section too. The header's own hint is the least a column gets.
        int width = std::max(widths[static_cast<std::size_t>(i)], header->sectionSizeHint(i));
        if (shown[i].key == QLatin1String("date") || shown[i].key == QLatin1String("datepic"))
            width = std::max(width, metrics.horizontalAdvance(sampleDate) + 16);
        if (shown[i].key == QLatin1String("size"))
            width = std::max(width, metrics.horizontalAdvance(sampleSize) + 16);
        header->resizeSection(i, width);
    }
}

MainSnapshot frmMain::LayoutSnapshot() const
{
    MainSnapshot snapshot;
    // The same numbers ApplyLayout reads: 1 minimised, 2 maximised, 0 normal.
    snapshot.state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    // For a maximised or minimised window the size worth keeping is the one it returns to. If
    // there is no such rectangle yet, the current one is used.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    snapshot.left = PixelsToTwips(normal.left());
    snapshot.top = PixelsToTwips(normal.top());
    snapshot.width = PixelsToTwips(normal.width());
    snapshot.height = PixelsToTwips(normal.height());
    for (int i = 0; i < listModel->columnCount(); ++i)
        snapshot.shownColumns.emplace_back(listModel->Columns()[i].key,
                                           PixelsToTwips(ListView1->FolderColumnWidth(i)));
    // Band 0, the menu bar, is left out because it has no setting to show or hide it.
    snapshot.bands = {cReBar1->BandVisible(1), cReBar1->BandVisible(2), cReBar1->BandVisible(3)};
    snapshot.statusBarChecked = m_menus->Item(QStringLiteral("mnuViewStatusBar"))->isChecked();
    // The width of the tree pane itself stands in when the splitter reports no sizes.
    snapshot.treeWidth = PixelsToTwips(splitter->sizes().value(0, picTree->width()));
    snapshot.thumbnailsChecked = m_menus->Item(QStringLiteral("mnuViewLvThumbnails"))->isChecked();
    // Thumbnails are told apart by their menu item and stored as 4; any other mode is capped at 3
    // so that it cannot be read back as thumbnails.
    snapshot.listView = snapshot.thumbnailsChecked ? 4 : std::min(static_cast<int>(ListView1->ViewMode()), 3);
    return snapshot;
}

// --- MainWindow -------------------------------------------------------------

void frmMain::SetStatusText(int panel, const QString &text)
{
    // Panels 5 and 6 hold no text to set, and an unknown number is ignored.
    if (panel >= 1 && panel <= 4 && m_panel[panel])
        m_panel[panel]->setText(text);
}

QString frmMain::StatusText(int panel) const
{
    // Gives an empty text for a number out of range or a panel that has no label.
    return panel >= 1 && panel <= 6 && m_panel[panel] ? m_panel[panel]->text() : QString();
}

void frmMain::SetStatusPanelsVisible(bool visible)
{
    for (int panel = 2; panel <= 4; ++panel)
        m_panel[panel]->setVisible(visible);
}

bool frmMain::StatusPanelsShown() const
{
    // Panel 2 answers for 2 to 4, which are switched together. isHidden() reports only the panel's
    // own setting, so the answer is right even before the window is on screen.
    return !m_panel[2]->isHidden();
}

void frmMain::ShowProgress(bool show)
{
    // With the status bar switched off, the progress bar is neither shown nor hidden.
    if (!m_statusBarVisible)
        return;
    // Reset first, so a new operation does not start with the length the last one ended on.
    if (show)
        ProgressBar1.SetValue(0);
    ProgressBar1.SetVisible(show);
}

bool frmMain::ProgressShown() const
{
    return ProgressBar1.hWnd() && !ProgressBar1.hWnd()->isHidden();
}

void frmMain::SetProgressMax(double max)
{
    ProgressBar1.SetMax(max);
}

void frmMain::SetProgressValue(double value)
{
    ProgressBar1.SetValue(value);
}

void frmMain::SetCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void frmMain::Show()
{
    show();
    KeepInsideScreenAtFirstShow(this);
}

bool frmMain::IsVisible() const
{
    return isVisible();
}

void frmMain::Refresh()
{
    // repaint draws at once instead of queueing, so the window keeps up during a long operation
    // that does not return to the event loop.
    if (isVisible())
        repaint();
}

void frmMain::CatalogLoaded(bool loaded)
{
    m_loaded = loaded;
    // A catalog that was never saved has an empty path and counts as having no file.
    m_fileExists = !m_catalog->currentCatalogPath.isEmpty() && QFileInfo::exists(m_catalog->currentCatalogPath);
    SetStatusPanelsVisible(loaded);
    // The back and forward lists belong to the catalog that was open and mean nothing once it is
    // gone.
    if (!loaded) {
        m_backHistory.clear();
        m_forwardHistory.clear();
    }
    // Runs after the flags and histories are set, so the commands are judged by the new state.
    UpdateCommandStates();
    emit CatalogStateChanged();
}

void frmMain::CatalogChanged(bool changed)
{
    m_catalog->catalogModified = changed;
    UpdateCommandStates();
    emit CatalogStateChanged();
}

int frmMain::TreeNodeCount() const
{
    // Without a catalog in the model the count is 0, which callers use to tell that nothing is
    // loaded.
    return treeModel->Catalog() ? treeModel->FolderCount() : 0;
}

int frmMain::ListItemCount() const
{
    // The rows the file list shows: an archive's entries in the archive view.
    return ListView1->ShowsArchive() ? archiveModel->rowCount() : listModel->rowCount();
}

void frmMain::ClearCatalogView()
{
    // Painting is held back so the steps in between, such as the switch from archive to folder
    // list, do not show.
    ListView1->setUpdatesEnabled(false);
    // The list goes back to its folder view first, so the next catalog does not start in an
    // archive view.
    if (ListView1->ShowsArchive())
        ListView1->ShowArchive(false);
    archiveModel->Clear();
    listModel->Clear();
    treeModel->Clear();
    txtAddress->clear();
    m_images->ClearThumbs();
    // No folder is listed now; 0 would mean the root.
    m_listedFolder = -1;
    m_archiveViewKind = 0;
    ListView1->setUpdatesEnabled(true);
}

void frmMain::ShowDiskStatusIdle()
{
    ShowDiskStatus(kDiskIdle, this);
}

void frmMain::SetDiscTimerEnabled(bool enabled)
{
    // Guards a call that comes before the timer is made late in the constructor.
    if (!Timer1)
        return;
    if (enabled)
        Timer1->start();
    else
        Timer1->stop();
}

// --- RecentMenu ---------------------------------------------------------------

void frmMain::SetRecentItem(int index, const QString &caption, bool visible, bool enabled)
{
    // The menu has four places for recent catalogs, 0 to 3.
    if (index < 0 || index > 3)
        return;
    QAction *item = m_menus->RecentItem(index);
    // "&" in a path is shown as it is, never as a mnemonic.
    QString text = caption;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    item->setText(text);
    // The data keeps the path as it is, while the text has its "&" doubled: "R&D" is written
    // "R&&D" in the text and stays "R&D" here. Code that needs the path should read the data, not
    // the caption.
    item->setData(caption);
    item->setVisible(visible);
    item->setEnabled(enabled);
}

// --- CatalogView --------------------------------------------------------------

void frmMain::RetrieveDataTree()
{
    // Set before the tree is filled, because filling it also lists files that may ask for
    // thumbnails.
    m_images->SetThumbnailData(m_catalog->thumbnailDataPath);
    m_listedFolder = -1;
    m_listing->RetrieveDataTree(m_catalog->record);
    // The root counts as listed only if the record gave any folders; otherwise the mark stays at
    // -1.
    if (TreeNodeCount() > 0)
        m_listedFolder = 0;
    GetAddress();
}

void frmMain::RetrieveRootList()
{
    ListFolder(0);
}

QString frmMain::RootNodeText() const
{
    return treeModel->FolderText(0);
}

void frmMain::RootNameChanged()
{
    // Remembered before the model is given its catalog again, since that can lose the tree's
    // current node and its open folders.
    const int listed = m_listedFolder;
    // Keeps the selection handler from listing folders while the model is being set again.
    m_selectingTree = true;
    treeModel->SetCatalog(treeModel->Catalog());
    m_selectingTree = false;
    if (TreeNodeCount() > 0) {
        TreeView1->expand(treeModel->IndexOfFolder(0));
        // With no folder listed, -1 becomes 0 and the root is selected.
        SelectTreeFolder(std::max(listed, 0));
    }
}

void frmMain::SelectFoldersTab()
{
    SelectTab(0);
}

void frmMain::ViewRefresh()
{
    mnuViewRefresh_Click();
}

// --- DiskStatusView ------------------------------------------------------------

void frmMain::PumpMessages()
{
    m_busy->PumpMessages();
}

void frmMain::SetWaitCursor(bool wait)
{
    // Qt keeps override cursors on a stack, so each call with true needs one with false, or the
    // wait cursor stays.
    if (wait)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void frmMain::ShowDiskStatusPicture(int status, const QString &tooltip)
{
    m_panel[6]->setPixmap(DiskStatusImage(status));
    m_panel[6]->setToolTip(tooltip);
    // The status number is kept on the label, as it cannot be read back from the picture.
    m_panel[6]->setProperty("diskStatus", status);
}

void frmMain::ShowWarning(const QString &message)
{
    m_services.prompts->ShowMessage(MessageKind::Warning, message);
}

// --- StartupHost ---------------------------------------------------------------

QString frmMain::LongPath(const QString &path)
{
    const QFileInfo info(path);
    // An empty result says that the path is empty or does not exist; a path that exists comes back
    // in absolute form.
    return !path.isEmpty() && info.exists() ? info.absoluteFilePath() : QString();
}

bool frmMain::OpenCatalog(QString &path)
{
    // The path is passed by reference, so the operation can hand a different one back to the
    // caller.
    const bool opened = m_operations->OpenCatalog(path);
    if (opened) {
        // The caption and the loaded state come first, then the changed mark is cleared, so a
        // catalog just opened does not count as modified.
        SetCaption(CatalogCaption());
        CatalogLoaded(true);
        CatalogChanged(false);
        m_listedFolder = 0;
    } else {
        SetStatusText(1, QStringLiteral("Ready"));
    }
    return opened;
}

void frmMain::ShowSearchWindow()
{
    // Hooks are optional: when nobody has set one, the command does nothing.
    if (hooks.searchWindow)
        hooks.searchWindow();
}

void frmMain::OpenSearchList(const QString &path)
{
    if (hooks.openSearchList)
        hooks.openSearchList(path);
}

bool frmMain::CopyFileOver(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // The source is read whole before the target is touched, so a source that cannot be opened
    // leaves the target as it was. The file has to fit in memory.
    const QByteArray bytes = in.readAll();
    return WriteWholeFile(target, {QByteArrayView(bytes)});
}

void frmMain::LoadFavorites()
{
    m_favoritesCommands->LoadFavorites(QString());
}

void frmMain::SetProgressWindow(ProgressWindow *progress)
{
    // Scans and the other operations have separate environments, and both must show the same
    // progress window.
    m_scanEnv.progress = progress;
    m_opsEnv.progress = progress;
}

void frmMain::SetArchivePrompts(ArchivePrompts *prompts)
{
    m_scanEnv.archivePrompts = prompts;
}

void frmMain::GetSource(const QString &folder)
{
    // ScanSource may change its argument, so it gets a copy; whether the scan succeeded is not
    // reported here.
    QString source = folder;
    ScanSource(source);
}

bool frmMain::ScanSource(QString &path, bool *lacking)
{
    // Options and volumes are taken afresh for each scan, so changed settings and newly mounted
    // disks count without a restart.
    m_scanEnv.options = ScanOptions::FromSettings(m_settings);
    m_scanEnv.sources.volumes = CurrentVolumes();
    m_scanEnv.sources.drives = m_driveTable;
    FileDialogProvider *dialogs = m_services.dialogs;
    m_scanEnv.sources.browseForFolder = [dialogs, this](const QString &prompt) {
        return BrowseForFolder(*dialogs, prompt, m_settings.openPath);
    };
    std::unique_ptr<ThumbnailMaker> maker;
    m_scanEnv.makeThumbnail = [this, &maker](const QString &path, bool pictureMode) {
        // The maker is created at the first picture and kept for the rest of the scan, so a scan
        // without pictures never makes one. Its quality, drive type and colour are read at that
        // moment.
        if (!maker) {
            ThumbnailSettings settings;
            settings.thumbQuality = m_settings[ThumbQuality];
            settings.driveType = m_catalog->record.header.driveType;
            settings.windowColour = QApplication::palette().color(QPalette::Base);
            maker = std::make_unique<ThumbnailMaker>(*m_catalog, settings, nullptr);
        }
        maker->MakeThumbnail(path, pictureMode);
    };
    DataCollection collection(m_scanEnv);
    const bool scanned = collection.GetSource(path);
    // Callers that have no use for this answer pass null.
    if (lacking)
        *lacking = collection.Lacking();
    // The function holds a reference to the local maker, so it has to be dropped before that
    // variable goes out of scope.
    m_scanEnv.makeThumbnail = nullptr;
    return scanned;
}

void frmMain::ReclaimShellIntegration()
{
    // The namespace is needed: without it the name would find this method and not the free
    // function.
    tamso::ReclaimShellIntegration(m_settings, m_services.paths.appFolder, m_services.paths.portableMode);
}

void frmMain::ShowTip()
{
    if (hooks.showTip)
        hooks.showTip();
}

bool frmMain::PathExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// --- bars -----------------------------------------------------------------------

QToolButton *frmMain::ToolbarButton(const QString &key) const
{
    // Keys are looked up in the two button bars only; the menu bar is not searched, and an unknown
    // key gives null.
    for (cToolbar *bar : {cToolbar2, cToolbar3})
        if (bar->ButtonIndex(key) >= 0)
            return qobject_cast<QToolButton *>(bar->ButtonWidget(key));
    return nullptr;
}

void frmMain::SetButtonEnabled(const QString &key, bool enabled)
{
    for (cToolbar *bar : {cToolbar2, cToolbar3})
        if (bar->ButtonIndex(key) >= 0)
            bar->SetButtonEnabled(key, enabled);
}

void frmMain::ToolbarButtonClick(const QString &key)
{
    // Going through the menu item means a disabled command stays disabled from its button as well.
    auto trigger = [this](const char *item) {
        QAction *action = m_menus->Item(QLatin1String(item));
        if (action && action->isEnabled())
            action->trigger();
    };
    // Some keys call a method directly, some go through their menu item and some through a hook.
    // "view" has no branch because its whole button opens a menu, which DropDownPress handles.
    if (key == QLatin1String("new"))
        StartNewCatalog();
    else if (key == QLatin1String("open"))
        OpenCatalogWithDialog();
    else if (key == QLatin1String("save"))
        SaveOpenCatalog();
    else if (key == QLatin1String("print"))
        trigger("mnuFilePrint");
    else if (key == QLatin1String("back"))
        GoBack();
    else if (key == QLatin1String("forward"))
        GoForward();
    else if (key == QLatin1String("up"))
        GoUpOneLevel();
    else if (key == QLatin1String("search"))
        trigger("mnuSearchDialog");
    else if (key == QLatin1String("options"))
        trigger("mnuOptionsGeneral");
    else if (key == QLatin1String("refresh"))
        mnuViewRefresh_Click();
    else if (key == QLatin1String("properties"))
        ShowCatalogProperties();
    else if (key == QLatin1String("help"))
        trigger("mnuHelpContents");
    else if (key == QLatin1String("fave")) {
        if (hooks.addToFavorites)
            hooks.addToFavorites();
    } else if (key == QLatin1String("comment")) {
        if (hooks.addComment)
            hooks.addComment();
    } else if (key == QLatin1String("verify")) {
        if (hooks.verifyDialog)
            hooks.verifyDialog();
    } else if (key == QLatin1String("update"))
        UpdateCatalogInit();
    else if (key == QLatin1String("password")) {
        if (hooks.changePassword)
            hooks.changePassword();
    }
}

QMenu *frmMain::ToolbarDropDownMenu(const QString &key)
{
    if (key == QLatin1String("search"))
        return m_menus->Menu(QStringLiteral("mnuSearch"));
    if (key == QLatin1String("options"))
        return m_menus->Menu(QStringLiteral("mnuOptions"));
    if (key == QLatin1String("comment"))
        return m_menus->Menu(QStringLiteral("mnuComments"));
    if (key == QLatin1String("view")) {
        // The button shows a shorter View menu, but it is the same menu object as in the menu bar.
        // Whoever asks for it must show the hidden entries again after it closes.
        ShowViewMenuExtras(false);
        return m_menus->Menu(QStringLiteral("mnuView"));
    }
    return nullptr;
}

void frmMain::ShowViewMenuExtras(bool visible)
{
    for (const char *name : {"mnuViewToolbars", "mnuViewStatusBar", "sepView", "mnuViewTreeExpand",
                             "mnuViewTreeCollapse", "sepView1", "sepView3", "mnuViewRefresh"})
        if (QAction *item = m_menus->Item(QLatin1String(name)))
            item->setVisible(visible);
}

void frmMain::Popup(QMenu *menu, const QPoint &globalPos)
{
    // exec blocks until the menu is closed, and callers depend on that to tidy up afterwards.
    if (menu)
        menu->exec(globalPos);
}

void frmMain::mnuViewTBStandard_Click()
{
    // The menu item has already changed its check mark by now, so it is enough to apply all three
    // again.
    ApplyToolbarBands();
}

void frmMain::mnuViewTBAdvance_Click()
{
    ApplyToolbarBands();
}

void frmMain::mnuViewTBAddress_Click()
{
    ApplyToolbarBands();
}

void frmMain::ApplyToolbarBands()
{
    // The check marks are the one record of which bars are wanted; the bands are only made to
    // follow them.
    cReBar1->SetBandVisible(1, m_menus->Item(QStringLiteral("mnuViewTBStandard"))->isChecked());
    cReBar1->SetBandVisible(2, m_menus->Item(QStringLiteral("mnuViewTBAdvance"))->isChecked());
    cReBar1->SetBandVisible(3, m_menus->Item(QStringLiteral("mnuViewTBAddress"))->isChecked());
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The size of a minimised window says nothing about the panes, and adjusting to it would spoil
    // their widths.
    if (isMinimized())
        return;
    cReBar1->SetBandChildMinWidth(1, 530);
    // A tree pane wider than the window shrinks to a third of it.
    const QList<int> sizes = splitter->sizes();
    // In a window 400 pixels wide this gives 133 to the tree and 267 to the list; taking the rest
    // by subtraction loses no pixel to rounding.
    if (!sizes.isEmpty() && sizes.front() > width())
        splitter->setSizes({width() / 3, width() - width() / 3});
}

void frmMain::mnuViewStatusBar_Click()
{
    QAction *item = m_menus->Item(QStringLiteral("mnuViewStatusBar"));
    m_statusBarVisible = item->isChecked();
    StatusBar1->setVisible(m_statusBarVisible);
}

// --- keys -------------------------------------------------------------------------

bool frmMain::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Returns true when the key is used up, which stops it from reaching the widget with the
    // focus.
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // Returns true even when the item is disabled, so a shortcut that cannot run now is swallowed
    // and not typed into a widget.
    auto whenEnabled = [this](const char *item) {
        QAction *action = m_menus->Item(QLatin1String(item));
        if (action && action->isEnabled())
            action->trigger();
        return true;
    };
    // Alt combinations are left to the menus and their mnemonics.
    if (alt)
        return false;
    if (ctrl && !shift) {
        switch (key) {
        case Qt::Key_Tab:
            // There are two tabs, so going forward and going back are the same step.
            SelectTab(CurrentTab() == 0 ? 1 : 0);
            return true;
        case Qt::Key_A:
            SelectAllInActiveList();
            return true;
        case Qt::Key_F:
            if (hooks.findInOpenedCatalog)
                hooks.findInOpenedCatalog();
            return true;
        case Qt::Key_N:
            return whenEnabled("mnuFileNew");
        case Qt::Key_O:
            return whenEnabled("mnuFileOpen");
        case Qt::Key_P:
            return whenEnabled("mnuFilePrint");
        case Qt::Key_S:
            return whenEnabled("mnuFileSave");
        case Qt::Key_W:
            return whenEnabled("mnuFileClose");
        case Qt::Key_F2:
            return whenEnabled("mnuCommentsCatDesc");
        default:
            return false;
        }
    }
    if (ctrl && shift) {
        if (key == Qt::Key_F) {
            if (hooks.findInDefaultList)
                hooks.findInDefaultList();
            return true;
        }
        // Qt reports Tab pressed with Shift as Backtab, so a test for Key_Tab would not match
        // here.
        if (key == Qt::Key_Backtab) {
            SelectTab(CurrentTab() == 0 ? 1 : 0);
            return true;
        }
        return false;
    }
    if (shift)
        return false;
    switch (key) {
    case Qt::Key_F1:
        return whenEnabled("mnuHelpContents");
    case Qt::Key_F2:
        // What the menu item does, with its checks.
        return whenEnabled("mnuCommentsAdd");
    case Qt::Key_F3:
        if (hooks.findFavorites)
            hooks.findFavorites();
        return true;
    case Qt::Key_F5:
        return whenEnabled("mnuViewRefresh");
    default:
        return false;
    }
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // A drag of the favorites owns the mouse until it ends, wherever it is
    // let go: a press on the splitter comes after it, and the splitter moves
    // again (a drag let go outside the favorites tree leaves it armed).
    if (event->type() == QEvent::MouseButtonPress && watched == splitter->handle(1))
        SetFavoritesDragArmed(false);
    // A click beside the rows of the file list (which clears the selection)
    // brings back what the status bar says of the whole list.
    if (event->type() == QEvent::MouseButtonRelease
        && (watched == ListView1->iconView->viewport() || watched == ListView1->detailView->viewport())) {
        // The event arrives at the viewport, whose parent is the view that can say whether a row
        // lies under the mouse.
        auto *view = static_cast<QAbstractItemView *>(static_cast<QWidget *>(watched)->parentWidget());
        // Said once the view has taken the click, which clears the selection.
        if (!view->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).isValid())
            QTimer::singleShot(0, this, [this] { ListClickStatus(); });
    }
    // Key events also pass through objects that are not widgets, such as the native window, and
    // those must not be cast.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // Keys in dialogs and other windows are left alone, and no shortcut may start a command
        // while an operation runs. The checks below go from the narrowest claim on a key to the
        // widest, so their order decides who gets it.
        if (widget->window() == this && !m_busy->IsBusy()) {
            auto *key = static_cast<QKeyEvent *>(event);
            // A name being edited in the favorites takes every key typed
            // (Ctrl+A selects its text, F5 does not end the edit).
            if (favoritesPanel && favoritesPanel->KeysOfNameEdit(watched))
                return QMainWindow::eventFilter(watched, event);
            // The favorites tree and list have keys of their own (F2 there
            // renames).
            if (favoritesPanel && favoritesPanel->KeyPressed(watched, key->key(), key->modifiers()))
                return true;
            // Ctrl+A in a text box selects the box's text, not the rows
            // of the list: the typing goes on in the box.
            if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier && IsTextBox(watched)) {
                SelectAllText(widget);
                return true;
            }
            // The window's shortcuts are tried before the keys of the list and the address box.
            if (HandleKey(key->key(), key->modifiers()))
                return true;
            // The file list's own keys: Enter opens, Backspace goes up.
            if ((watched == ListView1->iconView || watched == ListView1->detailView)
                && key->modifiers() == Qt::NoModifier) {
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    ListDoubleClick();
                    return true;
                }
                if (key->key() == Qt::Key_Backspace) {
                    GoUpOneLevel();
                    return true;
                }
            }
            if (watched == txtAddress && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                // Since the key is used up here, the box does not also emit returnPressed, and the
                // address is entered once.
                AddressEnter();
                return true;
            }
        }
    }
    // Put off until the event has been dealt with, because the box's own handling of the focus
    // could otherwise undo the selection.
    if (event->type() == QEvent::FocusIn && watched == txtAddress)
        QTimer::singleShot(0, txtAddress, &QLineEdit::selectAll);
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::changeEvent(QEvent *event)
{
    // The event comes both when the window gains and when it loses activation; only gaining it
    // matters here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        ApplyToolbarBands();
        // Back in the window with nothing running: no progress bar is left.
        if (m_busy->IdleFlag() && !m_busy->IsBusy() && !QGuiApplication::overrideCursor())
            ShowProgress(false);
    }
    QMainWindow::changeEvent(event);
}

// --- close and shutdown ------------------------------------------------------------

bool frmMain::QueryUnload()
{
    // The checks run from those that forbid closing outright to the one that asks the user, so
    // nobody is asked to save a catalog when the window cannot close anyway.
    if (!SearchIdle()) {
        m_services.prompts->ShowMessage(MessageKind::Critical,
                                        QStringLiteral("Unable to perform requested operation.\r\n\r\n"
                                                       "Another Tamsorin operation is running."));
        // An existing search window is brought to the front so the user sees what is still
        // running; failing that, the hook is asked to show it.
        if (hooks.searchWindowHandle)
            RestoreAndActivate(hooks.searchWindowHandle());
        else if (hooks.searchWindow)
            hooks.searchWindow();
        return false;
    }
    if (m_busy->IsBusy())
        return false;
    // The answer to the save question decides: false keeps the window open.
    return SaveConfirmed();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Once shutdown is done, as after ResetToDefaults, the window closes without further
    // questions.
    if (m_shutDown) {
        event->accept();
        return;
    }
    if (!QueryUnload()) {
        event->ignore();
        return;
    }
    Shutdown();
    event->accept();
}

void frmMain::ResetToDefaults()
{
    // Three folder paths are set aside so they can survive the reset of everything else.
    m_kept = {m_settings.openPath, m_settings.savePath, m_settings.copyPath};
    CloseCatalog(*m_catalog, this, m_services.paths.appTitle, &m_busy->TotalSize);
    Shutdown();
    m_restart = true;
    // Shutdown has already set m_shutDown, so closeEvent accepts at once and asks nothing.
    close();
    // Comes last because Shutdown writes the settings file; removed any earlier, it would be back.
    QFile::remove(m_services.paths.settingsPath);
}

void frmMain::Shutdown()
{
    // Makes a second call harmless, for instance when closing follows a reset.
    if (m_shutDown)
        return;
    SetStatusText(1, QStringLiteral("Closing..."));
    // No disc check may start while the catalog is being taken down.
    Timer1->stop();
    m_favoritesCommands->SaveFavorites(QString());
    // With nothing in the tree there is no catalog to remember. The path is cleared before
    // WriteSettings so that an old one is not stored.
    if (TreeNodeCount() == 0)
        m_catalog->currentCatalogPath.clear();
    bool saved = WriteSettings();
    // A window that is not on screen has no layout worth keeping. The save stands before "&&
    // saved" so that it still runs when writing the settings has failed.
    if (isVisible())
        saved = SaveMainLayout(m_services.paths.settingsPath, LayoutSnapshot()) && saved;
    // Said once, for whatever settings or list file of the program could not
    // be written while the window was open.
    if ((!saved || FailedSettingsWrites() > m_failedSettingsWrites) && m_services.prompts)
        m_services.prompts->ShowMessage(MessageKind::Warning, QStringLiteral("The settings could not be saved to '")
                                                                  + m_services.paths.settingsPath + QStringLiteral("'."));
    // Follows WriteSettings, which still needs the path of the open catalog.
    CloseCatalog(*m_catalog, this, m_services.paths.appTitle, &m_busy->TotalSize);
    // Tells closeEvent and the destructor that the catalog is closed and nothing is left to save.
    m_shutDown = true;
    // The search window goes with the main window; closing it keeps its
    // layout and its search list.
    if (hooks.searchWindowHandle)
        if (QWidget *search = hooks.searchWindowHandle(); search && search->isVisible())
            search->close();
}

} // namespace tamso
