#include "scan/views/report_table_view.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <utility>

namespace tamso {

ReportTableView::ReportTableView(QWidget *parent) : QTableView(parent)
{
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(ScrollPerPixel);
    QHeaderView *rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    QHeaderView *columns = horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setStretchLastSection(true);
    columns->setHighlightSections(false);
    columns->setSectionsMovable(true);
    columns->setFirstSectionMovable(false);
}

void ReportTableView::UpdateRowHeight()
{
    QAbstractItemModel *list = model();
    if (!list || list->rowCount(rootIndex()) == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int height = 0;
    const int columns = list->columnCount(rootIndex());
    for (int column = 0; column < columns; ++column) {
        if (isColumnHidden(column))
            continue;
        const QModelIndex cell = list->index(0, column, rootIndex());
        if (QAbstractItemDelegate *delegate = itemDelegateForIndex(cell))
            height = std::max(height, delegate->sizeHint(option, cell).height());
    }
    QHeaderView *rows = verticalHeader();
    if (height <= 0 || height == rows->defaultSectionSize())
        return;
    {
        // Every row changes at once: the table's note of each resized row is
        // not needed (each would be a signal and an entry to work off).
        const QSignalBlocker quiet(rows);
        rows->setDefaultSectionSize(height);
    }
    updateGeometries();
    viewport()->update();
}

QModelIndex ReportTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    QAbstractItemModel *list = model();
    const int rowCount = list ? list->rowCount(rootIndex()) : 0;
    switch (cursorAction) {
    case MoveHome:
    case MoveEnd:
        // The first or the last row, in the column of the current cell.
        if (rowCount == 0)
            return current;
        return list->index(cursorAction == MoveHome ? 0 : rowCount - 1, current.isValid() ? current.column() : 0,
                           rootIndex());
    case MoveLeft:
    case MoveRight: {
        // The rows stay; the columns scroll.
        QScrollBar *bar = horizontalScrollBar();
        const int step = bar->singleStep();
        bar->setValue(bar->value() + (cursorAction == MoveLeft ? -step : step));
        return current;
    }
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

void ReportTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // The focus around the whole current row, as a report list draws it.
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !(hasFocus() || viewport()->hasFocus()))
        return;
    const int y = rowViewportPosition(current.row());
    const int height = rowHeight(current.row());
    if (y + height < 0 || y > viewport()->height())
        return;
    QStyleOptionViewItem item;
    initViewItemOption(&item);
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(item);
    focus.state |= QStyle::State_KeyboardFocusChange;
    const QPalette::ColorGroup group = (item.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const bool selected = selectionModel() && selectionModel()->isSelected(current);
    focus.backgroundColor = item.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
    const QHeaderView *header = horizontalHeader();
    focus.rect = style()->visualRect(layoutDirection(), viewport()->rect(),
                                     QRect(-header->offset(), y, header->length(), height));
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void ReportTableView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        UpdateRowHeight();
}

void ReportTableView::reset()
{
    QTableView::reset();
    if (!std::exchange(m_measured, false))
        UpdateRowHeight();
}

void ReportTableView::setModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : {m_beforeRows, m_beforeReset, m_firstRows, m_newRows})
        disconnect(connection);
    m_measured = false;
    // New first rows are measured before the row header hears of them: it
    // then makes its rows at the height measured, where a new height given
    // afterwards would be set row by row, on every row of a long list.  A
    // layout the header has put off (as every reset does) is done first,
    // while the model still has its old rows: done when the height is set,
    // it would make the new rows at the old height.
    if (model) {
        const auto settle = [this] { verticalHeader()->count(); };
        m_beforeRows = connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, settle);
        m_beforeReset = connect(model, &QAbstractItemModel::modelAboutToBeReset, this, settle);
        m_firstRows = connect(model, &QAbstractItemModel::rowsInserted, this,
                              [this](const QModelIndex &parent, int start, int) {
                                  if (parent == rootIndex() && start == 0)
                                      UpdateRowHeight();
                              });
        m_newRows = connect(model, &QAbstractItemModel::modelReset, this, [this] {
            UpdateRowHeight();
            m_measured = true;
        });
    }
    QTableView::setModel(model);
}

void ReportTableView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
    if (topLeft.parent() == rootIndex() && topLeft.row() == 0)
        UpdateRowHeight();
}

} // namespace tamso
