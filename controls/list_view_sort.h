// Sorting a list by one column when its header is clicked.
//
// A list keeps three properties between clicks, Sorted, SortKey (the
// 0-based column) and SortOrder (0 ascending, 1 descending), stored on the
// view by those names.  With bChangeOrder, clicking the column sorted last
// reverses the order and any other column sorts ascending; without it the
// column changes and the order stays.  iColumn is 1-based, as the header
// click reports it.
//
// The rows are put in order by the view's model:
// - a ListSortTarget (ListTextModel, for lists filled with texts) is told
//   the kind of key and makes the keys once per sort from the column's
//   texts: the text without regard to case, or the size, date, money or
//   percentage it shows (controls/list_sort_keys.h, SizeSortKey);
// - a QStandardItemModel (the small lists of dialogs) gets the same keys,
//   kept in its items for the sort;
// - every other model sorts itself (QAbstractItemModel::sort) by the typed
//   keys it keeps for its columns (the file list, the search results).
// Either way a sort compares keys only, never reads cells per comparison,
// and keeps rows with equal keys in their order.
//
// Only one sort runs at a time: a call made while a sort runs (from a slot
// of the model's signals, say) does nothing.  The view does not repaint
// until the sort is over.
#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>
#include <Qt>

class QAbstractItemView;

namespace tamso {

enum class ListSortKind { Text, Date, Size, Currency, Percent };

// A model that sorts its rows by the kind of key a column click asks for.
class ListSortTarget {
public:
    virtual ~ListSortTarget() = default;
    virtual void SortRows(int column, ListSortKind kind, Qt::SortOrder order) = 0;
};

// The key of a cell's text: a number for the sizes, dates, money and
// percentages, the case-folded text for text.
QVariant ListSortKeyOf(const QString &text, ListSortKind kind, const QLocale &locale);

void SortListViewByText(QAbstractItemView *ListView, int iColumn, bool bChangeOrder);
void SortListViewByDate(QAbstractItemView *ListView, int iColumn, bool bChangeOrder);
void SortListViewBySize(QAbstractItemView *ListView, int iColumn, bool bChangeOrder);
void SortListViewByCurrency(QAbstractItemView *ListView, int iColumn, bool bChangeOrder);
void SortListViewByPercent(QAbstractItemView *ListView, int iColumn, bool bChangeOrder);
void SortListView(QAbstractItemView *ListView, int iColumn, bool bChangeOrder, ListSortKind kind);

// The list's sort properties (false, 0 and 0 until the first sort).
bool ListViewSorted(const QAbstractItemView *ListView);
int ListViewSortKey(const QAbstractItemView *ListView);
int ListViewSortOrder(const QAbstractItemView *ListView);

// True while a sort runs.
bool ListViewSortRunning();

} // namespace tamso
