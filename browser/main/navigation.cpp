// The folder view of the main window: which commands are enabled, moving
// through the catalog (tree, list, address bar, Back, Forward, Up), the
// popups, whole-tree expand and collapse, the list's view modes and sorting,
// the tabs and the disc status timer.
#include "browser/main/frmmain.h"

#include "catalog/busy_state.h"
#include "common/path_helpers.h"
#include "common/size_text.h"
#include "controls/list_view_sort.h"
#include "platform/desktop.h"
#include "platform/drive_table.h"
#include "platform/rebase_path.h"
#include "scan/views/list_texts.h"
#include "scan/views/tree_view_folder_tree.h"
#include "scan/volumes/tree_report.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace tamso {

namespace {

// The comparison is exact, so the caller passes an extension already lower-cased and without its
// dot: "zip" matches, "ZIP" and ".zip" do not. ListDoubleClick and ShapeListPopup both ask here,
// which keeps the double click and the popup agreed on which rows are archives.
bool IsArchiveName(const QString &lowerExtension)
{
    return lowerExtension == QLatin1String("zip") || lowerExtension == QLatin1String("rar")
           || lowerExtension == QLatin1String("cab") || lowerExtension == QLatin1String("7z")
           || lowerExtension == QLatin1String("ace");
}

// Takes what follows the last dot: "Disc.TAR.GZ" gives "gz", ".nfo" gives "nfo". A name without a
// dot, or with the dot at its end, gives an empty string, which matches none of the extensions
// tested in this window.
QString LowerExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

} // namespace

// --- menus ------------------------------------------------------------------

void frmMain::ConnectMenus()
{
    // A name the menus do not know is passed over, so a missing item simply stays unconnected.
    auto on = [this](const char *name, auto slot) {
        if (QAction *item = m_menus->Item(QLatin1String(name)))
            connect(item, &QAction::triggered, this, slot);
    };
    // Takes a pointer to the member of MainHooks, not the function itself, so the hook is looked
    // up when the item is triggered. A hook may therefore be assigned or replaced after the menus
    // are connected.
    auto hook = [this](const char *name, std::function<void()> MainHooks::*member) {
        if (QAction *item = m_menus->Item(QLatin1String(name)))
            connect(item, &QAction::triggered, this, [this, member] {
                // Calling an empty std::function throws, so an unset hook has to be tested for
                // here, even though UpdateCommandStates also disables its item.
                if (hooks.*member)
                    (hooks.*member)();
            });
    };
    on("mnuFileNew", [this] { StartNewCatalog(); });
    on("mnuFileOpen", [this] { OpenCatalogWithDialog(); });
    on("mnuFileClose", [this] { CloseOpenCatalog(); });
    on("mnuFileSave", [this] { SaveOpenCatalog(); });
    on("mnuFileSaveAs", [this] { SaveOpenCatalogAs(); });
    on("mnuFileSaveTree", [this] { SaveTreeCommand(); });
    on("mnuFileImport", [this] { ImportOlderCatalog(); });
    hook("mnuFileExport", &MainHooks::exportDialog);
    // A hook of its own kind: printing also needs at least one node in the tree, which the enabled
    // state does not check.
    on("mnuFilePrint", [this] {
        if (TreeNodeCount() > 0 && hooks.printDialog)
            hooks.printDialog();
    });
    on("mnuFileMove", [this] { MoveCatalogFile(); });
    on("mnuFileCopy", [this] { CopyCatalogFile(); });
    on("mnuFileRename", [this] { RenameCatalogFile(); });
    on("mnuFileDelete", [this] { DeleteCatalogFile(); });
    on("mnuFileProperties", [this] { ShowCatalogProperties(); });
    // The index is captured by value, so each of the four items keeps its own number, 0 to 3, for
    // OpenRecentFile.
    for (int i = 0; i < 4; ++i)
        connect(m_menus->RecentItem(i), &QAction::triggered, this, [this, i] { OpenRecentFile(i); });
    on("mnuFileExit", [this] { close(); });

    // View
    for (const char *name : {"mnuViewTBStandard", "mnuViewTBAdvance", "mnuViewTBAddress"})
        on(name, [this] { ApplyToolbarBands(); });
    on("mnuViewStatusBar", [this] { mnuViewStatusBar_Click(); });
    on("mnuViewTreeExpand", [this] { ExpandOrCollapseTree(true); });
    on("mnuViewTreeCollapse", [this] { ExpandOrCollapseTree(false); });
    on("mnuViewLvIcons", [this] { SetListViewMode(ListViewMode::Icons); });
    on("mnuViewLvSmallIcons", [this] { SetListViewMode(ListViewMode::SmallIcons); });
    on("mnuViewLvList", [this] { SetListViewMode(ListViewMode::List); });
    on("mnuViewLvDetail", [this] { SetListViewMode(ListViewMode::Details); });
    on("mnuViewLvThumbnails", [this] { SetListViewMode(ListViewMode::Thumbnails); });
    hook("mnuViewLvChooseDetail", &MainHooks::columnChooser);
    on("mnuViewRefresh", [this] { mnuViewRefresh_Click(); });

    // Search, Comments, Favorites
    hook("mnuSearchDialog", &MainHooks::searchWindow);
    hook("mnuSearchCatalog", &MainHooks::findInOpenedCatalog);
    hook("mnuSearchDefault", &MainHooks::findInDefaultList);
    hook("mnuCommentsAdd", &MainHooks::addComment);
    hook("mnuCommentsPopulate", &MainHooks::getAllComments);
    hook("mnuCommentsClear", &MainHooks::deleteAllComments);
    hook("mnuCommentsCatDesc", &MainHooks::catalogDescription);
    hook("mnuFaveAdd", &MainHooks::addToFavorites);
    hook("mnuFaveLoad", &MainHooks::openFavorites);
    hook("mnuFaveSave", &MainHooks::saveFavoritesAs);
    hook("mnuFaveUpdate", &MainHooks::updateFavorites);
    hook("mnuFaveExport", &MainHooks::exportFavorites);
    hook("mnuFaveFind", &MainHooks::findFavorites);

    // Tools
    on("mnuToolsClearRecent", [this] { m_recent->ClearRecentFiles(); });
    hook("mnuToolsViewLog", &MainHooks::viewLog);
    hook("mnuToolsChangeVolume", &MainHooks::renameVolumeLabel);
    hook("mnuToolsChangePass", &MainHooks::changePassword);
    hook("mnuToolsVerifyCatalog", &MainHooks::verifyDialog);
    on("mnuToolsUpdateCatalog", [this] { UpdateCatalogInit(); });
    hook("mnuToolsPlaylist", &MainHooks::playlist);
    hook("mnuToolsThumbs", &MainHooks::extractThumbnails);
    hook("mnuToolsBatchExport", &MainHooks::batchExport);
    hook("mnuToolsDriveLetter", &MainHooks::driveLetterWizard);
    hook("mnuToolsMigration", &MainHooks::migrationWizard);
    hook("mnuToolsPortable", &MainHooks::buildPortable);

    // Options
    const char *optionItems[] = {"mnuOptionsConfig", "mnuOptionsGeneral", "mnuOptionsCatalog", "mnuOptionsShell",
                                 "mnuOptionsPaths"};
    // The tab number is the item's position in optionItems, so mnuOptionsCatalog opens tab 2.
    // Reordering that array changes which page each item opens.
    for (int tab = 0; tab < 5; ++tab)
        on(optionItems[tab], [this, tab] {
            if (hooks.options)
                hooks.options(tab);
        });
    hook("mnuOptionsSetDefaults", &MainHooks::setDefaults);

    // Extras: the companion programs by name.
    const std::pair<const char *, const char *> extras[] = {
        {"mnuExtrasRename", "plivet"},    {"mnuExtrasDupe", "dupe"},          {"mnuExtrasSplitter", "splitter"},
        {"mnuExtrasNFO", "brivant"},      {"mnuExtrasPhoto", "glimvane"},     {"mnuExtrasThumbnail", "thumbnailer"}};
    for (const auto &[item, program] : extras) {
        // The lambda needs an ordinary variable to capture, since C++17 does not let it capture a
        // structured binding; the QString also gives each connection its own copy of the name.
        const QString name = QLatin1String(program);
        on(item, [this, name] { StartProgram(name, {}); });
    }

    // Help
    const std::pair<const char *, const char *> topics[] = {{"mnuHelpContents", ""},
                                                            {"mnuHelpSearch", "search"},
                                                            {"mnuHelpSupport", "support_questions.htm"},
                                                            {"mnuHelpLicense", "info_eula.htm"},
                                                            {"mnuHelpAcknowledgments", "intro_credits.htm"}};
    for (const auto &[item, topic] : topics) {
        const QString page = QLatin1String(topic);
        on(item, [this, page] {
            if (hooks.help)
                hooks.help(page);
        });
    }
    hook("mnuHelpOnline", &MainHooks::onlineHelp);
    hook("mnuHelpFeedback", &MainHooks::sendFeedback);
    hook("mnuHelpDonate", &MainHooks::donate);
    hook("mnuHelpAbout", &MainHooks::about);

    // The popups.
    on("mnuPopTreeExpand", [this] { ExpandOrCollapseTree(true); });
    on("mnuPopTreeCollapse", [this] { ExpandOrCollapseTree(false); });
    on("mnuPopTreeSave", [this] { SaveTreeCommand(); });
    on("mnuPopListCommentAdd", [this] {
        if (hooks.addComment)
            hooks.addComment();
    });
    for (const char *name : {"mnuPopTreeExplorer", "mnuPopTreeCopyTo", "mnuPopTreeCopyPath", "mnuPopTreeProperties",
                             "mnuPopListExpand", "mnuPopListOpen", "mnuPopListExplorer", "mnuPopListNotepad",
                             "mnuPopListWordpad", "mnuPopListNFO", "mnuPopListChoose", "mnuPopListSplitFile",
                             "mnuPopListExtractTo", "mnuPopListCopyTo", "mnuPopListCopyShortcut",
                             "mnuPopListProperties", "mnuPopArcOpen", "mnuPopArcExtractTo"}) {
        // These items share one hook, and the name handed over is the only thing that tells it
        // which command was chosen. An item added here needs its enabled state set in
        // UpdateCommandStates too.
        const QString item = QLatin1String(name);
        on(name, [this, item] {
            if (hooks.popupCommand)
                hooks.popupCommand(item);
        });
    }
}

