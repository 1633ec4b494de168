/*
 * Turns clicks, keys, menu items and drops on the favorites tree and the catalog list into calls
 * on the main window's favorites commands, and keeps the views and the status bar in step with the
 * result. Commands work on the folder given by SelectedFolder, where 0 is the root. The
 * constructor connects the views, the models' handlers and the menu hooks. A name edit or a drop
 * comes back through those handlers, which answer whether the change was made. m_expanded and
 * m_current remember the open branches and the selected folder, so that RestoreTree can put them
 * back after a model reset.
 */
#include "browser/main/favorites_panel.h"

#include "browser/dialogs/dialog_parts.h"
#include "browser/main/frmmain.h"
#include "browser/dialogs/grid_delegate.h"
#include "catalog/busy_state.h"
#include "catalog/favorites_model.h"
#include "catalog/open_catalog.h"
#include "catalog/startup.h"
#include "common/file_dialogs.h"
#include "common/path_helpers.h"
#include "common/services.h"
#include "platform/desktop.h"
#include "platform/no_replace_rename.h"
#include "scan/operations/favorites_upkeep.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <optional>

namespace tamso {

namespace {

constexpr char kFavoritesFilter[] = "Tamsorin Favorites List (*.tmf)|*.tmf";

// The same file, however the two paths are written.
bool SameFile(const QString &a, const QString &b)
{
    // Empty paths match nothing, so an open catalog that has no file yet is not mistaken for a
    // renamed one. Both sides are made absolute, but symbolic links are not followed.
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// The folder pictures of the tree (the root's its own) and a catalog's
// picture before its name in the list; the models stay free of pictures.
class FolderPictureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills the option from the model, so the picture has to be set after it.
        QStyledItemDelegate::initStyleOption(option, index);
        // Folder 0 is the root of the favorites.
        const bool root = index.data(FavoritesTreeModel::FolderRole).toInt() == 0;
        option->icon = QApplication::style()->standardIcon(root ? QStyle::SP_DirHomeIcon : QStyle::SP_DirIcon);
        // The models supply no picture, so the base call leaves this feature unset; without it the
        // style would not draw the icon.
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
};

// Built on GridLineDelegate so that the list keeps its grid lines and row height when this
// delegate takes the place of the earlier one.
class CatalogPictureDelegate : public GridLineDelegate {
public:
    using GridLineDelegate::GridLineDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        GridLineDelegate::initStyleOption(option, index);
        if (index.column() != CatalogListModel::kCatalogColumn)
            return;
        // Made at the first painting and then shared by all rows.
        static const QIcon picture(ProgramPicture(32));
        option->icon = picture;
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
};

} // namespace

QPixmap FavoritesDragView::DragPicture(bool folders)
{
    constexpr int kSide = 32;
    if (folders)
        return QApplication::style()->standardIcon(QStyle::SP_DirIcon).pixmap(kSide, kSide);
    return ProgramPicture(kSide);
}

QPoint FavoritesDragView::DragHotSpot()
{
    // Below and to the right of the pointer's tip.
    return QPoint(-12, -12);
}

// Replaces Qt's own version, which removes the dragged rows from the source after a move.
void FavoritesDragView::startDrag(Qt::DropActions supportedActions)
{
    QModelIndexList dragged;
    // The selection holds one index for each column of a row; only those the model lets be dragged
    // are kept, and with none left no drag starts.
    for (const QModelIndex &index : selectedIndexes())
        if (model()->flags(index) & Qt::ItemIsDragEnabled)
            dragged << index;
    if (dragged.isEmpty())
        return;
    QMimeData *data = model()->mimeData(dragged);
    if (!data)
        return;
    // The dropped rows are taken care of by the drop: nothing is removed here.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // The format decides the picture: data holding the folder format shows a folder, otherwise the
    // program's picture stands for catalogs. The data belongs to the drag by now but can still be
    // asked.
    drag->setPixmap(DragPicture(data->hasFormat(QLatin1String(kFavoritesFolderMime))));
    drag->setHotSpot(DragHotSpot());
    // Blocks until the drop or its cancelling; a drop on the tree reaches FolderDropped or
    // CatalogsDropped meanwhile.
    drag->exec(supportedActions, defaultDropAction());
}

bool IsDefaultFavoritesFileName(const QString &path)
{
    // Only the file name is compared, so the name matches in whatever folder the path lies and in
    // any letter case.
    return QFileInfo(path).fileName().compare(QLatin1String(kFavoritesFileName), Qt::CaseInsensitive) == 0;
}

FavoritesPanel::FavoritesPanel(frmMain &main) : QObject(&main), m_main(main)
{
    setObjectName(QStringLiteral("FavoritesPanel"));
    // Showing a menu goes through this function object, so another function can be put in its
    // place; the default blocks until the menu closes.
    popup = [](QMenu *menu, const QPoint &globalPos) { menu->exec(globalPos); };
    ConnectViews();
    ConnectItems();

    MainHooks &hooks = m_main.hooks;
    // The main window's menu reaches the panel through these hooks, each of which captures this
    // panel.
    hooks.openFavorites = [this] { mnuFaveLoad_Click(); };
    hooks.saveFavoritesAs = [this] { mnuFaveSave_Click(); };
    hooks.updateFavorites = [this] { mnuFaveUpdate_Click(); };
    hooks.exportFavorites = [this] { mnuFaveExport_Click(); };
    hooks.findFavorites = [this] { mnuFaveFind_Click(); };
}

FavoritesPanel::~FavoritesPanel()
{
    // The handlers capture this panel; they are emptied so that a model living longer cannot call
    // into it.
    m_main.favoritesTreeModel->SetRenameHandler({});
    m_main.favoritesTreeModel->SetMoveFolderHandler({});
    m_main.favoritesTreeModel->SetDropCatalogsHandler({});
    m_main.favoritesListModel->SetRenameHandler({});
}

QAction *FavoritesPanel::Item(const char *name) const
{
    return m_main.Menus().Item(QLatin1String(name));
}

void FavoritesPanel::ConnectViews()
{
    QTreeView *tree = m_main.TreeView2;
    QTreeView *list = m_main.ListView2;
    FavoritesTreeModel *treeModel = m_main.favoritesTreeModel;
    CatalogListModel *listModel = m_main.favoritesListModel;

    // The handlers answer true only once the change has been made, and false when it was refused
    // or nothing was to be done.
    treeModel->SetRenameHandler([this](int folder, const QString &name) { return FolderRenamed(folder, name); });
    treeModel->SetMoveFolderHandler([this](int folder, int target) { return FolderDropped(folder, target); });
    treeModel->SetDropCatalogsHandler(
        [this](int target, const std::vector<int> &rows) { return CatalogsDropped(target, rows); });
    listModel->SetRenameHandler([this](int row, const QString &name, CatalogListRow &updated) {
        return CatalogRenamed(row, name, updated);
    });

    // Folders are dragged onto folders, catalogs from the list onto
    // folders; the folder under the pointer is the target, never the gap
    // between two.
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setDragEnabled(true);
    tree->setAcceptDrops(true);
    tree->viewport()->setAcceptDrops(true);
    tree->setDropIndicatorShown(true);
    tree->setDragDropMode(QAbstractItemView::DragDrop);
    // Overwrite mode makes Qt aim a drop at the item itself and not above or below it.
    tree->setDragDropOverwriteMode(true);
    tree->setDefaultDropAction(Qt::MoveAction);
    // With the edit triggers off, a name edit begins only through edit(), which RenameCatalog
    // calls for this list and RenameFolder for the tree.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setDragEnabled(true);
    list->setDragDropMode(QAbstractItemView::DragOnly);
    list->setDefaultDropAction(Qt::MoveAction);
    // Without clickable sections the header sends no sectionClicked, and ColumnClick would never
    // run.
    list->header()->setSectionsClickable(true);
    tree->setItemDelegate(new FolderPictureDelegate(tree));
    // setItemDelegate does not delete the delegate it replaces. The old one is fetched first and
    // deleted once the view has let go of it.
    QAbstractItemDelegate *grid = list->itemDelegate();
    list->setItemDelegate(new CatalogPictureDelegate(list));
    delete grid;

    // The popups come from the mouse handling below; a right press leaves
    // the tree's selection as it was.
    tree->setContextMenuPolicy(Qt::PreventContextMenu);
    tree->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    list->setContextMenuPolicy(Qt::PreventContextMenu);
    list->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    // Mouse and drag events arrive at the viewport, not at the view, so the filter has to sit
    // there.
    tree->viewport()->installEventFilter(this);
    list->viewport()->installEventFilter(this);

    // Names and paths are shown whole: the Catalog and Path columns widen
    // to what the listed catalogs need and the list scrolls sideways.
    list->header()->setStretchLastSection(false);
    // Columns only ever widen here: one 200 wide whose contents need 150 is set back to 200, while
    // contents of 260 make it 260. A width the user has drawn wider thus survives.
    const auto fitColumns = [list] {
        for (const int column : {int(CatalogListModel::kCatalogColumn), int(CatalogListModel::kPathColumn)}) {
            const int before = list->columnWidth(column);
            list->resizeColumnToContents(column);
            if (list->columnWidth(column) < before)
                list->setColumnWidth(column, before);
        }
    };
    // A reset brings another set of rows, and dataChanged can bring a longer name in a row already
    // listed.
    connect(listModel, &QAbstractItemModel::modelReset, this, fitColumns);
    connect(listModel, &QAbstractItemModel::dataChanged, this, fitColumns);

    connect(list, &QAbstractItemView::doubleClicked, this, [this] { OpenCurrentCatalog(); });
    connect(list->header(), &QHeaderView::sectionClicked, this, [this](int column) { ColumnClick(column); });
    // Listing a folder sorts its catalogs by name.
    connect(listModel, &QAbstractItemModel::layoutChanged, this, [this] {
        m_sortColumn = 0;
        m_sortOrder = Qt::AscendingOrder;
    });

    connect(tree, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        const int folder = m_main.favoritesTreeModel->FolderOf(index);
        // An older entry for the folder goes first, so that each folder is remembered at most
        // once.
        std::erase_if(m_expanded, [folder](const Remembered &r) { return r.folder == folder; });
        m_expanded.push_back({folder, index.data(FavoritesTreeModel::KeyRole).toString()});
    });
    connect(tree, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        const int folder = m_main.favoritesTreeModel->FolderOf(index);
        std::erase_if(m_expanded, [folder](const Remembered &r) { return r.folder == folder; });
        // The selection moves up to the collapsed folder when it was below
        // it; either way the selected folder is listed again.
        const QModelIndex current = m_main.TreeView2->currentIndex();
        // Starts at the parent, so a collapsed folder that is itself selected does not count as
        // lying above the selection.
        for (QModelIndex up = current.parent(); up.isValid(); up = up.parent())
            if (up == index) {
                SelectFolder(folder);
                return;
            }
        ShowSelectedFolder(true);
    });
    // An invalid index is not remembered: m_current keeps the last real folder, which RestoreTree
    // needs once the model has been rebuilt.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            m_current = {m_main.favoritesTreeModel->FolderOf(current),
                         current.data(FavoritesTreeModel::KeyRole).toString()};
    });
    connect(treeModel, &QAbstractItemModel::modelReset, this, [this] { RestoreTree(); });
    // A rename or a move sorts the tree again in place: the branches stay
    // open and the folder stays selected by themselves; what is remembered
    // of them takes the new keys, and the status bar the new name.
    connect(treeModel, &QAbstractItemModel::layoutChanged, this, [this] {
        const FavoritesList &list = m_main.Favorites();
        // The index is still right after a rename or a move and leads to the new key; one outside
        // the list leaves the entry as it is.
        auto rekey = [&list](Remembered &r) {
            if (r.folder >= 0 && static_cast<std::size_t>(r.folder) < list.folders.size())
                r.key = list.folders[static_cast<std::size_t>(r.folder)].key;
        };
        for (Remembered &r : m_expanded)
            rekey(r);
        rekey(m_current);
        if (m_main.CurrentTab() == 1)
            SayCount();
    });
    // The starting count against which RestoreTree measures the first reset.
    m_foldersBefore = m_main.Favorites().folders.size();
}

