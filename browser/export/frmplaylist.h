// The MP3 playlist generator: every MP3 file of the open catalog with its
// tags in a list with tick boxes; the ticked ones, in the list's order, are
// written as an M3U or PLS playlist.
#pragma once

#include "browser/export/export_jobs.h"
#include "catalog/catalog_record.h"

#include <QDialog>

#include <functional>

class QAction;
class QMenuBar;
class QStandardItemModel;
class QStatusBar;
class QTreeView;

namespace tamso {

class Desktop;
class FileDialogProvider;
class Prompts;

struct PlaylistServices {
    Prompts *prompts = nullptr;
    FileDialogProvider *dialogs = nullptr;
    Desktop *desktop = nullptr;
    // Where a catalogued folder is now (its disc's mount point); the
    // catalogued path when its disc is not there.  None: as catalogued.
    std::function<QString(const QString &folderPath)> rebase;
    std::function<void()> help;
};

class frmPlayList : public QDialog {
    Q_OBJECT
public:
    frmPlayList(const PlaylistServices &services, QWidget *owner);

    // Lists the MP3 files of catalog (folders and files in stored order)
    // and ticks them all.
    void FillPlaylist(const CatalogRecord &catalog);

    // The ticked items in the list's order.
    QList<PlaylistEntry> TickedEntries() const;
    int ItemCount() const;
    bool IsTicked(int row) const;
    void SetTicked(int row, bool ticked);

    void mnuSelectAll_Click();
    void mnuSelectNone_Click();
    void mnuSelectInvert_Click();
    // Asks for a pattern; exactly the items whose names match it are
    // ticked afterwards.
    void mnuSelectFilter_Click();
    void mnuFileGenerate_Click();
    void ListView1_ColumnClick(int column);

    QMenuBar *menuBar;
    QTreeView *ListView1;
    QStatusBar *StatusBar1;
    QStandardItemModel *model;

private:
    void SavePlaylist();

    PlaylistServices m_services;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace tamso