// To be called after hooks are assigned: most items are enabled only when their hook is set, and
// nothing here watches the hooks for changes.
void frmMain::HooksChanged()
{
    UpdateCommandStates();
}

// Works out the enabled states of menus, popups and tool bars afresh from m_loaded, m_fileExists,
// the catalog's modified flag and the hooks. It keeps no state of its own, so it can be called at
// any time, and has to be called after any of these inputs changes. DiscTimerTick reads one of the
// results back.
void frmMain::UpdateCommandStates()
{
    // Two separate conditions: loaded governs commands that work on the open catalog, such as Save
    // As or adding comments, while exists governs those that work on its file, such as Move,
    // Rename and Delete.
    const bool loaded = m_loaded;
    const bool exists = m_fileExists;
    const bool changed = m_catalog->catalogModified;
    auto set = [this](const char *name, bool enabled) {
        if (QAction *item = m_menus->Item(QLatin1String(name)))
            item->setEnabled(enabled);
    };
    auto button = [this](const char *key, bool enabled) { SetButtonEnabled(QLatin1String(key), enabled); };
    const MainHooks &h = hooks;

    set("mnuFileNew", true);
    set("mnuFileOpen", true);
    set("mnuFileClose", loaded);
    set("mnuFileSave", loaded && changed);
    set("mnuFileSaveAs", loaded);
    set("mnuFileSaveTree", loaded && h.saveTreeDialog);
    set("mnuFileImport", true);
    set("mnuFileExport", loaded && h.exportDialog);
    set("mnuFilePrint", loaded && h.printDialog);
    set("mnuFileProperties", loaded && h.propertiesDialog);
    set("mnuFileMove", exists);
    set("mnuFileCopy", exists);
    set("mnuFileRename", exists);
    set("mnuFileDelete", exists);
    set("mnuViewTreeExpand", loaded);
    set("mnuViewTreeCollapse", loaded);
    set("mnuViewLvChooseDetail", bool(h.columnChooser));
    set("mnuCommentsAdd", loaded && h.addComment);
    set("mnuCommentsPopulate", loaded && h.getAllComments);
    set("mnuCommentsClear", loaded && h.deleteAllComments);
    set("mnuCommentsCatDesc", loaded && h.catalogDescription);
    set("mnuToolsChangeVolume", loaded && h.renameVolumeLabel);
    set("mnuToolsChangePass", loaded && h.changePassword);
    set("mnuToolsPlaylist", loaded && h.playlist);
    set("mnuToolsThumbs", loaded && h.extractThumbnails);
    set("mnuFaveAdd", exists && h.addToFavorites);
    set("mnuToolsVerifyCatalog", exists && h.verifyDialog);
    set("mnuToolsUpdateCatalog", exists && h.updateDialog);

    set("mnuSearchDialog", bool(h.searchWindow));
    set("mnuSearchCatalog", bool(h.findInOpenedCatalog));
    set("mnuSearchDefault", bool(h.findInDefaultList));
    set("mnuFaveLoad", bool(h.openFavorites));
    set("mnuFaveSave", bool(h.saveFavoritesAs));
    set("mnuFaveUpdate", bool(h.updateFavorites));
    set("mnuFaveExport", bool(h.exportFavorites));
    set("mnuFaveFind", bool(h.findFavorites));
    set("mnuToolsViewLog", bool(h.viewLog));
    set("mnuToolsBatchExport", bool(h.batchExport));
    set("mnuToolsDriveLetter", bool(h.driveLetterWizard));
    set("mnuToolsMigration", bool(h.migrationWizard));
    set("mnuToolsPortable", h.buildPortable && !m_services.paths.portableMode);
    // The options pages are opened through one hook that takes the tab number, so they are enabled
    // or disabled together.
    for (const char *name : {"mnuOptionsConfig", "mnuOptionsGeneral", "mnuOptionsCatalog", "mnuOptionsShell",
                             "mnuOptionsPaths"})
        set(name, bool(h.options));
    set("mnuOptionsSetDefaults", bool(h.setDefaults));
    for (const char *name : {"mnuExtrasRename", "mnuExtrasDupe", "mnuExtrasSplitter", "mnuExtrasNFO", "mnuExtrasPhoto",
                             "mnuExtrasThumbnail"})
        set(name, true);
    for (const char *name : {"mnuHelpContents", "mnuHelpSearch", "mnuHelpSupport", "mnuHelpLicense",
                             "mnuHelpAcknowledgments"})
        set(name, bool(h.help));
    set("mnuHelpOnline", bool(h.onlineHelp));
    set("mnuHelpFeedback", bool(h.sendFeedback));
    set("mnuHelpDonate", bool(h.donate));
    set("mnuHelpAbout", bool(h.about));

    // The popups.
    const bool disc = bool(h.popupCommand);
    set("mnuPopTreeExplorer", loaded && disc);
    set("mnuPopTreeCollapse", loaded);
    set("mnuPopTreeExpand", loaded);
    set("mnuPopTreeSave", loaded && h.saveTreeDialog);
    set("mnuPopTreeCopyTo", loaded && disc);
    set("mnuPopTreeCopyPath", loaded && disc);
    set("mnuPopTreeProperties", loaded && disc);
    // The same list and archive popup names that ConnectMenus ties to popupCommand. They follow
    // the hook alone and do not look at loaded, because these popups open on a row that is already
    // listed.
    for (const char *name : {"mnuPopListExpand", "mnuPopListOpen", "mnuPopListExplorer", "mnuPopListNotepad",
                             "mnuPopListWordpad", "mnuPopListNFO", "mnuPopListChoose", "mnuPopListSplitFile",
                             "mnuPopListExtractTo", "mnuPopListCopyTo", "mnuPopListCopyShortcut",
                             "mnuPopListProperties", "mnuPopArcOpen", "mnuPopArcExtractTo"})
        set(name, disc);
    set("mnuPopListCommentAdd", bool(h.addComment));

    // The tool bars.
    button("new", true);
    button("open", true);
    // Kept equal to mnuFileSave: a loaded catalog without changes leaves both disabled.
    button("save", loaded && changed);
    button("print", loaded && h.printDialog);
    // Back and Forward do not look at the histories. With an empty history the buttons stay
    // enabled, and GoBack and GoForward then leave the list where it is.
    button("back", loaded);
    button("forward", loaded);
    button("up", loaded);
    button("search", bool(h.searchWindow));
    button("options", bool(h.options));
    button("view", true);
    button("refresh", true);
    button("properties", loaded && h.propertiesDialog);
    button("help", bool(h.help));
    button("fave", loaded && h.addToFavorites);
    button("comment", loaded && h.addComment);
    button("verify", loaded && h.verifyDialog);
    button("update", loaded && h.updateDialog);
    button("password", loaded && h.changePassword);
}