void FavoritesPanel::ConnectItems()
{
    // A name that the menus do not hold is passed over without a connection.
    auto on = [this](const char *name, void (FavoritesPanel::*slot)()) {
        if (QAction *item = Item(name))
            connect(item, &QAction::triggered, this, slot);
    };
    on("mnuPopFaveTreeNewFolder", &FavoritesPanel::NewFolder);
    on("mnuPopFaveTreeAddCatalogs", &FavoritesPanel::AddCatalogs);
    on("mnuPopFaveTreeRenameFolder", &FavoritesPanel::RenameFolder);
    on("mnuPopFaveTreeResortFolder", &FavoritesPanel::ResortFolders);
    on("mnuPopFaveTreeMoveFolder", &FavoritesPanel::MoveFolder);
    on("mnuPopFaveTreeDeleteFolder", &FavoritesPanel::DeleteFolder);
    on("mnuPopFaveTreeExpand", &FavoritesPanel::ExpandTree);
    on("mnuPopFaveTreeCollapse", &FavoritesPanel::CollapseTree);
    on("mnuPopFaveListAddCatalogs", &FavoritesPanel::AddCatalogs);
    on("mnuPopFaveListRemoveCatalogs", &FavoritesPanel::RemoveCatalogs);
    on("mnuPopFaveListRenameCatalog", &FavoritesPanel::RenameCatalog);
    on("mnuPopFaveListProperties", &FavoritesPanel::Properties);
}

