// Item models over the favorites and over a list of catalogs, for the thin
// views of the favorites panel, its dialogs and the search window.
//
// FavoritesTreeModel shows the folder array as a tree: the item of folder k
// carries k as its internal id, so a view's node always names the same
// folder, whatever order the array holds its folders in.  Children are
// shown sorted by name without regard to case.  The model does not own the
// list; call Rebuild() after changing it.
#pragma once

#include "catalog/favorites_list.h"
#include "catalog/search_list.h"

#include <QAbstractItemModel>
#include <QAbstractTableModel>

#include <vector>

namespace tamso {

class FavoritesTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, FolderRole };

    explicit FavoritesTreeModel(FavoritesList *list, QObject *parent = nullptr);

    void Rebuild();
    // The folder an index shows (-1 for an invalid index), and back.
    int FolderOf(const QModelIndex &index) const;
    QModelIndex IndexOfFolder(int folder) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    FavoritesList *m_list;
    std::vector<int> m_parent;             // per folder
    std::vector<std::vector<int>> m_children; // per folder, sorted by name
    std::vector<int> m_row;                // per folder: row under its parent
};

// The rows of a catalog list: "Catalog", "Size on Disk", "Volume",
// "Description", "Path".
class CatalogListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CatalogListModel(QObject *parent = nullptr);

    void SetRows(std::vector<CatalogListRow> rows);
    const std::vector<CatalogListRow> &Rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<CatalogListRow> m_rows;
};

} // namespace tamso