// --- tabs -----------------------------------------------------------------------

int frmMain::CurrentTab() const
{
    return Tab1->currentIndex();
}

// Works in two passes when the tab changes: the first only moves the tab bar, whose signal calls
// this again with the index already equal, and that second pass switches the views. Calling it
// with the tab already shown runs the second part at once, which sets the views and the focus
// again.
void frmMain::SelectTab(int tab)
{
    if (Tab1->currentIndex() != tab) {
        Tab1->setCurrentIndex(tab); // comes back here through the tab bar
        return;
    }
    SetStatusText(1, QStringLiteral("Ready"));
    // The tree stack and the list stack have to change together, since each tree fills only the
    // list that belongs to it: TreeView1 with ListView1, TreeView2 with ListView2.
    if (tab == 0) {
        treeStack->setCurrentWidget(TreeView1);
        listStack->setCurrentWidget(ListView1);
        TreeView1->setFocus();
        // Left out while something is running, so that changing the tab does not end the busy
        // state of that work.
        if (!m_busy->IsBusy())
            m_busy->SetBusy(false);
    } else {
        treeStack->setCurrentWidget(TreeView2);
        listStack->setCurrentWidget(ListView2);
        TreeView2->setFocus();
        FavoritesStatus();
    }
}

// In a QSplitter handle 0 is always hidden, and handle 1 is the one between the first two widgets.
// While a drag is armed that handle takes no mouse input, so the panes cannot be resized by the
// same movement.
void frmMain::SetFavoritesDragArmed(bool armed)
{
    splitter->handle(1)->setEnabled(!armed);
}

// Builds a text such as "12 catalogs in Music" from the rows now in the favorites list and the
// current node of the favorites tree. It has to run after the list is filled, or the count is that
// of the folder before. With no current node the text ends after "in".
void frmMain::FavoritesStatus()
{
    const QModelIndex current = TreeView2->currentIndex();
    SetStatusText(1, QString::number(favoritesListModel->rowCount()) + QStringLiteral(" catalogs in ")
                         + current.data(Qt::DisplayRole).toString());
}

// --- the tree -------------------------------------------------------------------

int frmMain::SelectedFolder() const
{
    // Callers take a negative result to mean that no folder is selected, and then fall back to
    // m_listedFolder, to folder 0 or to doing nothing.
    return CatalogTreeModel::FolderOf(TreeView1->currentIndex());
}