// --- selection and the tree's state ---------------------------------------------

int FavoritesPanel::SelectedFolder() const
{
    const int folder = m_main.favoritesTreeModel->FolderOf(m_main.TreeView2->currentIndex());
    // With nothing selected the root is the answer, so commands are always given a folder to work
    // on.
    return folder < 0 ? 0 : folder;
}

void FavoritesPanel::SelectFolder(int folder)
{
    const QModelIndex index = m_main.favoritesTreeModel->IndexOfFolder(folder);
    if (!index.isValid())
        return;
    // Setting the index that is already current emits no signal, so in that case the folder is
    // listed directly.
    if (m_main.TreeView2->currentIndex() == index)
        ShowSelectedFolder(true);
    else
        m_main.TreeView2->setCurrentIndex(index); // lists it
    m_main.TreeView2->scrollTo(index);
}

void FavoritesPanel::ShowSelectedFolder(bool status)
{
    // The list is filled before SayCount, which reads its row count from the model.
    m_main.FavoritesCmds().ShowFavoritesFolder(SelectedFolder());
    // Behind the Folders tab the status bar speaks of the file list.
    if (status && m_main.CurrentTab() == 1)
        SayCount();
}

void FavoritesPanel::SayCount()
{
    // Gives, for example, "12 catalogs in Music". The name is taken from the tree's current item,
    // so the selection has to be up to date first.
    m_main.SetStatusText(1, QString::number(m_main.favoritesListModel->rowCount()) + QStringLiteral(" catalogs in ")
                                + m_main.TreeView2->currentIndex().data(Qt::DisplayRole).toString());
}

