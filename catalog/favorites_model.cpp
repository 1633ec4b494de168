/*
 * Serves two item models to Qt views: the favorites folders as a tree and a list of catalogs as a
 * flat table. The tree answers structure queries from tables that Arrange() derives from the
 * folder array, so these stay as they were until Rebuild() or Relayout() runs it again. Renames
 * and drops are checked here and then handed to handlers set from outside. Both models write a
 * drag as decimal row or folder numbers under their own MIME types, and the two free functions
 * read those back when something is dropped on a folder.
 */
#include "catalog/favorites_model.h"

#include "common/size_text.h"

#include <QMimeData>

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
    Arrange();
    endResetModel();
}

void FavoritesTreeModel::Relayout()
{
    EnsureFavoritesRoot(*m_list);
    // m_row keeps the folder count of the last Arrange(). If the count differs, the numbers held
    // by existing indexes may name other folders, so they cannot be carried over and a full reset
    // is needed.
    if (m_list->folders.size() != m_row.size()) {
        Rebuild();
        return;
    }
    // The folders keep their numbers, and an index carries its folder's
    // number: each index a view holds (the open name editor, the current
    // folder, the open branches) moves to where its folder now stands.
    emit layoutAboutToBeChanged();
    // Taken after the signal, because selection models and views may save their state as
    // persistent indexes in answer to it. Arrange() does not touch the internal ids, so FolderOf()
    // still reads the right folder from these old indexes, while IndexOfFolder() gives the new
    // row.
    const QModelIndexList before = persistentIndexList();
    Arrange();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after << IndexOfFolder(FolderOf(index));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

// Must run between the begin and end signals of a reset or layout change, since it replaces the
// tables views navigate by. Example: if folders 1 "Work" and 2 "art" both lie under the root,
// m_children[0] starts as {1, 2} and sorts to {2, 1}, giving m_row[2] = 0 and m_row[1] = 1.
void FavoritesTreeModel::Arrange()
{
    EnsureFavoritesRoot(*m_list);
    m_parent = FavoritesParents(*m_list);
    const std::size_t n = m_list->folders.size();
    m_children.assign(n, {});
    m_row.assign(n, 0);
    // Starts at 1 because folder 0 is the root and is nobody's child.
    for (std::size_t k = 1; k < n; ++k)
        m_children[static_cast<std::size_t>(m_parent[k])].push_back(static_cast<int>(k));
    for (auto &children : m_children) {
        // Children were added in ascending folder number, and the stable sort keeps that order for
        // names that differ only in case, so rows do not jump between rebuilds.
        std::stable_sort(children.begin(), children.end(), [this](int a, int b) {
            return FavoritesFolderName(m_list->folders[static_cast<std::size_t>(a)].key)
                       .compare(FavoritesFolderName(m_list->folders[static_cast<std::size_t>(b)].key), Qt::CaseInsensitive)
                < 0;
        });
        for (std::size_t r = 0; r < children.size(); ++r)
            m_row[static_cast<std::size_t>(children[r])] = static_cast<int>(r);
    }
}

int FavoritesTreeModel::FolderOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<int>(index.internalId()) : -1;
}

// Bounded by m_row, not by the list, because the row comes from that table. The root is placed at
// row 0 explicitly.
QModelIndex FavoritesTreeModel::IndexOfFolder(int folder) const
{
    if (folder < 0 || static_cast<std::size_t>(folder) >= m_row.size())
        return QModelIndex();
    return createIndex(folder == 0 ? 0 : m_row[static_cast<std::size_t>(folder)], 0, static_cast<quintptr>(folder));
}

// The inverse of parent(): row r under a folder is entry r of its sorted children, and the new
// index carries that child's folder number. An invalid parent stands above the tree and has a
// single child, the root folder.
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
    // By Qt convention only column 0 has children.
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
    // Checked against the list itself, since the key is read from there and the list can change
    // before the tables are rebuilt.
    if (folder < 0 || static_cast<std::size_t>(folder) >= m_list->folders.size())
        return QVariant();
    const QString &key = m_list->folders[static_cast<std::size_t>(folder)].key;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return folder == 0 ? QStringLiteral("Favorites") : FavoritesFolderName(key);
    case KeyRole: return key;
    case FolderRole: return folder;
    default: return QVariant();
    }
}

