#include "common/ordered_rows.h"

#include <algorithm>
#include <numeric>

namespace tamso {

std::vector<int> OrderOfRows(std::size_t count, const RowKeys &keys, Qt::SortOrder order)
{
    std::vector<int> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    auto less = [&](int a, int b) {
        if (keys.firstGroup) {
            const bool fa = keys.firstGroup(a);
            const bool fb = keys.firstGroup(b);
            if (fa != fb)
                return fa;
        }
        if (!keys.numbers.empty())
            return keys.numbers[static_cast<std::size_t>(a)] < keys.numbers[static_cast<std::size_t>(b)];
        return keys.texts[static_cast<std::size_t>(a)].compare(keys.texts[static_cast<std::size_t>(b)],
                                                               Qt::CaseInsensitive)
            < 0;
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return less(b, a); });
    return rows;
}

void OrderedRowsModel::MovePersistentIndexes(const std::vector<int> &newRowOf)
{
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before)
        after.append(index(newRowOf[static_cast<std::size_t>(idx.row())], idx.column()));
    changePersistentIndexList(before, after);
}

} // namespace tamso