// After a rebuild every open branch opens again and the selected folder
// stays selected.  A folder is found by its key (resorting and deleting
// keep the keys), or else by its index while the number of folders is the
// same (renaming and moving keep the indexes).
void FavoritesPanel::RestoreTree()
{
    const FavoritesList &list = m_main.Favorites();
    const bool sameCount = list.folders.size() == m_foldersBefore;
    auto find = [&](const Remembered &r) {
        // The key decides when it is still found; an empty key is not looked up at all.
        const int byKey = r.key.isEmpty() ? -1 : FindFavoritesFolder(list, r.key);
        if (byKey >= 0)
            return byKey;
        // Say folder 3 of 8 was renamed: its old key is gone, but the count is still 8, so index 3
        // is used. After a deletion the count is 7, indexes may have shifted, and the entry is
        // given up with -1.
        return sameCount && r.folder >= 0 && static_cast<std::size_t>(r.folder) < list.folders.size() ? r.folder : -1;
    };
    // Taken out of the member first, because each expand() below runs the expanded handler, which
    // changes m_expanded; walking the member itself would break the loop's iterators.
    const std::vector<Remembered> expanded = std::move(m_expanded);
    m_expanded.clear();
    QTreeView *tree = m_main.TreeView2;
    FavoritesTreeModel *model = m_main.favoritesTreeModel;
    // The root is opened whether or not it was remembered, which is why the loop takes only
    // folders above 0.
    tree->expand(model->IndexOfFolder(0));
    for (const Remembered &r : expanded)
        if (const int folder = find(r); folder > 0)
            tree->expand(model->IndexOfFolder(folder));
    // Looked up before the count is renewed, since the index fallback compares against the old
    // one.
    const int current = find(m_current);
    m_foldersBefore = list.folders.size();
    // A folder that can no longer be found gives way to the root.
    tree->setCurrentIndex(model->IndexOfFolder(current < 0 ? 0 : current));
}

void FavoritesPanel::FreezeDrawing(bool frozen)
{
    // A plain switch without counting: spans must not be nested, because the first false turns
    // drawing on again.
    m_main.setUpdatesEnabled(!frozen);
}

// --- the Favorites menu -----------------------------------------------------------

void FavoritesPanel::mnuFaveLoad_Click()
{
    const QString path = ShowOpenDialog(*m_main.Services().dialogs, QLatin1String(kFavoritesFilter),
                                        m_main.Settings().openPath, QStringLiteral("Load Favorites"), QString());
    // Leaves on a cancelled dialog and also on the name of the program's own favorites file.
    if (path.isEmpty() || IsDefaultFavoritesFileName(path))
        return;
    FreezeDrawing(true);
    // The root is selected only after a successful load; otherwise the selection stays. Drawing is
    // turned on again on either path.
    if (m_main.FavoritesCmds().LoadFavorites(path))
        SelectFolder(0);
    FreezeDrawing(false);
}

void FavoritesPanel::mnuFaveSave_Click()
{
    const QString path = ShowSaveDialog(*m_main.Services().dialogs, QLatin1String(kFavoritesFilter),
                                        QStringLiteral("Favorites List"), m_main.Settings().savePath,
                                        QStringLiteral("Save Favorites List As"));
    // The test for an empty path does more than save work: SaveFavorites accepts an empty path
    // too, as CatalogRenamed uses it, so a cancelled dialog must not reach the call.
    if (!path.isEmpty() && !IsDefaultFavoritesFileName(path))
        m_main.FavoritesCmds().SaveFavorites(path);
}

void FavoritesPanel::mnuFaveUpdate_Click()
{
    BusyState &busy = AppBusy();
    // The walk stops when the user confirms a stop; the update makes the
    // program busy for the time it runs.
    FoundCatalogs finder([&busy] { return busy.IdleFlag(); });
    Prompts &prompts = *m_main.Services().prompts;
    FileDialogProvider &dialogs = *m_main.Services().dialogs;
    // The walk's stop test and the update share one busy state, so a stop confirmed there is seen
    // by the finder.
    UpdateFavorites(
        m_main.Favorites(), prompts, m_main,
        [&dialogs] { return BrowseForFolder(dialogs, QStringLiteral("Select Folder"), QString()); }, finder, &busy);
    // The update's last word stays in the status bar, not the count of the
    // file list that listing the folder again would write there.
    const QString said = m_main.StatusText(1);
    // The update may have changed what the selected folder holds, so it is listed anew.
    m_main.FavoritesCmds().ShowFavoritesFolder(SelectedFolder());
    m_main.SetStatusText(1, said);
}

void FavoritesPanel::mnuFaveExport_Click()
{
    const QString path = ShowSaveDialog(*m_main.Services().dialogs, QStringLiteral("HTML Document (*.htm)|*.htm"),
                                        QStringLiteral("Favorites List"), m_main.Settings().savePath,
                                        QStringLiteral("Export Favorites List As"));
    if (path.isEmpty())
        return;
    Prompts &prompts = *m_main.Services().prompts;
    m_main.SetStatusText(1, QStringLiteral("Exporting...  Please wait"));
    BusyState &busy = AppBusy();
    // Busy covers only the writing; it ends before either message box is shown.
    busy.SetBusy(true);
    QString error;
    // On failure the reason is left in error and shown in the warning.
    const bool written = ExportFavoritesHtml(path, m_main.Favorites(), m_main.Services().paths.versionText,
                                             QDateTime::currentDateTime(), &error);
    busy.SetBusy(false);
    if (!written) {
        // Said, never passed off as an export.
        m_main.SetStatusText(1, QStringLiteral("Ready"));
        prompts.ShowMessage(MessageKind::Warning, error + u'.');
        return;
    }
    // "Done" stands in the status bar while the question is open and gives way to "Ready" after
    // the answer.
    m_main.SetStatusText(1, QStringLiteral("Done"));
    if (prompts.AskYesNo(MessageKind::Information, QStringLiteral("The Favorites list is successfuly exported as ") + path
                                                       + QStringLiteral("\r\n\r\nDo you want to open the exported file?"))
        == Answer::Yes) {
        // A desktop supplied with the services takes precedence over the current one.
        Desktop &desktop = m_main.Services().desktop ? *m_main.Services().desktop : CurrentDesktop();
        desktop.Open(path);
    }
    m_main.SetStatusText(1, QStringLiteral("Ready"));
}

