// The file list's five views over one FileListModel: icons, small icons,
// list and thumbnails in a QListView, details in a QTreeView with the
// model's columns.  Views are laid out in batches and with uniform item
// sizes so that a folder of 50,000 files shows at once.
#pragma once

#include "scan/views/file_list_model.h"

#include <QStackedWidget>

#include <functional>

class QAbstractItemView;
class QListView;
class QTreeView;

namespace tamso {

class FileListView : public QStackedWidget {
public:
    explicit FileListView(FileListModel *model, QWidget *parent = nullptr);

    // Switches the view; the model makes thumbnail tiles only in the
    // thumbnail view.
    void SetViewMode(ListViewMode mode);
    ListViewMode ViewMode() const { return m_model->ViewMode(); }
    QAbstractItemView *CurrentView() const;

    // Called with the 0-based column when a header of the details view is
    // clicked (the main window sorts and keeps the sort column).
    void SetColumnClicked(std::function<void(int)> handler) { m_columnClicked = std::move(handler); }

    QListView *iconView;
    QTreeView *detailView;

private:
    FileListModel *m_model;
    std::function<void(int)> m_columnClicked;
};

} // namespace tamso