// Gives an empty string, not an error, when there is no catalog or the number is out of range, so
// callers can pass the -1 of an empty selection straight in. A folder's path comes back with its
// closing separator, which GetAddress takes off for display.
QString frmMain::FolderKey(int folder) const
{
    const CatalogRecord *record = treeModel->Catalog();
    if (!record || folder < 0 || folder >= treeModel->FolderCount())
        return {};
    return record->FolderPath(folder);
}

PathStyle frmMain::CatalogStyle() const
{
    return treeModel->Style();
}

// Moves only the tree. Filling the list and the address bar is left to the caller, as AddressEnter
// and ListDoubleClick do. A folder without a valid index changes nothing.
void frmMain::SelectTreeFolder(int folder)
{
    const QModelIndex index = treeModel->IndexOfFolder(folder);
    if (!index.isValid())
        return;
    // Set for just as long as the current node is being changed and scrolled to, which marks the
    // change as made by the program. It has to be cleared before returning, on every path.
    m_selectingTree = true;
    TreeView1->setCurrentIndex(index);
    RevealTreeNode(index);
    m_selectingTree = false;
    // Opening its parents widens the column only when the tree settles.
    m_revealAfterFit = m_treeFit->isActive();
}

// Scrolls down to the node with scrollTo, then sideways by its own arithmetic so that the text can
// be read. With startHidden set, a node whose left edge and one indentation after it are already
// in view is not moved sideways.
void frmMain::RevealTreeNode(const QModelIndex &index, bool startHidden)
{
    TreeView1->scrollTo(index);
    const QRect rect = TreeView1->visualRect(index);
    // An index that is not valid or not laid out has no rectangle to measure.
    if (!rect.isValid())
        return;
    const int width = TreeView1->viewport()->width();
    const int indent = TreeView1->indentation();
    // The rectangle of a tree cell reaches to the end of its column, so the end of the text is
    // worked out from the size hint instead.
    const int right = rect.left() + TreeView1->sizeHintForIndex(index).width();
    int shift = 0;
    if (startHidden && rect.left() >= 0 && rect.left() + indent < width)
        return;
    // Brings the start back with one indentation before it: with left -40 and indentation 20 the
    // shift is -60, which puts the node at 20.
    if (rect.left() < 0)
        shift = rect.left() - indent;
    else if (right > width)
        shift = std::min(rect.left() - indent, right - width);
    QScrollBar *across = TreeView1->horizontalScrollBar();
    // The scroll bar cuts the value to its present range. If the column is still to grow, the
    // shift may fall short, which is why FitTreeColumn and TreeScrollRangeChanged reveal the node
    // again.
    if (shift != 0)
        across->setValue(across->value() + shift);
}

// Fills the list and notes the folder in m_listedFolder, which TreeNodeClick compares against to
// avoid listing the same folder twice. The tree selection and the address bar are not touched
// here.
void frmMain::ListFolder(int folder)
{
    m_listing->RetrieveDataList(folder);
    m_listedFolder = folder;
}

// Shows the selected folder or, with none selected, the one last listed. Code that needs the
// address being left has to read txtAddress before this runs.
void frmMain::GetAddress()
{
    int folder = SelectedFolder();
    if (folder < 0)
        folder = m_listedFolder;
    const QString key = FolderKey(folder);
    if (key.isEmpty()) {
        txtAddress->clear();
        return;
    }
    // The root keeps its key whole, while other folders lose the closing separator: "/data/music/"
    // is shown as "/data/music". RecordAddressLeft shortens its key in the same way so that the
    // two can be compared.
    if (folder == 0)
        txtAddress->setText(key);
    else
        txtAddress->setText(key.left(key.size() - 1));
}

// Notes the address now in the bar before the folder named by key replaces it, so it has to be
// called before GetAddress. An address equal to the last entry is not added again.
void frmMain::RecordAddressLeft(const QString &key)
{
    const QString text = txtAddress->text();
    if (text.isEmpty())
        return;
    // Brings the key into the form GetAddress shows, without the closing separator except for the
    // root, so that it can be compared with the bar's text.
    QString keyAddress = key;
    if (keyAddress.size() > 1 && keyAddress != FolderKey(0))
        keyAddress.chop(1);
    if (!m_backHistory.isEmpty()) {
        // Here the target is not compared, so the address now shown may be recorded even when the
        // same folder is entered again. GoBack removes such entries from the end before it moves.
        if (m_backHistory.last() != text)
            m_backHistory.append(text);
    } else if (text != keyAddress) {
        m_backHistory.append(text);
    }
}

// For callers with no target folder to compare: only a repeat of the last entry is held back.
void frmMain::PushAddressToBackHistory()
{
    const QString text = txtAddress->text();
    if (m_backHistory.isEmpty() || m_backHistory.last() != text)
        m_backHistory.append(text);
}

// Order matters: the address is recorded first, because GetAddress then overwrites it. While an
// archive's entries are shown its address is not recorded.
void frmMain::TreeNodeClick(int folder)
{
    if (folder < 0)
        return;
    if (m_archiveViewKind == 0)
        RecordAddressLeft(FolderKey(folder));
    // A click on the folder already listed does nothing, except while the list shows an archive's
    // entries: then the same folder is listed again, which is the way back from the archive.
    if (folder != m_listedFolder || m_archiveViewKind != 0) {
        ListFolder(folder);
        GetAddress();
    }
    m_listedFolder = folder;
}

// Returns true only when a folder was listed, and EnterHistoryAddress relies on that to drop
// entries that lead nowhere. On a false return the list, the tree selection and m_archiveViewKind
// are as they were; only an emptied address bar is filled again.
bool frmMain::AddressEnter()
{
    if (TreeNodeCount() == 0)
        return false;
    const QString typed = txtAddress->text();
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        GetAddress();
        txtAddress->selectAll();
        return false;
    }
    // Blanks around a typed address are dropped, unless the address is a
    // folder's whole path as it is: a folder name may end with a blank, and
    // Back and Forward put such an address here as it was shown.
    QString path = FindFolderPath(typed, *treeModel->Catalog());
    if (path.isEmpty())
        path = FindFolderPath(text, *treeModel->Catalog());
    if (path.isEmpty())
        return false;
    const int folder = treeModel->FindFolder(path);
    if (folder < 0)
        return false;
    // Only now does the list leave an archive's entries.
    ListFolder(folder);
    // Both m_listedFolder and this are set before the tree moves, so a TreeNodeClick for the same
    // folder would find nothing left to list.
    m_archiveViewKind = 0;
    SelectTreeFolder(folder);
    GetAddress();
    TreeView1->setFocus();
    return true;
}