void FavoritesPanel::mnuFaveFind_Click()
{
    // Tab 1 is the favorites tab, the one the CurrentTab() tests in this panel ask for.
    m_main.SelectTab(1);
}

// --- the tree -------------------------------------------------------------------------

void FavoritesPanel::ShowTreePopup(const QPoint &globalPos)
{
    popup(m_main.Menus().Menu(QStringLiteral("mnuPopFaveTree")), globalPos);
}

void FavoritesPanel::NewFolder()
{
    // The new folder is made below the selected one; a negative answer means that none was made,
    // and the selection then stays.
    const int made = m_main.FavoritesCmds().NewFavoritesFolder(SelectedFolder());
    if (made >= 0)
        SelectFolder(made);
}

void FavoritesPanel::AddCatalogs()
{
    FavoritesCommands &commands = m_main.FavoritesCmds();
    // The commands keep an open path of their own, so the present setting is handed over before
    // each dialog.
    commands.SetOpenPath(m_main.Settings().openPath);
    commands.AddCatalogsDialog(SelectedFolder());
    // The list's count, not the hidden file list's, once the work is done.
    if (m_main.CurrentTab() == 1)
        SayCount();
}

void FavoritesPanel::RenameFolder()
{
    if (SelectedFolder() == 0) {
        m_main.Services().prompts->ShowMessage(MessageKind::Warning, QStringLiteral("Cannot rename Favorites root."));
        return;
    }
    // Only opens the editor in the tree. The typed name comes back through the model's rename
    // handler to FolderRenamed.
    m_main.TreeView2->edit(m_main.TreeView2->currentIndex());
}

void FavoritesPanel::ResortFolders()
{
    FreezeDrawing(true);
    m_main.FavoritesCmds().ResortFavoritesFolders();
    FreezeDrawing(false);
    if (m_main.CurrentTab() == 1)
        SayCount();
}

void FavoritesPanel::MoveFolder()
{
    const int folder = SelectedFolder();
    Prompts &prompts = *m_main.Services().prompts;
    if (folder == 0) {
        prompts.ShowMessage(MessageKind::Warning, QStringLiteral("Cannot move the root of Favorites."));
        return;
    }
    // The folder chooser is an optional function; without one the command ends here.
    if (!favoritesBrowser)
        return;
    const QString name = m_main.TreeView2->currentIndex().data(Qt::DisplayRole).toString();
    const FavoritesBrowserResult chosen = favoritesBrowser(
        &m_main, QStringLiteral("Select the folder where you want to move the '") + name + QStringLiteral("' folder to."),
        true);
    // An empty key means that no folder was chosen.
    if (chosen.FolderKey.isEmpty())
        return;
    const FavoritesList &list = m_main.Favorites();
    const int target = FindFavoritesFolder(list, chosen.FolderKey);
    if (target < 0)
        return;
    // A namesake already in the chosen folder is said; the folder's own
    // place, or a place inside its own branch, changes nothing.
    const QString ownKey = list.folders[static_cast<std::size_t>(folder)].key;
    const int namesake = FindFavoritesFolder(list, chosen.FolderKey + name + u'\\');
    if (namesake >= 0 && namesake != folder && !chosen.FolderKey.startsWith(ownKey, Qt::CaseInsensitive)) {
        prompts.ShowMessage(MessageKind::Warning,
                            QStringLiteral("A folder named '") + name + QStringLiteral("' exists already in this folder."));
        return;
    }
    // The same path as a drop with the mouse, so the target is opened and the moved folder
    // selected here too.
    FolderDropped(folder, target);
}

void FavoritesPanel::DeleteFolder()
{
    FavoritesCommands &commands = m_main.FavoritesCmds();
    // After a deletion the folder that the commands now list is selected, which brings the tree in
    // line with the list.
    if (commands.DeleteFavoritesFolder(SelectedFolder()))
        SelectFolder(commands.ShownFolder());
}

void FavoritesPanel::ExpandTree()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Drawing is held so that the tree is painted once, after all branches have opened.
    FreezeDrawing(true);
    m_main.TreeView2->expandAll();
    m_main.TreeView2->scrollTo(m_main.TreeView2->currentIndex());
    FreezeDrawing(false);
    QGuiApplication::restoreOverrideCursor();
}

void FavoritesPanel::CollapseTree()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    FreezeDrawing(true);
    QTreeView *tree = m_main.TreeView2;
    const QModelIndex root = m_main.favoritesTreeModel->IndexOfFolder(0);
    // The selection goes up to the branch that stays in view.
    QModelIndex shown = tree->currentIndex();
    // Climbs to the branch directly below the root: from root/A/B/C it ends at root/A. The root
    // and its direct children stay as they are.
    while (shown.isValid() && shown.parent().isValid() && shown.parent() != root)
        shown = shown.parent();
    // collapseAll emits collapsed for the branches it closes, and the handler would select and
    // list folders each time. The block lasts to the end of the method.
    const QSignalBlocker blocker(tree);
    tree->collapseAll();
    // With the tree's signals blocked the expanded and collapsed handlers do not run, so the
    // record is kept by hand: only the root is open now.
    m_expanded.clear();
    tree->expand(root);
    m_expanded.push_back({0, root.data(FavoritesTreeModel::KeyRole).toString()});
    tree->scrollTo(root);
    FreezeDrawing(false);
    if (shown.isValid() && shown != tree->currentIndex()) {
        // The selection model is an object of its own, so its signals still go out while the
        // tree's are blocked.
        tree->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
        m_current = {m_main.favoritesTreeModel->FolderOf(shown), shown.data(FavoritesTreeModel::KeyRole).toString()};
    }
    ShowSelectedFolder(true);
    QGuiApplication::restoreOverrideCursor();
}

