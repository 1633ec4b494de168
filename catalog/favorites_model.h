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
#include "common/ordered_rows.h"

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QIcon>

#include <functional>
#include <vector>

class QMimeData;

namespace tamso {

class FavoritesTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, FolderRole };

    explicit FavoritesTreeModel(FavoritesList *list, QObject *parent = nullptr);

    void Rebuild();
    // After the folders' keys changed (a rename or a move) while their
    // number did not: the rows are sorted again without a reset, so that a
    // name being edited, the selection and the open branches stay.
    void Relayout();
    // The folder an index shows (-1 for an invalid index), and back.
    int FolderOf(const QModelIndex &index) const;
    QModelIndex IndexOfFolder(int folder) const;

    // What editing a folder's name and dropping on a folder do (the
    // favorites commands: RenameFavoritesFolder, MoveFavoritesFolder,
    // DropCatalogsOnFolder).  Each returns whether something changed; the
    // commands rebuild the model themselves.  Without a handler the folders
    // cannot be renamed, and nothing is accepted as a drop.
    void SetRenameHandler(std::function<bool(int folder, const QString &name)> handler)
    {
        m_rename = std::move(handler);
    }
    void SetMoveFolderHandler(std::function<bool(int folder, int target)> handler) { m_moveFolder = std::move(handler); }
    void SetDropCatalogsHandler(std::function<bool(int target, const std::vector<int> &rows)> handler)
    {
        m_dropCatalogs = std::move(handler);
    }

    // The root can be neither renamed nor dragged; every folder takes drops.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void Arrange(); // parents, children and rows from the list

    FavoritesList *m_list;
    std::vector<int> m_parent;             // per folder
    std::vector<std::vector<int>> m_children; // per folder, sorted by name
    std::vector<int> m_row;                // per folder: row under its parent
    std::function<bool(int, const QString &)> m_rename;
    std::function<bool(int, int)> m_moveFolder;
    std::function<bool(int, const std::vector<int> &)> m_dropCatalogs;
};

// The drag data of favorites folders and of catalog-list rows.
inline constexpr char kFavoritesFolderMime[] = "application/x-tamso-favorites-folder";
inline constexpr char kCatalogRowsMime[] = "application/x-tamso-catalog-rows";

// The folder a favorites-folder drag carries; -1 when it carries none.
int DraggedFavoritesFolder(const QMimeData *data);
// The catalog-list rows a catalog drag carries, ascending; empty when none.
std::vector<int> DraggedCatalogRows(const QMimeData *data);

// The rows of a catalog list: "Catalog", "Size on Disk", "Volume",
// "Description", "Path".
//
// Sorting compares typed keys: "Size on Disk" by the bytes its text stands
// for, whatever its unit and decimal mark (SizeSortKey), the other columns
// as texts without regard to case.  The catalog name can be edited in place
// when a rename handler is set, and the rows can be dragged (onto a
// favorites folder).
class CatalogListModel : public OrderedRowsModel {
    Q_OBJECT
public:
    enum Column { kCatalogColumn, kSizeColumn, kVolumeColumn, kDescriptionColumn, kPathColumn };

    explicit CatalogListModel(QObject *parent = nullptr);

    void SetRows(std::vector<CatalogListRow> rows);
    const std::vector<CatalogListRow> &Rows() const { return m_rows; }
    // The picture beside every catalog's name (none by default).
    void SetRowIcon(const QIcon &icon) { m_icon = icon; }

    // What editing a catalog's name does (renaming its file): gets the row
    // number, the new name (trimmed, never empty or unchanged) and the row to
    // bring up to date (name, path); false refuses the edit.  Without a
    // handler the names cannot be edited.
    void SetRenameHandler(std::function<bool(int row, const QString &name, CatalogListRow &updated)> handler)
    {
        m_rename = std::move(handler);
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    QString CellText(const CatalogListRow &row, int column) const;

    std::vector<CatalogListRow> m_rows;
    QIcon m_icon;
    std::function<bool(int, const QString &, CatalogListRow &)> m_rename;
};

} // namespace tamso
