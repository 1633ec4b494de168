/*
 * Keeps a flat table of texts and serves it to Qt views, with the captions deciding how many
 * columns there are. Changes to rows or captions are wrapped in the model's begin and end calls so
 * that attached views stay in step. Reads go through Text, which also feeds the sort, so a missing
 * cell sorts just as an empty one does. A sort first builds one key per row, then rearranges the
 * rows themselves.
 */
#include "controls/list_text_model.h"

#include "common/size_text.h"
#include "controls/list_sort_keys.h"

#include <algorithm>

namespace tamso {

ListTextModel::ListTextModel(QObject *parent)
    : OrderedRowsModel(parent)
{
}

void ListTextModel::SetHeaders(const QStringList &captions)
{
    beginResetModel();
    m_headers = captions;
    endResetModel();
}

void ListTextModel::SetRows(std::vector<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ListTextModel::AppendRow(const QStringList &cells)
{
    // The old size is the new row's position. The row must be added between the begin and end
    // calls, or views would hold a wrong row count.
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.push_back(cells);
    endInsertRows();
}

QString ListTextModel::Text(int row, int column) const
{
    // The negative test comes before the cast, which would turn -1 into a huge position.
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return {};
    const QStringList &cells = m_rows[std::size_t(row)];
    return column >= 0 && column < cells.size() ? cells[column] : QString();
}

// A valid parent is a cell, and cells have no children in a table.
int ListTextModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int ListTextModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant ListTextModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Text(index.row(), index.column());
}

QVariant ListTextModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headers.size())
        return {};
    return m_headers[section];
}

void ListTextModel::SortRows(int column, ListSortKind kind, Qt::SortOrder order)
{
    // The limit is the number of captions, so nothing is sorted until headers are set, even if the
    // rows have cells.
    if (column < 0 || column >= columnCount() || m_rows.size() < 2)
        return;
    const std::size_t n = m_rows.size();
    // Just one of the two key lists is filled, and entry i belongs to row i as it stands before
    // the sort.
    RowKeys keys;
    if (kind == ListSortKind::Text) {
        keys.texts.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            keys.texts[i] = Text(int(i), column);
    } else {
        // One default locale serves the whole sort, so all cells are read by the same rules.
        const QLocale locale;
        keys.numbers.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const QString text = Text(int(i), column);
            switch (kind) {
            case ListSortKind::Size:
                keys.numbers[i] = SizeSortKey(text);
                break;
            case ListSortKind::Date:
                keys.numbers[i] = DateSortKey(text, locale);
                break;
            case ListSortKind::Currency:
                keys.numbers[i] = CurrencySortKey(text, locale);
                break;
            // Percentages come here, as would a kind without a case of its own.
            default:
                keys.numbers[i] = PercentSortKey(text, locale);
                break;
            }
        }
    }
    Reorder(m_rows, OrderOfRows(n, keys, order));
}

void ListTextModel::sort(int column, Qt::SortOrder order) { SortRows(column, ListSortKind::Text, order); }

} // namespace tamso