// From an archive's entries, Up leads to the folder that is selected in the tree, not to its
// parent. At the top, where there is no parent, the selection stays and TreeNodeClick finds the
// folder already listed.
void frmMain::GoUpOneLevel()
{
    if (CurrentTab() != 0)
        SelectTab(0);
    const int selected = SelectedFolder();
    if (selected < 0)
        return;
    const int parent = treeModel->ParentFolder(selected);
    if (parent >= 0 && m_archiveViewKind == 0)
        SelectTreeFolder(parent);
    // SelectTreeFolder moves only the tree, so the listing is asked for here. The selection is
    // read again because it may have just moved to the parent.
    TreeNodeClick(SelectedFolder());
    m_listedFolder = SelectedFolder();
}

// Lists the folder of the last entry of a history and removes the entry.
// An entry that names no folder (an archive's address, which Forward
// records while the archive's entries are shown) is dropped on the way to
// the one before it; with none left the address bar gets back what it
// said, so that it never names anything but what the list shows.
void frmMain::EnterHistoryAddress(QStringList &history, const QString &address)
{
    while (!history.isEmpty()) {
        txtAddress->setText(history.last());
        // AddressEnter reads its input from txtAddress, so the entry has to be put there first.
        const bool listed = AddressEnter();
        // Removed whether or not it was listed, so each turn shortens the history and the loop
        // comes to an end.
        history.removeLast();
        if (listed)
            return;
    }
    txtAddress->setText(address);
}

void frmMain::GoBack()
{
    if (CurrentTab() != 0)
        SelectTab(0);
    m_busy->SetBusy(true);
    const QString address = txtAddress->text();
    // Entries equal to the address shown would make Back appear to do nothing, so they are taken
    // off first.
    while (!m_backHistory.isEmpty() && m_backHistory.last() == address)
        m_backHistory.removeLast();
    if (!m_backHistory.isEmpty()) {
        // An archive's address is left out, since AddressEnter cannot list it. With "/a", "/b" in
        // the back history and "/c" shown, Back adds "/c" to the forward history, lists "/b" and
        // leaves "/a" for the next time.
        if (m_archiveViewKind == 0)
            m_forwardHistory.append(address);
        EnterHistoryAddress(m_backHistory, address);
    }
    if (SelectedFolder() >= 0)
        m_listedFolder = SelectedFolder();
    m_busy->SetBusy(false);
}

// The mirror of GoBack: the address shown goes to the back history, so that Back returns to it.
// After the step from "/c" back to "/b", Forward lists "/c" and puts "/b" on the back history
// again.
void frmMain::GoForward()
{
    if (CurrentTab() != 0)
        SelectTab(0);
    const QString address = txtAddress->text();
    while (!m_forwardHistory.isEmpty() && m_forwardHistory.last() == address)
        m_forwardHistory.removeLast();
    if (!m_forwardHistory.isEmpty()) {
        m_backHistory.append(address);
        EnterHistoryAddress(m_forwardHistory, address);
    }
    if (SelectedFolder() >= 0)
        m_listedFolder = SelectedFolder();
}

// --- the list ---------------------------------------------------------------------

QList<int> frmMain::SelectedListRows() const
{
    // Read from the selection's ranges: a whole selected folder of 100,000
    // rows is one range, where its index list holds a cell for every row and
    // column.
    const QItemSelectionModel *selection = ListView1->SelectionModel();
    const QAbstractItemModel *model = selection->model();
    const int rowCount = model ? model->rowCount() : 0;
    // One flag for each row, so a row covered by several ranges is reported once and the result
    // comes out in rising order: ranges 6 to 9 and 5 to 7 give 5, 6, 7, 8, 9. Callers rely on this
    // when they take front() as the topmost selected row.
    std::vector<char> selected(static_cast<std::size_t>(rowCount), 0);
    for (const QItemSelectionRange &range : selection->selection()) {
        if (range.model() != model || !range.isValid())
            continue;
        // Ranges are cut to the rows the model has now, which keeps the index inside the flag
        // vector.
        const int bottom = std::min(range.bottom(), rowCount - 1);
        for (int row = std::max(range.top(), 0); row <= bottom; ++row)
            selected[static_cast<std::size_t>(row)] = 1;
    }
    QList<int> rows;
    for (int row = 0; row < rowCount; ++row)
        if (selected[static_cast<std::size_t>(row)])
            rows.append(row);
    return rows;
}

// Works by position, not by entry. A row out of range is ignored, which covers both the -1 a
// caller passes for no selection and a list that became shorter.
void frmMain::RestoreSelection(int row)
{
    if (row < 0 || row >= listModel->rowCount())
        return;
    const QModelIndex index = listModel->index(row, 0);
    // Selects the whole row in place of the former selection, and makes it current, so that the
    // next double click or refresh starts from it.
    ListView1->SelectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ListView1->CurrentView()->scrollTo(index);
}

// The tests run from the special to the general: archive entries, then folders, archives and nfo
// files, and what is left is opened as an ordinary file. The archive view has to come first,
// because the row numbers then belong to its entries and not to listModel.
void frmMain::ListDoubleClick()
{
    const QList<int> rows = SelectedListRows();
    if (rows.isEmpty())
        return;
    const QModelIndex current = ListView1->SelectionModel()->currentIndex();
    // The current row may lie outside the selection, for example after it was deselected with Ctrl
    // and a click. Then the topmost selected row is used.
    const int row = current.isValid() && rows.contains(current.row()) ? current.row() : rows.front();
    if (m_archiveViewKind != 0) {
        if (hooks.openArchiveEntry)
            hooks.openArchiveEntry(row);
        return;
    }
    if (listModel->IsFolderRow(row)) {
        m_busy->SetBusy(true);
        const QString key = listModel->RowKey(row);
        // Before GetAddress, which replaces the address being recorded.
        RecordAddressLeft(key);
        const int folder = treeModel->FindFolder(key);
        if (folder >= 0) {
            SelectTreeFolder(folder);
            ListFolder(folder);
            GetAddress();
        }
        m_busy->SetBusy(false);
        return;
    }
    const QString key = listModel->RowKey(row);
    const QString extension = LowerExtension(listModel->CellText(row, 0));
    if (IsArchiveName(extension)) {
        if (hooks.showArchiveListing)
            hooks.showArchiveListing(listModel->RowFolder(row), listModel->RowFile(row));
        return;
    }
    if (extension == QLatin1String("nfo")) {
        // The viewer gets the file where it is now, as one argument.
        QString path = key;
        // The key is the path as catalogued, and the disc may now be mounted elsewhere or not at
        // all. Only when nothing exists there is the source drive looked for, and the path is then
        // built from the root and mount point found. Without a drive the command ends here.
        if (!QFileInfo::exists(path)) {
            SourceDrive drive;
            if (!FindSourceDrive(SourceDiskOf(m_catalog->record), CurrentVolumes(), this, true, &drive))
                return;
            path = RebasePath(key, drive.volumeRoot, drive.mountPoint, CatalogStyle());
        }
        StartProgram(QStringLiteral("brivant"), {path});
        return;
    }
    m_operations->OpenListedFile(key, true);
}

