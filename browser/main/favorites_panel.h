// The favorites panel on the main window's second tab: the tree of
// favorites folders (TreeView2), the catalogs of the selected folder
// (ListView2), their popup menus and keys, dragging folders and catalogs
// onto folders, renaming folders and catalogs in place, and the Favorites
// menu.
//
// The work on the favorites list is done by FavoritesCommands and the two
// models; the panel passes on what the user picked and keeps the tree's
// selection and open branches when the tree is rebuilt.  Dialogs of other
// windows (the folder picker, the catalog properties) are reached through
// the functions below, which the program's dialogs set and tests replace.
#pragma once

#include "browser/favorites/frmfavorites.h"
#include "catalog/search_list.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QTreeView>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QModelIndex;

namespace tamso {

class frmMain;

// The favorites' own file: never loaded or written by Open and Save As,
// whatever folder it lies in and however its name is written.
bool IsDefaultFavoritesFileName(const QString &path);

// The favorites tree and list.  A drag carries a small picture of what is
// dragged (a folder, or catalogs) beside the pointer, so that the folder
// under the pointer and its drop mark stay in sight; the pointer's shape
// says whether the folder takes it.
class FavoritesDragView : public QTreeView {
public:
    using QTreeView::QTreeView;
    // The picture a drag of folders (or else catalogs) carries, and where
    // it sits from the pointer.
    static QPixmap DragPicture(bool folders);
    static QPoint DragHotSpot();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

class FavoritesPanel : public QObject {
    Q_OBJECT
public:
    explicit FavoritesPanel(frmMain &main);
    // The models no longer call the panel.
    ~FavoritesPanel() override;

    // The folder picker (Move Folder).  Without it Move Folder does nothing.
    FavoritesBrowserFn favoritesBrowser;
    // Shows the properties of a catalog file of the favorites, read-only;
    // false when its header cannot be read.  Without it Properties is
    // disabled.
    std::function<bool(const QString &path)> showCatalogInfo;
    // Pops a menu up; QMenu::exec unless a test sets its own.
    std::function<void(QMenu *menu, const QPoint &globalPos)> popup;

    // The folder of the selected node (0, the root, when none is).
    int SelectedFolder() const;
    void SelectFolder(int folder);

    // --- the Favorites menu ----------------------------------------------
    void mnuFaveLoad_Click();
    void mnuFaveSave_Click();
    void mnuFaveUpdate_Click();
    void mnuFaveExport_Click();
    void mnuFaveFind_Click();

    // --- the tree's popup --------------------------------------------------
    void ShowTreePopup(const QPoint &globalPos);
    void NewFolder();
    void AddCatalogs();
    void RenameFolder();
    void ResortFolders();
    void MoveFolder();
    void DeleteFolder();
    void ExpandTree();
    void CollapseTree();

    // --- the list's popup --------------------------------------------------
    // Enables the row items when a row lies under the pointer.
    void ShapeListPopup(bool onRow);
    void ShowListPopup(const QPoint &globalPos, bool onRow);
    void RemoveCatalogs();
    void RenameCatalog();
    void Properties();
    // Double-click or Enter: opens the current row's catalog.
    void OpenCurrentCatalog();
    // A click on a column header: the same column again reverses the order.
    void ColumnClick(int column);
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    // --- renaming and dragging ---------------------------------------------
    // A folder's new name (the tree's edit): false when refused.
    bool FolderRenamed(int folder, const QString &name);
    // A catalog's new name (the list's edit): its file is renamed to the
    // name + ".tmc" in its folder; false when refused.
    bool CatalogRenamed(int row, const QString &name, CatalogListRow &updated);
    // A folder dropped on target (drag or Move Folder).
    bool FolderDropped(int folder, int target);
    // Rows of the list dropped on target.
    bool CatalogsDropped(int target, const std::vector<int> &rows);

    QAction *Item(const char *name) const;

    // The panel's keys when view (the tree or the list) has the focus;
    // true when the key was taken.
    bool KeyPressed(QObject *view, int key, Qt::KeyboardModifiers modifiers);
    // Whether a key reaching widget belongs to the edit of a folder's or a
    // catalog's name (widget, or the widget with the focus, is the box the
    // name is typed in): such keys are no commands.
    bool KeysOfNameEdit(const QObject *widget) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ConnectViews();
    void ConnectItems();
    bool TreeKey(int key, Qt::KeyboardModifiers modifiers);
    bool ListKey(int key, Qt::KeyboardModifiers modifiers);
    std::vector<int> SelectedRows() const;
    int CurrentRow() const;
    void ShowSelectedFolder(bool status);
    // "n catalogs in X" in the status bar.
    void SayCount();
    void RememberTree();
    void RestoreTree();
    void FreezeDrawing(bool frozen);

    frmMain &m_main;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // The tree's state across a rebuild: each remembered folder by its
    // index and key (renames keep the index, resorting keeps the key).
    struct Remembered {
        int folder;
        QString key;
    };
    std::vector<Remembered> m_expanded;
    Remembered m_current{-1, QString()};
    std::size_t m_foldersBefore = 0;
};

} // namespace tamso
