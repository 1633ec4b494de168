// Sorting the rows of the list models: one typed key per row, made once, so
// that comparisons never build a text; then the rows are put in their new
// order with the views' persistent indexes moved along.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

namespace tamso {

// The sort keys of a column: numbers (sizes, dates) or texts, compared
// without regard to case.  group, when set, gives each row a group that
// sorts before the key (lower first when ascending, last when descending).
struct RowKeys {
    std::vector<double> numbers;
    std::vector<QString> texts;
    std::function<bool(int)> firstGroup; // rows for which it is true come first
};

// The rows' new order: entry i is the old row shown at i.  Equal keys keep
// their order.
std::vector<int> OrderOfRows(std::size_t count, const RowKeys &keys, Qt::SortOrder order);

class OrderedRowsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

protected:
    // Puts rows in the order OrderOfRows gave, telling the views.
    template <typename Row>
    void Reorder(std::vector<Row> &rows, const std::vector<int> &order)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<int> newRowOf(rows.size());
        std::vector<Row> sorted;
        sorted.reserve(rows.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            newRowOf[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
            sorted.push_back(std::move(rows[static_cast<std::size_t>(order[i])]));
        }
        rows = std::move(sorted);
        MovePersistentIndexes(newRowOf);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    void MovePersistentIndexes(const std::vector<int> &newRowOf);
};

} // namespace tamso