Qt::ItemFlags FavoritesTreeModel::flags(const QModelIndex &index) const
{
    const int folder = FolderOf(index);
    if (folder < 0)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    if (folder > 0) {
        flags |= Qt::ItemIsDragEnabled;
        if (m_rename)
            flags |= Qt::ItemIsEditable;
    }
    return flags;
}

// Passes on the name as typed, without trimming. The comparison is case-sensitive, so changing
// "work" to "Work" does reach the handler. No dataChanged is emitted here; the handler's side
// refreshes the model, where the new name may also change the row.
bool FavoritesTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int folder = FolderOf(index);
    if (role != Qt::EditRole || folder <= 0 || !m_rename)
        return false;
    const QString name = value.toString();
    if (name.isEmpty() || name == FavoritesFolderName(m_list->folders[static_cast<std::size_t>(folder)].key))
        return false;
    return m_rename(folder, name);
}

QStringList FavoritesTreeModel::mimeTypes() const
{
    return {QString::fromLatin1(kFavoritesFolderMime), QString::fromLatin1(kCatalogRowsMime)};
}

// The folder number travels as decimal text, which DraggedFavoritesFolder() parses. The caller
// owns the returned object; null, when only the root or nothing was given, means there is nothing
// to drag.
QMimeData *FavoritesTreeModel::mimeData(const QModelIndexList &indexes) const
{
    // One folder is dragged: the first one that may be.
    for (const QModelIndex &index : indexes) {
        const int folder = FolderOf(index);
        if (folder > 0) {
            auto *data = new QMimeData;
            data->setData(QString::fromLatin1(kFavoritesFolderMime), QByteArray::number(folder));
            return data;
        }
    }
    return nullptr;
}

// The row and column are ignored: children are sorted by name, so a drop between two rows counts
// as a drop on their parent. A drop on empty space has no valid parent and is refused. A folder
// drag is looked for first, and catalog rows only if there is none.
bool FavoritesTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                         const QModelIndex &parent) const
{
    const int target = FolderOf(parent);
    if (action != Qt::MoveAction || target < 0 || !data)
        return false;
    if (const int folder = DraggedFavoritesFolder(data); folder >= 0)
        return m_moveFolder && folder != target;
    return m_dropCatalogs && !DraggedCatalogRows(data).empty();
}

bool FavoritesTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                      const QModelIndex &parent)
{
    // Repeating the check also guarantees that the handler called below is set; calling an empty
    // std::function would throw.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const int target = FolderOf(parent);
    if (const int folder = DraggedFavoritesFolder(data); folder >= 0)
        return m_moveFolder(folder, target);
    return m_dropCatalogs(target, DraggedCatalogRows(data));
}

int DraggedFavoritesFolder(const QMimeData *data)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kFavoritesFolderMime)))
        return -1;
    bool ok = false;
    const int folder = data->data(QString::fromLatin1(kFavoritesFolderMime)).toInt(&ok);
    // A failed toInt() yields 0, which is the root's number, so ok has to be tested to tell the
    // two apart.
    return ok && folder >= 0 ? folder : -1;
}

