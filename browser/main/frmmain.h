// The main window of tamso: the bars at the top (menu bar, Standard and
// Advanced tool bars, address bar), the folder tree and favorites on the
// left, the file list on the right and the status bar with its progress bar.
//
// The window is the catalog core's MainWindow, RecentMenu, CatalogView and
// DiskStatusView.  Every question it asks goes through the Prompts and the
// file dialogs it is given, so tests answer them from a script.  Commands
// whose dialogs live in other windows (new catalog, options, search,
// comments, export, print, properties...) are reached through Hooks: an item
// whose hook is not set stays disabled.
#pragma once

#include "browser/main/main_menu.h"
#include "scan/operations/catalog_operations.h"
#include "catalog/favorites_commands.h"
#include "catalog/favorites_list.h"
#include "catalog/favorites_model.h"
#include "catalog/recent_catalogs.h"
#include "common/services.h"
#include "catalog/settings.h"
#include "catalog/startup.h"
#include "common/widgets/cprogressbar.h"
#include "platform/file_ops.h"
#include "platform/mount_watcher.h"
#include "scan/views/catalog_listing.h"
#include "scan/views/catalog_tree_model.h"
#include "scan/views/file_list_model.h"
#include "scan/views/file_list_view.h"
#include "scan/views/tile_images.h"
#include "scan/volumes/drive_info.h"
#include "scan/walk/catalog_scan.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;