bool frmMain::StartProgram(const QString &program, const QStringList &arguments)
{
    // No separator is put in between, so appFolder has to end with one.
    const QString path = m_services.paths.appFolder + program;
    if (TheDesktop().StartProgram(path, arguments, m_services.paths.appFolder))
        return true;
    // The desktop reports only success or failure, so the reason is derived: a missing file is
    // worded as ENOENT, a file that exists but did not start as EACCES.
    const int error = QFileInfo::exists(path) ? EACCES : ENOENT;
    m_services.prompts->ShowMessage(MessageKind::Critical, QStringLiteral("Unable to open ") + path
                                                               + QStringLiteral("\r\n\r\n")
                                                               + QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

// Describes one row even when several are selected, chosen by the same rule as in ListDoubleClick.
// While an archive's entries are shown panel 1 is left alone, since listModel does not hold those
// rows.
void frmMain::ListClickStatus()
{
    if (m_archiveViewKind != 0)
        return;
    const QList<int> rows = SelectedListRows();
    if (rows.isEmpty()) {
        if (!m_busy->IsBusy())
            m_busy->SetBusy(false);
        return;
    }
    const QModelIndex current = ListView1->SelectionModel()->currentIndex();
    const int row = current.isValid() && rows.contains(current.row()) ? current.row() : rows.front();
    if (listModel->IsFolderRow(row)) {
        SetStatusText(1, QStringLiteral("Type: File Folder"));
        return;
    }
    const CatalogRecord *record = treeModel->Catalog();
    const int folder = listModel->RowFolder(row);
    const int file = listModel->RowFile(row);
    // Stays 0 when the row does not lead to a file of the record. Both numbers are checked before
    // FileField is asked, as the row may name no file.
    int64_t size = 0;
    if (record && folder >= 0 && folder < record->FolderCount() && file >= 0 && file < record->FileCount(folder))
        size = static_cast<int64_t>(ParseSizeText(record->FileField(folder, file, FileText::Size)));
    SetStatusText(1, QStringLiteral("Type: ") + FileTypeText(listModel->CellText(row, 0)) + QStringLiteral(" (Size: ")
                         + FormatSize(size, QLocale()) + QLatin1Char(')'));
}

void frmMain::SelectAllInActiveList()
{
    if (CurrentTab() == 0) {
        // ListView1 uses a separate view for different modes, so the one in use has to be asked
        // for each time.
        QAbstractItemView *view = ListView1->CurrentView();
        view->setFocus();
        view->selectAll();
    } else {
        ListView2->setFocus();
        ListView2->selectAll();
    }
}

// --- popups -------------------------------------------------------------------------

void frmMain::TreeContextMenu(const QPoint &pos)
{
    // For a scroll area the position of a context menu request is relative to its viewport, so the
    // viewport does the mapping; the outer widget would be off by its frame and header.
    Popup(m_menus->Menu(QStringLiteral("mnuPopTree")), TreeView1->viewport()->mapToGlobal(pos));
}

void frmMain::ListContextMenu(const QPoint &pos)
{
    // Works only as a slot, since the view is taken from sender(): called directly there is none,
    // and nothing opens.
    auto *view = qobject_cast<QAbstractItemView *>(sender());
    if (!view)
        return;
    const QPoint global = view->viewport()->mapToGlobal(pos);
    const QModelIndex index = view->indexAt(pos);
    if (!index.isValid()) {
        // A click beside the rows borrows the View menu without its tree commands. They are hidden
        // only around the popup and must be made visible again, since the same actions serve the
        // View menu itself. These names have to exist, as the items are used without a test for
        // null.
        QStringList extras{QStringLiteral("sepView1"), QStringLiteral("mnuViewTreeExpand"),
                           QStringLiteral("mnuViewTreeCollapse")};
        for (const QString &name : extras)
            m_menus->Item(name)->setVisible(false);
        Popup(m_menus->Menu(QStringLiteral("mnuView")), global);
        for (const QString &name : extras)
            m_menus->Item(name)->setVisible(true);
        return;
    }
    // Before ShapeListPopup, which looks its row up in listModel and so cannot take the row of an
    // archive entry.
    if (m_archiveViewKind != 0) {
        Popup(m_menus->Menu(QStringLiteral("mnuPopArc")), global);
        return;
    }
    ShapeListPopup(index.row());
    Popup(m_menus->Menu(QStringLiteral("mnuPopList")), global);
}

// Sets each of the affected items on every call, so nothing remains from the row the popup was
// opened on before.
void frmMain::ShapeListPopup(int row)
{
    const bool folderRow = listModel->IsFolderRow(row);
    // A folder is never taken for an archive, even when it is named "old.zip".
    const bool archive = !folderRow && IsArchiveName(LowerExtension(listModel->CellText(row, 0)));
    auto show = [this](const char *name, bool visible) {
        if (QAction *item = m_menus->Item(QLatin1String(name)))
            item->setVisible(visible);
    };
    show("mnuPopListExpand", archive);
    show("sepPopList1", !folderRow);
    show("mnuPopListOpenWith", !folderRow);
    show("sepPopList4", !folderRow);
    show("mnuPopListSplitFile", !folderRow);
    show("mnuPopListExtractTo", archive);
}

// --- whole-tree expand and collapse -----------------------------------------------

void frmMain::ExpandOrCollapseTree(bool expand)
{
    if (TreeNodeCount() == 0)
        return;
    m_busy->SetBusy(true);
    Refresh();
    SetStatusText(1, expand ? QStringLiteral("Expanding...  Press Esc to Stop") : QStringLiteral("Collapsing...  Press Esc to Stop"));
    // The status shows, and a key pressed before the walk is seen.
    m_busy->PumpMessagesNow();
    // The walk covers the selected folder and what lies below it; only without a selection does it
    // start from the root.
    int start = SelectedFolder();
    if (start < 0)
        start = 0;
    // Stays set for the whole walk and for reopening the root, so that code reacting to the tree
    // can tell this collapse from a user's own.
    if (!expand)
        m_collapsingAll = true;
    // Spares a repaint for every node. It has to be turned on again on every way out, or the tree
    // stays frozen on screen.
    TreeView1->setUpdatesEnabled(false);

    TreeViewFolderTree tree(TreeView1, treeModel);
    // The callback runs during the walk: it lets waiting key presses through, so that Esc is
    // noticed, and its result tells the walk whether to stop.
    tree.ExpandAll(TreeViewFolderTree::NodeOfFolder(start), expand, [this] {
        m_busy->PumpMessages();
        return m_busy->IdleFlag();
    });
    if (!expand) {
        // Collapsing closes the root as well when the walk starts there, which would leave a
        // single line. Opening it again keeps the top folders in view.
        TreeView1->expand(treeModel->IndexOfFolder(0));
        m_collapsingAll = false;
    }
    TreeView1->setUpdatesEnabled(true);
    // Has to come before FitTreeColumn, which while busy only restarts its timer and fits nothing.
    m_busy->SetBusy(false);
    FitTreeColumn();
    if (TreeView1->currentIndex().isValid())
        TreeView1->scrollTo(TreeView1->currentIndex());
}

void frmMain::FitTreeColumn()
{
    // While work is running the nodes may still be changing, so the fit is put off through the
    // timer and repeated until the window is no longer busy.
    if (m_busy->IsBusy()) {
        m_treeFit->start();
        return;
    }
    // This call does the work a pending timer was waiting for. A stopped timer also lets
    // TreeScrollRangeChanged act.
    m_treeFit->stop();
    const int before = TreeView1->header()->length();
    TreeView1->resizeColumnToContents(0);
    if (m_revealAfterFit && TreeView1->currentIndex().isValid())
        RevealTreeNode(TreeView1->currentIndex());
    // A column of another width changes the scroll bars only later: the
    // node is shown again once they have settled (TreeScrollRangeChanged).
    if (TreeView1->header()->length() == before)
        m_revealAfterFit = false;
}

void frmMain::TreeScrollRangeChanged()
{
    // Acts only when a node is still waiting to be revealed and no fit is pending, because another
    // fit could change the width again. Ordinary changes of the range do not move the user's view.
    if (!m_revealAfterFit || m_treeFit->isActive())
        return;
    // Cleared first, so that the node is revealed once and later changes of the range leave the
    // scroll position alone.
    m_revealAfterFit = false;
    if (TreeView1->currentIndex().isValid())
        RevealTreeNode(TreeView1->currentIndex());
}

// --- refresh, drives, timer -----------------------------------------------------------

void frmMain::mnuViewRefresh_Click()
{
    if (CurrentTab() == 0 && TreeNodeCount() > 0) {
        const QList<int> rows = SelectedListRows();
        // The topmost selected row is remembered by its number, and RestoreSelection ignores the
        // -1 that stands for none.
        const int row = rows.isEmpty() ? -1 : rows.front();
        TreeView1->viewport()->update();
        m_busy->SetBusy(true);
        // The selected folder comes first, then the one last listed; the max turns a negative
        // number into the root.
        ListFolder(SelectedFolder() >= 0 ? SelectedFolder() : std::max(m_listedFolder, 0));
        RestoreSelection(row);
        m_busy->SetBusy(false);
    } else if (CurrentTab() == 1) {
        const QModelIndexList rows = ListView2->selectionModel()->selectedRows();
        const int row = rows.isEmpty() ? -1 : rows.front().row();
        m_favoritesCommands->ShowFavoritesFolder(m_favoritesCommands->ShownFolder());
        // The folder is read anew and may hold fewer catalogs than before, so the remembered row
        // is checked against the new count.
        if (row >= 0 && row < favoritesListModel->rowCount()) {
            ListView2->setCurrentIndex(favoritesListModel->index(row, 0));
            ListView2->scrollTo(favoritesListModel->index(row, 0));
        }
        FavoritesStatus();
    }
    GetAddress();
    CheckDiskStatusNow();
    ShowProgress(false);
    Refresh();
}

void frmMain::InitDrives()
{
    // A supplied drive source takes the place of the machine's own table. CurrentVolumes has no
    // such fallback and gives an empty list when no source is set.
    m_driveTable = m_services.drives ? m_services.drives() : ReadDriveTable();
}

VolumeList frmMain::CurrentVolumes() const
{
    return m_services.volumes ? m_services.volumes() : VolumeList();
}

void frmMain::CheckDiskStatusNow()
{
    CheckDiskStatus(TreeNodeCount() > 0, SourceDiskOf(m_catalog->record), CurrentVolumes(), this);
}

void frmMain::DiscTimerTick()
{
    QAction *saveAs = m_menus->Item(QStringLiteral("mnuFileSaveAs"));
    // Save As is enabled exactly when a catalog is loaded, so its state, as last set by
    // UpdateCommandStates, serves as the test. A tick that falls into running work is skipped, and
    // the next one tries again.
    if (!saveAs->isEnabled() || !m_busy->IdleFlag() || m_busy->IsBusy())
        return;
    // Only the status picture changes: panel 1 keeps what it says.
    CheckDiskStatusNow();
}

// --- view modes and sorting --------------------------------------------------------------

ListViewMode frmMain::CheckedViewMode() const
{
    // The menu's check marks are asked first, and the list's own mode counts only when none is
    // set. SetListViewMode checks exactly one of them.
    const std::pair<const char *, ListViewMode> modes[] = {
        {"mnuViewLvIcons", ListViewMode::Icons},           {"mnuViewLvSmallIcons", ListViewMode::SmallIcons},
        {"mnuViewLvList", ListViewMode::List},             {"mnuViewLvDetail", ListViewMode::Details},
        {"mnuViewLvThumbnails", ListViewMode::Thumbnails}};
    for (const auto &[name, mode] : modes)
        if (m_menus->Item(QLatin1String(name))->isChecked())
            return mode;
    return ListView1->ViewMode();
}

// Remembers selection and current row, switches the view, lists or sorts again where the mode
// needs it, then finds the remembered entries in the new order. The remembering has to come before
// SetViewMode, since the rows may be different ones afterwards.
void frmMain::SetListViewMode(ListViewMode mode)
{
    const std::pair<ListViewMode, const char *> items[] = {
        {ListViewMode::Icons, "mnuViewLvIcons"},           {ListViewMode::SmallIcons, "mnuViewLvSmallIcons"},
        {ListViewMode::List, "mnuViewLvList"},             {ListViewMode::Details, "mnuViewLvDetail"},
        {ListViewMode::Thumbnails, "mnuViewLvThumbnails"}};
    for (const auto &[m, name] : items)
        m_menus->Item(QLatin1String(name))->setChecked(m == mode);

    QList<int> selected = SelectedListRows();
    const QModelIndex current = ListView1->SelectionModel()->currentIndex();
    int currentRow = current.isValid() ? current.row() : -1;
    // A catalog folder's rows are told apart by the entry they stand for: a
    // new listing or a sort puts them in another order.
    const bool catalogRows = m_archiveViewKind == 0;
    using RowId = std::pair<int, int>;
    std::vector<RowId> selectedIds;
    // Stays at this pair when no row is current, a value meant to equal no row's pair, so the
    // search below leaves currentRow at -1.
    RowId currentId{-2, -2};
    if (catalogRows) {
        selectedIds.reserve(static_cast<size_t>(selected.size()));
        for (int row : selected)
            selectedIds.emplace_back(listModel->RowFolder(row), listModel->RowFile(row));
        // Sorted for the binary search below, which runs once for each row. A large folder with
        // many selected rows would otherwise compare every row with every selected entry.
        std::sort(selectedIds.begin(), selectedIds.end());
        if (currentRow >= 0)
            currentId = {listModel->RowFolder(currentRow), listModel->RowFile(currentRow)};
    }
    // A new listing is needed both on entering and on leaving thumbnails. bThumbnail still tells
    // of the mode before this call, so this has to be worked out before it is set below.
    const bool relist = (mode == ListViewMode::Thumbnails || bThumbnail) && TreeNodeCount() > 0 && m_archiveViewKind == 0;
    ListView1->SetViewMode(mode);
    if (mode == ListViewMode::Thumbnails)
        bThumbnail = true;
    if (relist) {
        m_busy->SetBusy(true);
        ListFolder(m_listedFolder >= 0 ? m_listedFolder : 0);
        m_busy->SetBusy(false);
        // Cleared only after the folder was listed again. If that could not be done, as in the
        // archive view, the flag stays set and a later change of mode lists the folder then.
        if (mode != ListViewMode::Thumbnails)
            bThumbnail = false;
    } else if (mode == ListViewMode::Details && catalogRows) {
        // The other modes show a folder as it was listed; the report view
        // shows it in the order of its sort column, as its header says.
        const int column = listModel->ColumnOfKey(m_sortKey);
        // The sort column may have been removed from the view; then the rows stay in the order
        // they were listed.
        if (column >= 0)
            listModel->sort(column, m_sortOrder);
    }
    // Turns entries back into row numbers. If entry (3, 7) was row 2 and is now row 40, row 40 is
    // selected. In the archive view this is skipped and the old row numbers are used as they are.
    if (catalogRows && (!selectedIds.empty() || currentRow >= 0)) {
        selected.clear();
        currentRow = -1;
        for (int row = 0; row < listModel->rowCount(); ++row) {
            const RowId id{listModel->RowFolder(row), listModel->RowFile(row)};
            if (std::binary_search(selectedIds.begin(), selectedIds.end(), id))
                selected.append(row);
            if (id == currentId)
                currentRow = row;
        }
    }
    // The same folder lists the same rows in every mode: the selection stays.
    QItemSelectionModel *model = ListView1->SelectionModel();
    // NoUpdate moves the current row without touching the selection, which SelectRows then sets.
    if (currentRow >= 0 && currentRow < listModel->rowCount())
        model->setCurrentIndex(listModel->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    ListView1->SelectRows(selected);
    if (!selected.isEmpty())
        ListView1->CurrentView()->scrollTo(listModel->index(selected.front(), 0));
}

// Passes the window's sort state to the list as properties, lets the helper for the column's kind
// sort, then reads the resulting order back and stores it. Folder and archive sorts are kept
// apart, so sorting one leaves the other as it was.
void frmMain::SortListview(int column, bool changeOrder)
{
    // The archive view has columns of its own, whatever the file list shows.
    static const char *const archiveKeys[] = {"name", "size", "type", "date"};
    const bool archive = ListView1->ShowsArchive();
    const QAbstractItemModel &shownModel = archive ? static_cast<const QAbstractItemModel &>(*archiveModel) : *listModel;
    // Must stand before the key is looked up, because column indexes archiveKeys or Columns()
    // directly. In the archive view it also has to be one of the named keys.
    if (column < 0 || column >= shownModel.columnCount()
        || (archive && column >= static_cast<int>(std::size(archiveKeys))))
        return;
    m_busy->SetBusy(true);
    SetStatusText(1, QStringLiteral("Sorting..."));
    const QString key = archive ? QString::fromLatin1(archiveKeys[column]) : listModel->Columns()[column].key;
    if ((key == QLatin1String("size") || key == QLatin1String("date")) && shownModel.rowCount() > 2000)
        SetStatusText(1, QStringLiteral("Sorting...  Please wait"));
    // Repaints now, so that the status text is seen before the sort takes up the thread.
    Refresh();
    // The list remembers its sort column by position; the window keeps it
    // by key, so that a column added or removed in between does not make
    // another column the sorted one.
    // An archive's entries keep their own order (none until a click); the
    // folder's sort stays as it was for when the folders come back.
    QAbstractItemView *view = ListView1->detailView;
    QHeaderView *header = ListView1->detailView->header();
    const int sorted = archive ? m_archiveSortColumn : listModel->ColumnOfKey(m_sortKey);
    const Qt::SortOrder sortedOrder = archive ? m_archiveSortOrder : m_sortOrder;
    // The property counts columns from 0 and uses -2 for no sorted column, while the sort helpers
    // below take the column counted from 1. SortOrder is 0 for ascending and 1 for descending.
    view->setProperty("SortKey", sorted >= 0 ? sorted : -2);
    view->setProperty("SortOrder", sortedOrder == Qt::AscendingOrder ? 0 : 1);
    // Size and date have helpers of their own because as text they sort wrongly: "100" would come
    // before "20".
    if (key == QLatin1String("size"))
        SortListViewBySize(view, column + 1, changeOrder);
    else if (key == QLatin1String("date"))
        SortListViewByDate(view, column + 1, changeOrder);
    else
        SortListViewByText(view, column + 1, changeOrder);
    // Asked for after the sort, since the helper settles the direction from the properties and
    // changeOrder. The stored order and the header's arrow then match what the rows show.
    const Qt::SortOrder order = ListViewSortOrder(view) == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (archive) {
        m_archiveSortColumn = column;
        m_archiveSortOrder = order;
    } else {
        m_sortOrder = order;
        m_sortKey = key;
    }
    header->setSortIndicator(column, order);
    m_busy->SetBusy(false);
}

} // namespace tamso