// --- the list ---------------------------------------------------------------------------

std::vector<int> FavoritesPanel::SelectedRows() const
{
    std::vector<int> rows;
    // Counts only rows selected across their whole width, one index for each row.
    for (const QModelIndex &index : m_main.ListView2->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection comes in no fixed order; callers get the rows ascending.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int FavoritesPanel::CurrentRow() const
{
    const QModelIndex current = m_main.ListView2->currentIndex();
    // The row with the keyboard focus, which need not be among the selected ones; -1 when there is
    // none.
    return current.isValid() ? current.row() : -1;
}

void FavoritesPanel::ShapeListPopup(bool onRow)
{
    // Removing and renaming need a catalog under the mouse. Properties also needs the function
    // that shows them, while adding works on the folder and is open everywhere.
    for (const char *name : {"mnuPopFaveListRemoveCatalogs", "mnuPopFaveListRenameCatalog"})
        Item(name)->setEnabled(onRow);
    Item("mnuPopFaveListProperties")->setEnabled(onRow && bool(showCatalogInfo));
    Item("mnuPopFaveListAddCatalogs")->setEnabled(true);
}

void FavoritesPanel::ShowListPopup(const QPoint &globalPos, bool onRow)
{
    // The items are set each time before the menu shows, since they depend on where the click
    // fell.
    ShapeListPopup(onRow);
    popup(m_main.Menus().Menu(QStringLiteral("mnuPopFaveList")), globalPos);
}

void FavoritesPanel::RemoveCatalogs()
{
    CatalogListModel *model = m_main.favoritesListModel;
    if (model->rowCount() == 0)
        return;
    // The rows are fixed before the question is asked, so the answer applies to what was selected
    // then.
    std::vector<int> rows = SelectedRows();
    // A single catalog goes whether or not it was selected.
    if (model->rowCount() == 1)
        rows = {0};
    if (m_main.Services().prompts->AskYesNo(
            MessageKind::Warning, QStringLiteral("Are you sure you want to remove selected catalogs from the Favorites?"))
        != Answer::Yes)
        return;
    m_main.FavoritesCmds().RemoveSelectedCatalogs(rows);
    if (m_main.CurrentTab() == 1)
        SayCount();
}

void FavoritesPanel::RenameCatalog()
{
    const QModelIndex current = m_main.ListView2->currentIndex();
    if (!current.isValid())
        return;
    // The edit opens in the Catalog column whichever column is current; CatalogRenamed receives
    // the result.
    m_main.ListView2->edit(current.siblingAtColumn(CatalogListModel::kCatalogColumn));
}

void FavoritesPanel::Properties()
{
    const int row = CurrentRow();
    if (row < 0 || !showCatalogInfo)
        return;
    // Copied, so the path stays good whatever happens to the rows while a message or the dialog is
    // open.
    const QString path = m_main.favoritesListModel->Rows()[static_cast<std::size_t>(row)].path;
    Prompts &prompts = *m_main.Services().prompts;
    // A file that is gone gets its own message, apart from one that is there but cannot be read as
    // a catalog.
    if (!QFileInfo(path).isFile()) {
        prompts.ShowMessage(MessageKind::Critical, QStringLiteral("The system cannot find the specified catalog."));
        return;
    }
    // Another catalog's properties leave the open catalog's flag alone.
    const bool changed = m_main.Catalog().catalogModified;
    if (!showCatalogInfo(path))
        prompts.ShowMessage(MessageKind::Warning, QStringLiteral("Unable to get catalog information."));
    // Runs whether or not the information could be shown.
    m_main.CatalogChanged(changed);
}

void FavoritesPanel::OpenCurrentCatalog()
{
    // A double click and Enter both come here; the current row is opened, however many are
    // selected.
    const int row = CurrentRow();
    if (row >= 0)
        m_main.OpenCatalogFile(m_main.favoritesListModel->Rows()[static_cast<std::size_t>(row)].path);
}

void FavoritesPanel::ColumnClick(int column)
{
    CatalogListModel *model = m_main.favoritesListModel;
    // A second click on the same column turns ascending into descending and a third turns it back;
    // another column starts ascending.
    const Qt::SortOrder order = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                            : Qt::AscendingOrder;
    {
        // Sizes are read from their texts: the program is busy meanwhile.
        std::optional<BusySpan> busy;
        // The span lives until the block closes, so the program is no longer busy when the count
        // is written below.
        if (column == CatalogListModel::kSizeColumn)
            busy.emplace(&AppBusy());
        model->sort(column, order);
    }
    // Stored after the sort: a layoutChanged signal sent during it would put both back to column 0
    // ascending.
    m_sortColumn = column;
    m_sortOrder = order;
    // Only the size sort makes the program busy, so only then is the count written to the status
    // bar again.
    if (column == CatalogListModel::kSizeColumn && m_main.CurrentTab() == 1)
        SayCount();
}

// --- renaming and dragging ------------------------------------------------------------

bool FavoritesPanel::FolderRenamed(int folder, const QString &name)
{
    if (m_main.FavoritesCmds().RenameFavoritesFolder(folder, name))
        return true;
    // The edit ends first; then the user hears why the name was refused.
    if (folder > 0 && !name.trimmed().isEmpty()) {
        // Shown in the form of a valid file name, so the message can differ from what was typed.
        const QString shown = SanitizeFileName(name.trimmed());
        Prompts *prompts = m_main.Services().prompts;
        // The text is captured by value because the name is only a reference and may be gone when
        // the timer fires. With this panel as context the message is dropped if the panel is
        // destroyed first.
        QTimer::singleShot(0, this, [prompts, shown] {
            prompts->ShowMessage(MessageKind::Warning,
                                 QStringLiteral("A folder named '") + shown + QStringLiteral("' exists already in this folder."));
        });
    }
    return false;
}

// The file on the disk is renamed first, and only when that is done do the favorites, the open
// catalog, the recent files and the search lists take the new path. A refusal before that point
// leaves them all untouched.
bool FavoritesPanel::CatalogRenamed(int row, const QString &name, CatalogListRow &updated)
{
    const std::vector<CatalogListRow> &rows = m_main.favoritesListModel->Rows();
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return false;
    // Copied, because the old path is still needed after the entries have taken the new one.
    const QString oldPath = rows[static_cast<std::size_t>(row)].path;
    Prompts *prompts = m_main.Services().prompts;
    // Messages wait until the name edit has ended, as in FolderRenamed; the text is captured by
    // value for that.
    auto sayLater = [this, prompts](MessageKind kind, const QString &text) {
        QTimer::singleShot(0, this, [prompts, kind, text] { prompts->ShowMessage(kind, text); });
    };
    if (!ValidCatalogName(name)) {
        sayLater(MessageKind::Warning, QStringLiteral("The name '") + name + QStringLiteral("' cannot be used for a catalog file."));
        return false;
    }
    const PathStyle style = DetectPathStyle(oldPath);
    // Only the base name is typed: /cats/old.tmc with the name "new" becomes /cats/new.tmc in the
    // same folder.
    const QString newPath = GetParentFolder(oldPath, true, style) + name + QStringLiteral(".tmc");
    const NoReplaceResult renamed = RenameNoReplace(oldPath, newPath);
    // An existing target is reported and not overwritten.
    if (renamed.status == NoReplaceStatus::TargetExists) {
        sayLater(MessageKind::Warning,
                 QStringLiteral("Unable to rename the catalog: ") + newPath + QStringLiteral(" already exists."));
        return false;
    }
    if (renamed.status != NoReplaceStatus::Done)
        return false; // the file and the favorites stay as they were

    FavoritesList &list = m_main.Favorites();
    // The entry is looked up by its old path, so this has to come before the path is replaced.
    const FavoritesLocation where = LocateFavoritesCatalog(list, oldPath);
    if (where.folder < 0 || where.item < 0)
        return false;
    // The favorites and the list's rows are separate records: the entry is changed here, and the
    // row takes its path and name through updated.
    list.folders[static_cast<std::size_t>(where.folder)].items[static_cast<std::size_t>(where.item)].path = newPath;
    updated.path = newPath;
    updated.name = GetBaseName(newPath, style);

    // The open catalog follows its file: the caption, and the recent entry
    // keeps its place.
    OpenCatalogState &open = m_main.Catalog();
    if (SameFile(open.currentCatalogPath, oldPath)) {
        open.currentCatalogPath = newPath;
        m_main.SetCaption(m_main.CatalogCaption());
    }
    // A negative slot means the catalog is not among the recent files.
    const int slot = m_main.Recent().IndexOf(oldPath);
    if (slot >= 0)
        m_main.Recent().ReplaceRecentFile(slot, newPath);
    m_main.SearchListsFollow(oldPath, newPath);
    // Written at once, once the edit has ended (a failure is a message).
    QTimer::singleShot(0, this, [this] { m_main.FavoritesCmds().SaveFavorites(QString()); });
    return true;
}

bool FavoritesPanel::FolderDropped(int folder, int target)
{
    // A refused move leaves tree and selection as they were.
    if (!m_main.FavoritesCmds().MoveFavoritesFolder(folder, target))
        return false;
    // The moved folder stays selected, shown open in its new place.
    QTreeView *tree = m_main.TreeView2;
    tree->expand(m_main.favoritesTreeModel->IndexOfFolder(target));
    // A move keeps the folder's index, so the same number still names it in its new place.
    SelectFolder(folder);
    return true;
}

bool FavoritesPanel::CatalogsDropped(int target, const std::vector<int> &rows)
{
    FavoritesCommands &commands = m_main.FavoritesCmds();
    // Catalogs dropped on the folder they are listed from are already there, so nothing is done.
    if (target == commands.ShownFolder() || rows.empty())
        return false;
    commands.DropCatalogsOnFolder(target, rows);
    // The folder on show is listed again because the dropped rows were taken from it.
    ShowSelectedFolder(m_main.CurrentTab() == 1);
    return true;
}

// --- mouse and keys -----------------------------------------------------------------------

bool FavoritesPanel::TreeKey(int key, Qt::KeyboardModifiers modifiers)
{
    // True tells the caller that the key is used up. The modifiers must match exactly, so Shift
    // with Delete, for instance, is not a command here.
    if (modifiers == Qt::NoModifier && key == Qt::Key_F2) {
        RenameFolder();
        return true;
    }
    if (modifiers == Qt::NoModifier && key == Qt::Key_Delete) {
        DeleteFolder();
        return true;
    }
    if (modifiers == Qt::ControlModifier && key == Qt::Key_Insert) {
        AddCatalogs();
        return true;
    }
    return false;
}

bool FavoritesPanel::ListKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Enter and Delete on the number pad come with the keypad modifier and have to work like the
    // main keys.
    if (modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OpenCurrentCatalog();
            return true;
        case Qt::Key_F2:
            RenameCatalog();
            return true;
        case Qt::Key_Delete:
            RemoveCatalogs();
            return true;
        default:
            break;
        }
    }
    if (modifiers == Qt::ControlModifier && key == Qt::Key_Insert) {
        AddCatalogs();
        return true;
    }
    return false;
}

