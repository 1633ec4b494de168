// Filling the main window's folder tree and file list from the open
// catalog, with the status texts, progress and busy state around it.
//
// The models do the work; this drives what the user sees while they do:
// the status line, the status-bar progress bar and the busy state.  The
// window parts that only the main window knows (address box, disc status,
// the current sort, the archive-view state) are reached through hooks.
#pragma once

#include "scan/views/catalog_tree_model.h"
#include "scan/views/file_list_model.h"

#include <functional>

namespace tamso {

class BusyState;
class MainWindow;

struct CatalogListingHooks {
    std::function<void(const QString &)> setAddress; // the address box
    std::function<void()> checkDiskStatus;
    std::function<void()> sortList;                  // the current sort again, report view only
    std::function<void(int)> setArchiveViewKind;     // 0: the list shows a catalog folder
    std::function<void(int)> selectFolder;           // the tree's selection (and expansion of the root)
};

class CatalogListing {
public:
    CatalogListing(CatalogTreeModel &tree, FileListModel &list, MainWindow *mainWindow, BusyState *busy)
        : m_tree(tree), m_list(list), m_main(mainWindow), m_busy(busy)
    {
    }
    void SetHooks(CatalogListingHooks hooks) { m_hooks = std::move(hooks); }

    // Builds the tree of record, selects its root and lists it.
    void RetrieveDataTree(const CatalogRecord &record);
    // Lists the subfolders and files of folder.
    void RetrieveDataList(int folder);

private:
    void SetBusy(bool busy);
    void Status(const QString &text);

    CatalogTreeModel &m_tree;
    FileListModel &m_list;
    MainWindow *m_main;
    BusyState *m_busy;
    CatalogListingHooks m_hooks;
};

} // namespace tamso