// Fields that are not numbers, or are negative, are skipped, and duplicates are dropped: "3 x 1 3"
// gives {1, 3}. Whether a row still exists in the list is left to the receiver.
std::vector<int> DraggedCatalogRows(const QMimeData *data)
{
    std::vector<int> rows;
    if (!data || !data->hasFormat(QString::fromLatin1(kCatalogRowsMime)))
        return rows;
    for (const QByteArray &field : data->data(QString::fromLatin1(kCatalogRowsMime)).split(' ')) {
        bool ok = false;
        const int row = field.toInt(&ok);
        if (ok && row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

CatalogListModel::CatalogListModel(QObject *parent) : OrderedRowsModel(parent) {}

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

// The column count is also used by sort() and setData(). A new column needs the Column enum,
// CellText(), and the captions and section limit in headerData() changed along with it.
int CatalogListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

// The raw text of a cell, shared by display and sorting. The volume stays blank unless the row is
// marked current, so such rows also sort as blank. Line breaks in a description are kept here;
// data() flattens them for display only.
QString CatalogListModel::CellText(const CatalogListRow &row, int column) const
{
    switch (column) {
    case kCatalogColumn: return row.name;
    case kSizeColumn: return row.usedSpace;
    case kVolumeColumn: return row.current ? row.volume : QString();
    case kDescriptionColumn: return row.description;
    case kPathColumn: return row.path;
    default: return QString();
    }
}

QVariant CatalogListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return QVariant();
    const CatalogListRow &row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::UserRole: return row.path;
    case Qt::DisplayRole:
        // A description typed on several lines reads on one line in its
        // row (a row shows one line: the others would be cut off).
        if (index.column() == kDescriptionColumn
            && (row.description.contains(u'\n') || row.description.contains(u'\r'))) {
            QString line = row.description;
            // The pair goes first so that "a\r\nb" becomes "a b" with one space; replacing the
            // single characters first would leave two.
            line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            line.replace(u'\n', u' ');
            line.replace(u'\r', u' ');
            return line;
        }
        return CellText(row, index.column());
    case Qt::EditRole: return index.column() == kCatalogColumn ? QVariant(row.name) : QVariant();
    case Qt::DecorationRole:
        return index.column() == kCatalogColumn && !m_icon.isNull() ? QVariant(m_icon) : QVariant();
    case Qt::TextAlignmentRole:
        // Sizes line up on their units, like every other size column.
        return index.column() == kSizeColumn ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default: return QVariant();
    }
}

void CatalogListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    // Only one of the two key lists is filled, in the present row order, so entry i belongs to
    // m_rows[i] when OrderOfRows() works out the order that Reorder() applies.
    RowKeys keys;
    if (column == kSizeColumn) {
        keys.numbers.reserve(m_rows.size());
        for (const CatalogListRow &row : m_rows)
            keys.numbers.push_back(SizeSortKey(row.usedSpace));
    } else {
        keys.texts.reserve(m_rows.size());
        for (const CatalogListRow &row : m_rows)
            keys.texts.push_back(CellText(row, column));
    }
    Reorder(m_rows, OrderOfRows(m_rows.size(), keys, order));
}

Qt::ItemFlags CatalogListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    if (index.column() == kCatalogColumn && m_rename)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool CatalogListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !m_rename || !index.isValid() || index.column() != kCatalogColumn
        || index.row() >= static_cast<int>(m_rows.size()))
        return false;
    const QString name = value.toString().trimmed();
    CatalogListRow &row = m_rows[static_cast<std::size_t>(index.row())];
    if (name.isEmpty() || name == row.name)
        return false;
    // The handler works on a copy, so a refused rename leaves the shown row untouched. As row
    // refers into m_rows, the handler must not replace the rows while it runs.
    CatalogListRow updated = row;
    if (!m_rename(index.row(), name, updated))
        return false;
    row = std::move(updated);
    // The whole row is announced, because the handler may have changed the path or other cells
    // besides the name.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

QStringList CatalogListModel::mimeTypes() const
{
    return {QString::fromLatin1(kCatalogRowsMime)};
}

QMimeData *CatalogListModel::mimeData(const QModelIndexList &indexes) const
{
    std::vector<int> rows;
    for (const QModelIndex &index : indexes)
        if (index.isValid() && index.row() < static_cast<int>(m_rows.size()))
            rows.push_back(index.row());
    if (rows.empty())
        return nullptr;
    // Views pass one index per selected cell, so a fully selected row arrives once per column.
    // Cells from rows 3, 1 and 3 become the text "1 3".
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QByteArray text;
    for (int row : rows) {
        if (!text.isEmpty())
            text += ' ';
        text += QByteArray::number(row);
    }
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kCatalogRowsMime), text);
    return data;
}

QVariant CatalogListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const captions[] = {"Catalog", "Size on Disk", "Volume", "Description", "Path"};
    if (orientation != Qt::Horizontal || section < 0 || section > 4)
        return QVariant();
    // The size column's header stands over its right-aligned sizes.
    if (role == Qt::TextAlignmentRole && section == 1)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    return QString::fromLatin1(captions[section]);
}

} // namespace tamso
