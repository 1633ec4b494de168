/*
 * Holds the rows a search found and hands them to table views, making a cell's text when it is
 * asked for. Rows come in through Append and leave through Clear or TakeRows, while the columns
 * are set separately; until there are columns, no index is valid even if rows are present. Changes
 * to either vector's length happen between the matching begin and end calls, which keeps attached
 * views in step with the counts. Sorting gathers one key per row, works out an order from the keys
 * and then rearranges the rows.
 */
#include "scan/views/search_result_model.h"

#include "common/size_text.h"
#include "scan/views/catalog_tree_model.h"

namespace tamso {

SearchResultModel::SearchResultModel(QObject *parent) : OrderedRowsModel(parent) {}

void SearchResultModel::SetColumns(std::vector<SearchResultColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

void SearchResultModel::SetViewMode(ListViewMode mode)
{
    m_mode = mode;
    // Only column 0 has a picture, and only the picture depends on the view mode, so the other
    // columns need no repaint.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void SearchResultModel::SetLocale(const QLocale &locale)
{
    m_locale = locale;
    // Without columns the last index would have column -1 and be invalid, hence the second test.
    if (!m_rows.empty() && !m_columns.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

void SearchResultModel::Append(std::vector<SearchResultRow> &found)
{
    if (found.empty())
        return;
    if (m_rows.empty()) {
        // The usual case, a search into an empty list: no row is moved, and
        // the views lay out the new list once, where an insertion would have
        // them work each new row into the rows they keep.
        beginResetModel();
        // The swap copies no row and hands the caller the model's empty vector, along with any
        // room that Clear left in it.
        m_rows.swap(found);
        endResetModel();
        found.clear();
        return;
    }
    const int first = rowCount();
    // The last row is inclusive: three rows added to a list of 10 are announced as 10 to 12.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(found.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    endInsertRows();
    found.clear();
}

void SearchResultModel::Clear()
{
    beginResetModel();
    SearchResultRow::Clear(m_rows);
    // An emptied vector still holds its memory, so the capacity is what counts here. Assigning a
    // new vector gives the memory back, which emptying alone would not do.
    if (m_rows.capacity() * sizeof(SearchResultRow) > kMostRowRoomKept)
        m_rows = std::vector<SearchResultRow>();
    endResetModel();
}

std::vector<SearchResultRow> SearchResultModel::TakeRows()
{
    std::vector<SearchResultRow> rows;
    beginResetModel();
    // The model is left with a fresh vector without room, and the old rows are destroyed when the
    // caller lets go of them, outside the reset.
    rows.swap(m_rows);
    endResetModel();
    return rows;
}

QString SearchResultModel::RowTag(int row) const
{
    // The row is not checked against the list, here or in CellText and ImageOf; callers pass one
    // from 0 to rowCount() - 1.
    const SearchResultRow &r = m_rows[static_cast<std::size_t>(row)];
    return r.catalogPath() + u';' + r.entryPath() + u';' + r.volumeLabel();
}

bool SearchResultModel::IsKey(int column, const char *key) const
{
    // The column must exist: data, headerData and sort test its range before they ask. Upper and
    // lower case in the key make no difference.
    return m_columns[static_cast<std::size_t>(column)].key.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

QString SearchResultModel::CellText(int row, int column) const
{
    const SearchResultRow &r = m_rows[static_cast<std::size_t>(row)];
    // The first column is the row's own text whatever its key.
    if (column == 0)
        return r.name();
    return SearchResultCell(r, m_columns[static_cast<std::size_t>(column)].key, m_locale);
}

int SearchResultModel::ImageOf(int row) const
{
    const SearchResultRow &r = m_rows[static_cast<std::size_t>(row)];
    // Without an image source files get the folder's index too, so kImageRole still has an answer.
    if (r.isFolder() || !m_images)
        return kListImageFolder;
    return m_images->IconIndex(r.name());
}

QModelIndex SearchResultModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || static_cast<std::size_t>(row) >= m_rows.size()
        || static_cast<std::size_t>(column) >= m_columns.size())
        return {};
    return createIndex(row, column);
}

Qt::ItemFlags SearchResultModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // An index of another model, or one kept from before the list shrank, can be neither selected
    // nor enabled.
    if (index.model() != this || static_cast<std::size_t>(index.row()) >= m_rows.size()
        || static_cast<std::size_t>(index.column()) >= m_columns.size())
        return Qt::ItemNeverHasChildren;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SearchResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return CellText(row, column);
    case Qt::TextAlignmentRole:
        return IsKey(column, "size") ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::DecorationRole:
        // The picture belongs to column 0 alone, whereas the image, tag and key roles below
        // describe the whole row and answer in any column.
        return column == 0 && m_images ? QVariant(m_images->Image(ImageOf(row), m_mode)) : QVariant();
    case kImageRole:
        return ImageOf(row);
    case kTagRole:
        return RowTag(row);
    case kKeyRole:
        return m_rows[static_cast<std::size_t>(row)].entryPath();
    default:
        return {};
    }
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    // The size column's header stands over its right-aligned sizes.
    if (role == Qt::TextAlignmentRole && IsKey(section, "size"))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    return m_columns[static_cast<std::size_t>(section)].caption;
}

void SearchResultModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount() || m_rows.size() < 2)
        return;
    const std::size_t n = m_rows.size();
    RowKeys keys;
    // Column 0 shows the row's name whatever its key, so it is sorted as text even when that key
    // is "size" or "date".
    if (column > 0 && IsKey(column, "size")) {
        keys.numbers.resize(n);
        // A folder's -1 lies below a size of 0, so in ascending order folders come before empty
        // files. The size text is parsed once per row here, not again at each comparison.
        for (std::size_t i = 0; i < n; ++i)
            keys.numbers[i] = m_rows[i].isFolder() ? -1.0 : static_cast<double>(ParseSizeText(m_rows[i].sizeText()));
    } else if (column > 0 && IsKey(column, "date")) {
        keys.numbers.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            keys.numbers[i] = m_rows[i].date();
    } else {
        keys.texts.resize(n);
        // Sorting by the cell's own text keeps the order in line with what the column shows, in
        // the current locale.
        for (std::size_t i = 0; i < n; ++i)
            keys.texts[i] = CellText(static_cast<int>(i), column);
    }
    // Key i belongs to row i, so the rows must stay where they are until the order has been worked
    // out.
    Reorder(m_rows, OrderOfRows(n, keys, order));
}

} // namespace tamso