bool FavoritesPanel::KeyPressed(QObject *view, int key, Qt::KeyboardModifiers modifiers)
{
    // A key the name editor leaves (Enter ends the edit) comes on to the
    // view: it is the editor's, not a command.
    auto editing = [](QAbstractItemView *v) {
        // Qt makes name editors children of the viewport. One that is closed can linger there
        // hidden until it is deleted, so only a visible one counts.
        for (QLineEdit *editor : v->viewport()->findChildren<QLineEdit *>())
            if (editor->isVisible())
                return true;
        return false;
    };
    // During an edit the answer is false: no command runs, and the key is left to whoever handles
    // it next.
    if (view == m_main.TreeView2)
        return !editing(m_main.TreeView2) && TreeKey(key, modifiers);
    if (view == m_main.ListView2)
        return !editing(m_main.ListView2) && ListKey(key, modifiers);
    return false;
}

bool FavoritesPanel::KeysOfNameEdit(const QObject *widget) const
{
    // A key goes to the box with the focus and, when the box leaves it, on
    // up to the window: either way it is the edit's.
    auto nameBox = [this](const QObject *w) {
        const auto *editor = qobject_cast<const QLineEdit *>(w);
        // The parent is compared with both viewports so that other text boxes of the window do not
        // count as a name edit.
        return editor && editor->isVisible()
            && (editor->parent() == m_main.TreeView2->viewport() || editor->parent() == m_main.ListView2->viewport());
    };
    return nameBox(widget) || nameBox(QApplication::focusWidget());
}