namespace tamso {

class Desktop;
class FavoritesPanel;
class cReBar;
class cToolbar;
class FileDialogProvider;

// A name a catalog file can have: not empty, no folder separator, not one
// of the folder names "." and "..".
bool ValidCatalogName(const QString &name);

// What the window is given by the program (or by a test).
struct MainServices {
    ProgramPaths paths;
    Prompts *prompts = nullptr;           // required
    FileDialogProvider *dialogs = nullptr; // required
    FileOpsPrompt *fileOpsPrompt = nullptr; // clashes of Move and Copy; none: skipped
    Desktop *desktop = nullptr;           // CurrentDesktop() when none
    // The mounted volumes (the disc status, finding a catalog's disc).
    std::function<VolumeList()> volumes;
    // The drive table (InitDrives); ReadDriveTable() when none.
    std::function<DriveTable()> drives;
    // The documents folder, the default of the three remembered folders.
    QString documentsFolder;
};

// The entry points of commands whose windows other parts of the program
// build.  A command whose hook is empty has its menu item and button
// disabled.
struct MainHooks {
    std::function<void()> newCatalogDialog;      // File > New with the dialog (ShowNew)
    // The new-catalog dialog on an inserted disc's mount point (after the
    // save question).
    std::function<void(const QString &root)> newCatalogOnDisc;
    std::function<void()> saveTreeDialog;        // File > Save Tree
    std::function<void()> exportDialog;          // File > Export
    std::function<void()> printDialog;           // File > Print
    std::function<void()> propertiesDialog;      // File > Properties (Summary tab)
    std::function<void()> updateDialog;          // the update dialog of Update Catalog
    std::function<void()> verifyDialog;          // Tools > Verify Catalog
    std::function<void()> columnChooser;         // View > Choose Column Details
    std::function<void()> searchWindow;          // Search > Open Search Window
    std::function<QWidget *()> searchWindowHandle; // the search window when it exists
    // A catalog file was renamed or moved: the search window's list follows it.
    std::function<void(const QString &oldPath, const QString &newPath)> searchWindowCatalogMoved;
    std::function<void(const QString &path)> openSearchList; // a search list given at start
    std::function<void()> showTip;               // the tip of the day at start
    std::function<void()> findInOpenedCatalog;   // Search > Find in Opened Catalog
    std::function<void()> findInDefaultList;     // Search > Find in Default Search List
    std::function<void()> addComment;            // Comments > Add/Remove Comment, F2
    std::function<void()> getAllComments;
    std::function<void()> deleteAllComments;
    std::function<void()> catalogDescription;    // Ctrl+F2
    std::function<void()> addToFavorites;
    std::function<void()> openFavorites;
    std::function<void()> saveFavoritesAs;
    std::function<void()> updateFavorites;
    std::function<void()> exportFavorites;
    std::function<void()> findFavorites;         // F3
    std::function<void()> viewLog;
    std::function<void()> renameVolumeLabel;
    std::function<void()> changePassword;
    std::function<void()> playlist;
    std::function<void()> extractThumbnails;
    std::function<void()> batchExport;
    std::function<void()> driveLetterWizard;
    std::function<void()> migrationWizard;
    std::function<void()> buildPortable;
    std::function<void(int tab)> options;        // 0 configuration, 1 general, 2 catalog, 3 shell, 4 paths
    std::function<void()> setDefaults;
    std::function<void(const QString &topic)> help;  // "" contents, "search", or a page name
    std::function<void()> onlineHelp, sendFeedback, donate, about;
    // The archive view: list a catalogued archive's entries, open an entry.
    std::function<void(int folder, int file)> showArchiveListing;
    std::function<void(int row)> openArchiveEntry;
    // The folder tree and file list popups' disc actions, by item name.
    std::function<void(const QString &item)> popupCommand;
    // A disc was inserted (AutoIndex): the handler decides what to do.
    std::function<void(const DriveEntry &drive)> discArrived;
};

class frmMain : public QMainWindow,
                public MainWindow,
                public RecentMenu,
                public CatalogView,
                public DiskStatusView,
                public StartupHost {
    Q_OBJECT
public:
    explicit frmMain(MainServices services, QWidget *parent = nullptr);
    ~frmMain() override;

    // --- the program around the window ---------------------------------
    MainHooks hooks;
    // Enables and disables the items again after hooks were set.
    void HooksChanged();

    AppSettings &Settings() { return m_settings; }
    // Reads the settings file into Settings() and the last catalog, and
    // keeps what it read: another program may run beside this one, so the
    // settings are written back only where this window changed them.
    void ReadSettings();
    // A catalog file the program renamed or moved stays in the searches: the
    // default and the last search list and the search window's list name
    // the new path.
    void SearchListsFollow(const QString &oldPath, const QString &newPath);
    // Writes the settings this window changed since it read or wrote them
    // (Options closed with OK, the exit).  False when a key could not be
    // written.
    bool WriteSettings();
    RecentCatalogs &Recent() { return *m_recent; }
    FavoritesList &Favorites() { return m_favorites; }
    FavoritesCommands &FavoritesCmds() { return *m_favoritesCommands; }
    CatalogOperations &Operations() { return *m_operations; }
    OpenCatalogState &Catalog() { return *m_catalog; }
    const MainServices &Services() const { return m_services; }
    MainMenus &Menus() { return *m_menus; }
    // The file list's pictures (the icon of a file name, the folder image);
    // the search window's results show the same.
    ListImageSource &ListImages() { return *m_images; }

    // Start-up: the settings were loaded into Settings(); reads the recent
    // and favorites lists (the window's Load) and applies the saved layout.
    void Load();
    void ApplyLayout(const MainLayout &layout);
    MainSnapshot LayoutSnapshot() const;
    // Shows the file list's columns of a stored layout, the name column
    // first, each at its stored width (the default width for none or 0) or
    // wider where its header, a date or a size would show cut.  The start
    // and the column chooser both size the columns this way.
    void ApplyListColumns(const std::vector<ShownColumn> &columns);

    // --- MainWindow -----------------------------------------------------
    void SetStatusText(int panel, const QString &text) override;
    void SetStatusPanelsVisible(bool visible) override;
    void ShowProgress(bool show) override;
    void SetProgressMax(double max) override;
    void SetProgressValue(double value) override;
    void SetCaption(const QString &caption) override;
    void Show() override;
    bool IsVisible() const override;
    void Refresh() override;
    void CatalogLoaded(bool loaded) override;
    void CatalogChanged(bool changed) override;
    bool SaveConfirmed() override;
    int TreeNodeCount() const override;
    int ListItemCount() const override;
    void ClearCatalogView() override;
    void ShowDiskStatusIdle() override;
    void SetDiscTimerEnabled(bool enabled) override;

    // --- RecentMenu -----------------------------------------------------
    void SetRecentItem(int index, const QString &caption, bool visible, bool enabled) override;

    // --- CatalogView ----------------------------------------------------
    void RetrieveDataTree() override;
    void RetrieveRootList() override;
    QString RootNodeText() const override;
    void RootNameChanged() override;
    void SelectFoldersTab() override;
    void ViewRefresh() override;

    // --- DiskStatusView -------------------------------------------------
    void PumpMessages() override;
    void SetStatusText(const QString &text) override { SetStatusText(1, text); }
    void SetWaitCursor(bool wait) override;
    void ShowDiskStatusPicture(int status, const QString &tooltip) override;
    void ShowWarning(const QString &message) override;

    // --- StartupHost ----------------------------------------------------
    QString LongPath(const QString &path) override;
    bool OpenCatalog(QString &path) override;
    void ShowSearchWindow() override;
    void OpenSearchList(const QString &path) override;
    bool CopyFileOver(const QString &source, const QString &target) override;
    void LoadFavorites() override;
    void GetSource(const QString &folder) override;
    // Scans a drive or folder into the open catalog ("" asks for one); path
    // comes back as scanned.  False when the source failed its checks.
    bool ScanSource(QString &path, bool *lacking = nullptr);
    // The progress window of the scan and the catalog operations.
    void SetProgressWindow(ProgressWindow *progress);
    // Where a scan asks for an archive's password or next volume.
    void SetArchivePrompts(ArchivePrompts *prompts);
    void ReclaimShellIntegration() override;
    void ShowTip() override;
    bool PathExists(const QString &path) override;

    // --- catalog file commands -----------------------------------------
    void StartNewCatalog();
    void OpenCatalogWithDialog();
    bool OpenCatalogFile(const QString &path);
    void CloseOpenCatalog();
    void SaveOpenCatalog();
    void SaveOpenCatalogAs();
    void ImportOlderCatalog();
    void MoveCatalogFile();
    void CopyCatalogFile();
    void RenameCatalogFile();
    void DeleteCatalogFile();
    void ShowCatalogProperties();
    void SaveTreeCommand();
    void UpdateCatalogInit();
    void OpenRecentFile(int index);
    void ForgetMissingCatalog();
    // Saves the catalog to path ("" asks for a name); true when it is in
    // its file now.
    bool SaveCatalogTo(const QString &path);
    // The caption for the open catalog ("Tamsorin - disc.tmc").
    QString CatalogCaption() const;

    // Starts a program of the program folder with an argument list (each
    // one argument whatever it holds); a failure is said in a box.
    bool StartProgram(const QString &program, const QStringList &arguments);

    // --- navigation -----------------------------------------------------
    void GoBack();
    void GoForward();
    void GoUpOneLevel();
    void GetAddress();
    // The address bar's Enter.
    bool AddressEnter();
    void ExpandOrCollapseTree(bool expand);
    // Widens the folder tree's column to its widest shown name (at least
    // the pane's width); waits while a long operation runs.
    void FitTreeColumn();
    void SelectAllInActiveList();
    void mnuViewRefresh_Click();
    // A folder of the tree chosen by the user (mouse or keys).
    void TreeNodeClick(int folder);
    // Double-click or Enter in the file list.
    void ListDoubleClick();
    // Shows the file list popup's items that fit the row (folder, file,
    // archive).
    void ShapeListPopup(int row);
    // A left click in the file list: the type and size of the row.
    void ListClickStatus();
    void InitDrives();
    // The drive table InitDrives read.
    const DriveTable &Drives() const { return m_driveTable; }
    void DiscTimerTick();
    int iNodeSelected() const { return m_listedFolder + 1; }
    int ListedFolder() const { return m_listedFolder; }
    const QStringList &BackHistory() const { return m_backHistory; }
    const QStringList &ForwardHistory() const { return m_forwardHistory; }
    // 0 while the list shows a catalog folder, 1 to 5 while it shows an
    // archive's entries (zip, rar, cab, 7z, ace); the archive view sets it
    // together with ListView1->ShowArchive(true).
    int ArchiveViewKind() const { return m_archiveViewKind; }
    // The selected rows of the file list, first to last, each once.
    QList<int> SelectedListRows() const;
    // A newly listed archive comes unsorted, in its own order.
    void SetArchiveViewKind(int kind)
    {
        m_archiveViewKind = kind;
        m_archiveSortColumn = -1;
        m_archiveSortOrder = Qt::AscendingOrder;
    }
    // Stepping into an archive: the address bar's text goes onto the back
    // history unless it is the last address there already.
    void PushAddressToBackHistory();
    // The folder selected in the tree (-1 for none).
    int SelectedFolder() const;
    void SelectTab(int tab);
    int CurrentTab() const;
    // While a drag from the favorites panel is armed the splitter between
    // the panes does not move.
    void SetFavoritesDragArmed(bool armed);

    // --- view modes and sorting ----------------------------------------
    void SetListViewMode(ListViewMode mode);
    void SortListview(int column, bool changeOrder);
    ListViewMode CheckedViewMode() const;
    bool bThumbnail = false;
    QString SortKey() const { return m_sortKey; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    // --- bars -----------------------------------------------------------
    void mnuViewTBStandard_Click();
    void mnuViewTBAdvance_Click();
    void mnuViewTBAddress_Click();
    void mnuViewStatusBar_Click();
    void ApplyToolbarBands();
    void ShowViewMenuExtras(bool visible);
    // Runs the command of a tool bar button by key ("open", "back", ...).
    void ToolbarButtonClick(const QString &key);
    // The arrow of a drop-down button: the menu it pops up.
    QMenu *ToolbarDropDownMenu(const QString &key);
    QToolButton *ToolbarButton(const QString &key) const;
    void SetButtonEnabled(const QString &key, bool enabled);
    // The key table; true when the key was taken.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    // --- reset to defaults ---------------------------------------------
    // Options > Set Installation Defaults: closes the catalog, unloads the
    // window (favorites, settings and layout are saved), deletes the
    // settings file and asks the program to start again as at launch,
    // keeping the three remembered folders.
    struct KeptFolders {
        QString openPath, savePath, copyPath;
    };
    void ResetToDefaults();
    bool RestartRequested() const { return m_restart; }
    const KeptFolders &Kept() const { return m_kept; }

    // --- shutdown -------------------------------------------------------
    // The close request: false when refused (a search or an operation
    // runs, or the user cancelled the save question).
    bool QueryUnload();
    // Saves favorites, settings and layout and closes the catalog.
    void Shutdown();
    QString StatusText(int panel) const;
    bool StatusPanelsShown() const;
    bool ProgressShown() const;

    // --- controls -------------------------------------------------------
    cReBar *cReBar1;
    cToolbar *cToolbar1; // the menu bar
    cToolbar *cToolbar2; // Standard
    cToolbar *cToolbar3; // Advanced
    QLineEdit *txtAddress;
    QWidget *picTree;
    QTabBar *Tab1;
    QStackedWidget *treeStack;
    QTreeView *TreeView1;
    QTreeView *TreeView2;
    QSplitter *splitter;
    QStackedWidget *listStack;
    FileListView *ListView1;
    QTreeView *ListView2;
    QTreeView *lvDummy;
    QStatusBar *StatusBar1;
    QTimer *Timer1;
    cProgressBar ProgressBar1;

    CatalogTreeModel *treeModel;
    FileListModel *listModel;
    ArchiveEntryModel *archiveModel; // an archive's entries in ListView1
    FavoritesTreeModel *favoritesTreeModel;
    CatalogListModel *favoritesListModel;
    FavoritesPanel *favoritesPanel = nullptr; // the tree and list of the Favorites tab

signals:
    void CatalogStateChanged();
    // The window is being taken down: helpers it owns go after it, and
    // must no longer call it then.
    void TearingDown();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void EnterHistoryAddress(QStringList &history, const QString &address);
    void BuildControls();
    void BuildBars();
    void BuildStatusBar();
    void ConnectMenus();
    void UpdateCommandStates();
    void SetupOperations();
    void SetupListing();
    void Popup(QMenu *menu, const QPoint &globalPos);
    void TreeContextMenu(const QPoint &pos);
    void ListContextMenu(const QPoint &pos);
    void ListKey(int key);
    void RecordAddressLeft(const QString &key);
    void ListFolder(int folder);
    void SelectTreeFolder(int folder);
    // Scrolls the tree both ways until the node's picture and name show: a
    // folder nested deep is indented far past the pane's right edge.  With
    // startHidden, only a node whose picture is out of sight moves sideways.
    void RevealTreeNode(const QModelIndex &index, bool startHidden = false);
    void TreeScrollRangeChanged();
    QString FolderKey(int folder) const;
    void FavoritesStatus();
    void RestoreSelection(int row);
    // The file name of a path or "Untitled".
    QString CatalogName() const;
    void MoveToRecentTop();
    void BringToFront();
    int RecentSlotOf(const QString &path) const;
    void RemoveRecentPath(const QString &path);
    void FavoritesFollow(const QString &oldPath, const QString &newPath);
    bool CheckCatalogFileExists();
    PathStyle CatalogStyle() const;
    VolumeList CurrentVolumes() const;
    void CheckDiskStatusNow();
    Desktop &TheDesktop() const;

    MainServices m_services;
    AppSettings m_settings;
    SettingsBaseline m_settingsBaseline;
    OpenCatalogState *m_catalog;
    BusyState *m_busy;
    std::unique_ptr<MainMenus> m_menus;
    std::unique_ptr<RecentCatalogs> m_recent;
    FavoritesList m_favorites;
    std::unique_ptr<FavoritesCommands> m_favoritesCommands;
    CatalogOperationsEnvironment m_opsEnv;
    std::unique_ptr<CatalogOperations> m_operations;
    ScanEnvironment m_scanEnv;
    std::unique_ptr<CatalogListing> m_listing;
    FileIcons m_fileIcons;
    FileThumbs m_fileThumbs;
    std::unique_ptr<TileListImages> m_images;
    DriveTable m_driveTable;

    QLabel *m_panel[7] = {};
    QWidget *m_progressHolder = nullptr;
    QStringList m_backHistory;
    QStringList m_forwardHistory;
    int m_listedFolder = -1;
    int m_treeChangeFolder = -1; // the node made current by the last click or key
    int m_archiveViewKind = 0;
    // How the archive view's entries were last sorted (-1: as listed).
    int m_archiveSortColumn = -1;
    Qt::SortOrder m_archiveSortOrder = Qt::AscendingOrder;
    bool m_collapsingAll = false;
    QTimer *m_treeFit = nullptr;
    // The node chosen by a command is shown again once the column is fitted.
    bool m_revealAfterFit = false;
    bool m_selectingTree = false;
    bool m_loaded = false;
    bool m_fileExists = false;
    bool m_shutDown = false;
    // Failed writes of the settings and list files before this window came.
    int m_failedSettingsWrites = FailedSettingsWrites();
    bool m_statusBarVisible = true;
    QString m_sortKey = QStringLiteral("name");
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_restart = false;
    KeptFolders m_kept;
};

} // namespace tamso
