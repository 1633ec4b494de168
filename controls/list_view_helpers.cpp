/*
 * Carries out list operations on a Qt item view by working through its model, selection model and
 * properties. Callers' 1-based row numbers are turned into model indexes below the view's root,
 * and a missing view or model becomes an invalid index or a count of 0, which ends most operations
 * quietly. Check marks and image numbers live in the model, while the check-box, grid-line and
 * sub-item-image styles live on the view as dynamic properties. The two can therefore differ: a
 * row may hold a tick while its view has no check-box style.
 */
#include "controls/list_view_helpers.h"

#include "scan/views/report_table_view.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QListView>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace tamso {

namespace {

// Dynamic property names, kept apart from Qt's own by their prefix. A view that was never given
// one reads as false.
constexpr char kCheckBoxesProperty[] = "tamsoCheckBoxes";
constexpr char kGridLinesProperty[] = "tamsoGridLines";
constexpr char kSubItemImagesProperty[] = "tamsoSubItemImages";

// Index 1 is model row 0. Index 0 asks for row -1, for which a model returns an invalid index.
QModelIndex Row(const QAbstractItemView *view, int index)
{
    if (!view || !view->model())
        return {};
    return view->model()->index(index - 1, 0, view->rootIndex());
}

int RowCount(const QAbstractItemView *view)
{
    return view && view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
}

void SetMark(QAbstractItemView *view, const QModelIndex &cell, Qt::CheckState state)
{
    // This test also covers a null view, since Row gives an invalid index for it.
    if (cell.isValid())
        view->model()->setData(cell, state, Qt::CheckStateRole);
}

// A row without a check state reads as 0, unticked. A partly checked row is not ticked either, so
// inverting it ticks it.
bool Ticked(const QModelIndex &cell) { return cell.data(Qt::CheckStateRole).toInt() == Qt::Checked; }

} // namespace

void ListViewDeleteAll(QAbstractItemView *view)
{
    if (const int rows = RowCount(view))
        view->model()->removeRows(0, rows, view->rootIndex());
}

bool ListViewArrange(QAbstractItemView *view)
{
    if (!view)
        return false;
    view->viewport()->update();
    // Only list views have an icon layout to redo; other views are just repainted and still report
    // true.
    if (auto *list = qobject_cast<QListView *>(view))
        list->doItemsLayout();
    return true;
}

bool ListViewItemChecked(const QAbstractItemView *view, int index)
{
    // Without the check-box style the answer is false, whatever the model holds. Setting a mark
    // does not look at the style.
    return ListViewHasCheckBoxes(view) && Ticked(Row(view, index));
}

void ListViewSetItemChecked(QAbstractItemView *view, int index, bool ticked)
{
    SetMark(view, Row(view, index), ticked ? Qt::Checked : Qt::Unchecked);
}

void ListViewCheckAll(QAbstractItemView *view)
{
    for (int i = 1, n = RowCount(view); i <= n; ++i)
        ListViewSetItemChecked(view, i, true);
}

void ListViewUncheckAll(QAbstractItemView *view)
{
    for (int i = 1, n = RowCount(view); i <= n; ++i)
        ListViewSetItemChecked(view, i, false);
}

void ListViewInvertChecks(QAbstractItemView *view)
{
    for (int i = 1, n = RowCount(view); i <= n; ++i)
        ListViewSetItemChecked(view, i, !Ticked(Row(view, i)));
}

void ListViewRemoveSelected(QAbstractItemView *view)
{
    if (!RowCount(view) || !view->selectionModel())
        return;
    // Row numbers are copied out first because removing rows changes the selection. A row selected
    // across several columns appears once per cell, so duplicates are dropped after sorting.
    std::vector<int> rows;
    for (const QModelIndex &cell : view->selectionModel()->selectedIndexes())
        if (cell.parent() == view->rootIndex())
            rows.push_back(cell.row());
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Runs of neighbouring rows go in one call, the lowest run first.
    QAbstractItemModel *model = view->model();
    // Rows 7, 6, 5 and 2 become removeRows(5, 3) and then removeRows(2, 1). The start is rows[j -
    // 1], the smallest of the run, as the order is descending.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] - 1)
            ++j;
        model->removeRows(rows[j - 1], static_cast<int>(j - i), view->rootIndex());
        i = j;
    }
    if (!RowCount(view)) {
        view->selectionModel()->clear();
        return;
    }
    // Read after the removals, when Qt has already moved the current index off a deleted row.
    // Without a current index nothing is selected.
    const QModelIndex current = view->currentIndex();
    if (current.isValid()) {
        view->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(current);
    }
}

void ListViewSetFullRowSelect(QAbstractItemView *view, bool on)
{
    if (view)
        view->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void ListViewSetCheckBoxes(QAbstractItemView *view, bool on)
{
    // Switching to the state already set must do nothing, because the loop below would clear every
    // tick.
    if (!view || ListViewHasCheckBoxes(view) == on)
        return;
    view->setProperty(kCheckBoxesProperty, on);
    // A row shows a box only while it has a check state: give every row one,
    // or take them all away.
    for (int i = 1, n = RowCount(view); i <= n; ++i) {
        // Only rows present now are changed. Switching off discards the ticks, so switching on
        // again starts with all rows unticked.
        const QModelIndex cell = Row(view, i);
        if (on)
            SetMark(view, cell, Qt::Unchecked);
        else
            view->model()->setData(cell, QVariant(), Qt::CheckStateRole);
    }
}

bool ListViewHasCheckBoxes(const QAbstractItemView *view)
{
    return view && view->property(kCheckBoxesProperty).toBool();
}

void ListViewSetGridLines(QAbstractItemView *view, bool on)
{
    if (!view)
        return;
    // Stored before the row height is updated, so code that asks for the style during the update
    // gets the new value.
    view->setProperty(kGridLinesProperty, on);
    // Report tables are tested first and never reach setShowGrid here.
    if (auto *report = qobject_cast<ReportTableView *>(view))
        report->UpdateRowHeight();
    else if (auto *table = qobject_cast<QTableView *>(view))
        table->setShowGrid(on);
    view->viewport()->update();
}

bool ListViewHasGridLines(const QAbstractItemView *view)
{
    return view && view->property(kGridLinesProperty).toBool();
}

void ListViewSetSubItemImages(QAbstractItemView *view, bool on)
{
    if (view)
        view->setProperty(kSubItemImagesProperty, on);
}

void ListViewSetSubItemImage(QAbstractItemView *view, int index, int subItem, int imageIndex)
{
    if (!view || !view->model())
        return;
    // Row and image numbers count from 1 but subItem from 0: index 3, subItem 2, image 5 writes 4
    // to row 2, column 2. Image 0 stores -1.
    const QModelIndex cell = view->model()->index(index - 1, subItem, view->rootIndex());
    if (cell.isValid())
        view->model()->setData(cell, imageIndex - 1, kListImageIndexRole);
}

bool ListViewSetTextBackColor(QAbstractItemView *view, const QColor &color)
{
    // An invalid colour is also refused and leaves the palette as it was.
    if (!view || !color.isValid())
        return false;
    // The palette is a copy, so the change takes effect only when it is set back; the other
    // colours are kept.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, color);
    view->setPalette(palette);
    return true;
}

} // namespace tamso