bool FavoritesPanel::eventFilter(QObject *watched, QEvent *event)
{
    QTreeView *tree = m_main.TreeView2;
    QTreeView *list = m_main.ListView2;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        if (watched == tree->viewport()) {
            const QModelIndex pressed = tree->indexAt(at);
            if (mouse->button() == Qt::RightButton) {
                // The menu acts on the folder under the mouse, which is
                // selected (and listed) first; below the last folder it acts
                // on the folder selected.
                if (pressed.isValid())
                    SelectFolder(m_main.favoritesTreeModel->FolderOf(pressed));
                // Returning true below keeps the press from the tree, so the focus it would have
                // taken is set by hand.
                tree->setFocus(Qt::MouseFocusReason);
                ShowTreePopup(mouse->globalPosition().toPoint());
                return true;
            }
            // Below the last folder nothing is pressed: the selected folder,
            // on which the commands act, stays selected in sight.
            if (!pressed.isValid()) {
                tree->setFocus(Qt::MouseFocusReason);
                return true;
            }
            // The root is folder 0 and cannot be dragged, so only a left press on a folder above
            // it arms a drag.
            const int folder = m_main.favoritesTreeModel->FolderOf(pressed);
            if (mouse->button() == Qt::LeftButton && folder > 0)
                m_main.SetFavoritesDragArmed(true);
        } else if (watched == list->viewport()) {
            // Any press in the list arms a drag, even beside the rows; the release disarms it
            // again.
            m_main.SetFavoritesDragArmed(true);
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (watched == tree->viewport()) {
            m_main.SetFavoritesDragArmed(false);
        } else if (watched == list->viewport()) {
            // The list's menu opens on the release, while the tree's opens on the press. The press
            // has gone through to the list by then, so its selection already fits the row.
            if (mouse->button() != Qt::RightButton) {
                m_main.SetFavoritesDragArmed(false);
            } else {
                // Tells ShapeListPopup whether the click fell on a catalog or on the empty space
                // below.
                const bool onRow = list->indexAt(mouse->position().toPoint()).isValid();
                ShowListPopup(mouse->globalPosition().toPoint(), onRow);
                // No drag follows a right click: the splitter moves again.
                m_main.SetFavoritesDragArmed(false);
                return true;
            }
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // While a drag runs, the release does not reach the view as a mouse event. The flag is
        // therefore cleared as soon as the drag arrives over the tree.
        if (watched == tree->viewport())
            m_main.SetFavoritesDragArmed(false);
        break;
    default:
        break;
    }
    // Presses and releases not answered above go on to the views, which select rows and start
    // drags themselves.
    return QObject::eventFilter(watched, event);
}

} // namespace tamso
