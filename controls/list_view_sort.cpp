/*
 * Turns a header click into one sort of the view's model and remembers the column and order as
 * dynamic properties of the view, so nothing about a single list is held here. The functions named
 * after a kind only pass that kind to SortListView, which checks the call, works out the order and
 * hands the rows to one of three sorting paths, depending on what the model is. A flag shared by
 * all views is raised for the length of the sort and turns nested calls away.
 */
#include "controls/list_view_sort.h"

#include "common/size_text.h"
#include "controls/list_sort_keys.h"

#include <QAbstractItemView>
#include <QLocale>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVariant>

namespace tamso {

namespace {

constexpr char kSorted[] = "Sorted";
constexpr char kSortKey[] = "SortKey";
constexpr char kSortOrder[] = "SortOrder";
// Where the keys of a text-filled model are kept during its sort.
constexpr int kSortKeyRole = Qt::UserRole + 0x53;

bool g_sortRunning = false;

} // namespace

QVariant ListSortKeyOf(const QString &text, ListSortKind kind, const QLocale &locale)
{
    switch (kind) {
    case ListSortKind::Text:
        return text.toCaseFolded();
    case ListSortKind::Date:
        return DateSortKey(text, locale);
    case ListSortKind::Size:
        return SizeSortKey(text);
    case ListSortKind::Currency:
        return CurrencySortKey(text, locale);
    case ListSortKind::Percent:
        return PercentSortKey(text, locale);
    }
    // Reached only with a value outside the enum; the key is then an invalid QVariant.
    return {};
}

namespace {

void SortTextItems(QStandardItemModel *model, int column, ListSortKind kind, Qt::SortOrder order)
{
    const QLocale locale;
    {
        // The keys live in a role no view shows; telling the views about
        // each of them would cost more than the sort.
        const QSignalBlocker quiet(model);
        for (int row = 0, rows = model->rowCount(); row < rows; ++row) {
            QStandardItem *item = model->item(row, column);
            if (!item) {
                item = new QStandardItem;
                model->setItem(row, column, item);
            }
            item->setData(ListSortKeyOf(item->text(), kind, locale), kSortKeyRole);
        }
    }
    // The blocker is gone by now, so the views hear of the new row order. The model's own sort
    // role is borrowed for this one sort and put back afterwards.
    const int role = model->sortRole();
    model->setSortRole(kSortKeyRole);
    model->sort(column, order);
    model->setSortRole(role);
}

} // namespace

bool ListViewSorted(const QAbstractItemView *ListView) { return ListView && ListView->property(kSorted).toBool(); }

int ListViewSortKey(const QAbstractItemView *ListView) { return ListView ? ListView->property(kSortKey).toInt() : 0; }

int ListViewSortOrder(const QAbstractItemView *ListView)
{
    return ListView ? ListView->property(kSortOrder).toInt() : 0;
}

bool ListViewSortRunning() { return g_sortRunning; }

void SortListView(QAbstractItemView *ListView, int iColumn, bool bChangeOrder, ListSortKind kind)
{
    if (g_sortRunning || !ListView || !ListView->model())
        return;
    QAbstractItemModel *model = ListView->model();
    // An iColumn of 0 becomes -1 and is turned away before any property is touched.
    const int column = iColumn - 1;
    if (column < 0 || column >= model->columnCount())
        return;

    g_sortRunning = true;
    ListView->setProperty(kSorted, false);
    int order = ListViewSortOrder(ListView);
    // The stored key is 0-based: with key 2 stored, a click on iColumn 3 is the same column and
    // turns order 0 into 1.
    if (bChangeOrder && iColumn == ListViewSortKey(ListView) + 1)
        order = order == 0 ? 1 : 0;
    else if (bChangeOrder)
        order = 0;
    ListView->setProperty(kSortKey, column);
    ListView->setProperty(kSortOrder, order);

    // Restoring the earlier state, not plain true, keeps updates off for a caller who had switched
    // them off.
    const bool repainting = ListView->updatesEnabled();
    ListView->setUpdatesEnabled(false);
    const Qt::SortOrder qtOrder = order == 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    // ListSortTarget is not a QObject, so only dynamic_cast can find it. It is tried first, so a
    // QStandardItemModel that also implements it sorts its own way.
    if (auto *target = dynamic_cast<ListSortTarget *>(model))
        target->SortRows(column, kind, qtOrder);
    else if (auto *items = qobject_cast<QStandardItemModel *>(model))
        SortTextItems(items, column, kind, qtOrder);
    else
        model->sort(column, qtOrder);
    ListView->setUpdatesEnabled(repainting);
    g_sortRunning = false;
}

void SortListViewByText(QAbstractItemView *ListView, int iColumn, bool bChangeOrder)
{
    SortListView(ListView, iColumn, bChangeOrder, ListSortKind::Text);
}

void SortListViewByDate(QAbstractItemView *ListView, int iColumn, bool bChangeOrder)
{
    SortListView(ListView, iColumn, bChangeOrder, ListSortKind::Date);
}

void SortListViewBySize(QAbstractItemView *ListView, int iColumn, bool bChangeOrder)
{
    SortListView(ListView, iColumn, bChangeOrder, ListSortKind::Size);
}

void SortListViewByCurrency(QAbstractItemView *ListView, int iColumn, bool bChangeOrder)
{
    SortListView(ListView, iColumn, bChangeOrder, ListSortKind::Currency);
}

void SortListViewByPercent(QAbstractItemView *ListView, int iColumn, bool bChangeOrder)
{
    SortListView(ListView, iColumn, bChangeOrder, ListSortKind::Percent);
}

} // namespace tamso
