#include "catalog/favorites_model.h"

#include <algorithm>

namespace tamso {

FavoritesTreeModel::FavoritesTreeModel(FavoritesList *list, QObject *parent)
    : QAbstractItemModel(parent), m_list(list)
{
    Rebuild();
}

void FavoritesTreeModel::Rebuild()
{
    beginResetModel();
    EnsureFavoritesRoot(*m_list);
    m_parent = FavoritesParents(*m_list);
    const std::size_t n = m_list->folders.size();
    m_children.assign(n, {});
    m_row.assign(n, 0);
    for (std::size_t k = 1; k < n; ++k)
        m_children[static_cast<std::size_t>(m_parent[k])].push_back(static_cast<int>(k));
    for (auto &children : m_children) {
        std::stable_sort(children.begin(), children.end(), [this](int a, int b) {
            return FavoritesFolderName(m_list->folders[static_cast<std::size_t>(a)].key)
                       .compare(FavoritesFolderName(m_list->folders[static_cast<std::size_t>(b)].key), Qt::CaseInsensitive)
                < 0;
        });
        for (std::size_t r = 0; r < children.size(); ++r)
            m_row[static_cast<std::size_t>(children[r])] = static_cast<int>(r);
    }
    endResetModel();
}

int FavoritesTreeModel::FolderOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<int>(index.internalId()) : -1;
}

QModelIndex FavoritesTreeModel::IndexOfFolder(int folder) const
{
    if (folder < 0 || static_cast<std::size_t>(folder) >= m_row.size())
        return QModelIndex();
    return createIndex(folder == 0 ? 0 : m_row[static_cast<std::size_t>(folder)], 0, static_cast<quintptr>(folder));
}

QModelIndex FavoritesTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row == 0 && !m_row.empty() ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    const auto &children = m_children[parent.internalId()];
    if (static_cast<std::size_t>(row) >= children.size())
        return QModelIndex();
    return createIndex(row, 0, static_cast<quintptr>(children[static_cast<std::size_t>(row)]));
}

QModelIndex FavoritesTreeModel::parent(const QModelIndex &child) const
{
    const int folder = FolderOf(child);
    if (folder <= 0)
        return QModelIndex();
    return IndexOfFolder(m_parent[static_cast<std::size_t>(folder)]);
}

int FavoritesTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_row.empty() ? 0 : 1;
    if (parent.column() != 0)
        return 0;
    return static_cast<int>(m_children[parent.internalId()].size());
}

int FavoritesTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant FavoritesTreeModel::data(const QModelIndex &index, int role) const
{
    const int folder = FolderOf(index);
    if (folder < 0 || static_cast<std::size_t>(folder) >= m_list->folders.size())
        return QVariant();
    const QString &key = m_list->folders[static_cast<std::size_t>(folder)].key;
    switch (role) {
    case Qt::DisplayRole: return folder == 0 ? QStringLiteral("Favorites") : FavoritesFolderName(key);
    case KeyRole: return key;
    case FolderRole: return folder;
    default: return QVariant();
    }
}

CatalogListModel::CatalogListModel(QObject *parent) : QAbstractTableModel(parent) {}

void CatalogListModel::SetRows(std::vector<CatalogListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int CatalogListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CatalogListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant CatalogListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::UserRole))
        return QVariant();
    const CatalogListRow &row = m_rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::UserRole)
        return row.path;
    switch (index.column()) {
    case 0: return row.name;
    case 1: return row.usedSpace;
    case 2: return row.current ? row.volume : QString();
    case 3: return row.description;
    case 4: return row.path;
    default: return QVariant();
    }
}

QVariant CatalogListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const captions[] = {"Catalog", "Size on Disk", "Volume", "Description", "Path"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 4)
        return QVariant();
    return QString::fromLatin1(captions[section]);
}

} // namespace tamso
