#include "scan/views/report_table_view.h"

#include <QEvent>
#include <QHeaderView>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace tamso {

ReportTableView::ReportTableView(QWidget *parent) : QAbstractItemView(parent), m_header(new QHeaderView(Qt::Horizontal, this))
{
    m_rowHeight = style()->pixelMetric(QStyle::PM_HeaderDefaultSectionSizeVertical, nullptr, this);
    setEditTriggers(editTriggers() | AnyKeyPressed);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    m_header->setSectionsClickable(true);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setStretchLastSection(true);
    m_header->setHighlightSections(false);
    m_header->setSectionsMovable(true);
    m_header->setFirstSectionMovable(false);
    connect(m_header, &QHeaderView::sectionResized, this, [this] { ColumnsChanged(); });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] { ColumnsChanged(); });
    connect(m_header, &QHeaderView::sectionCountChanged, this, [this] { ColumnsChanged(); });
    connect(m_header, &QHeaderView::geometriesChanged, this, [this] { updateGeometries(); });
    connect(m_header, &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int column) { resizeColumnToContents(column); });
}

int ReportTableView::RowCount() const
{
    const QAbstractItemModel *list = model();
    return list ? list->rowCount(rootIndex()) : 0;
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
    if (height <= 0 || height == m_rowHeight)
        return;
    m_rowHeight = height;
    updateGeometries();
    viewport()->update();
}

void ReportTableView::setModel(QAbstractItemModel *model)
{
    disconnect(m_rowsRemoved);
    if (model)
        m_rowsRemoved = connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &parent) {
            if (parent == rootIndex())
                RowsChanged();
        });
    m_header->setModel(model);
    QAbstractItemView::setModel(model); // resets the view, which measures the rows
}

void ReportTableView::setRootIndex(const QModelIndex &index)
{
    // Every reset comes here with the same root: the header then keeps its
    // sections as they are.
    if (index == rootIndex()) {
        viewport()->update();
        return;
    }
    m_header->setRootIndex(index);
    QAbstractItemView::setRootIndex(index);
    RowsChanged();
}

void ReportTableView::setSelectionModel(QItemSelectionModel *selectionModel)
{
    // Rows being edited in a model that keeps its changes are handed in
    // when the current row changes.
    disconnect(m_submit);
    m_header->setSelectionModel(selectionModel);
    QAbstractItemView::setSelectionModel(selectionModel);
    if (QItemSelectionModel *now = this->selectionModel(); now && model())
        m_submit = connect(now, &QItemSelectionModel::currentRowChanged, model(), &QAbstractItemModel::submit);
}

// --- rows and columns ------------------------------------------------------------

int ReportTableView::rowHeight(int row) const
{
    return row >= 0 && row < RowCount() ? m_rowHeight : 0;
}

int ReportTableView::rowViewportPosition(int row) const
{
    return row * m_rowHeight - m_yOffset;
}

int ReportTableView::rowAt(int y) const
{
    const qint64 content = qint64(y) + m_yOffset;
    if (content < 0 || m_rowHeight <= 0)
        return -1;
    const qint64 row = content / m_rowHeight;
    return row < RowCount() ? static_cast<int>(row) : -1;
}

int ReportTableView::columnWidth(int column) const
{
    return m_header->sectionSize(column);
}

void ReportTableView::setColumnWidth(int column, int width)
{
    m_header->resizeSection(column, width);
}

int ReportTableView::columnViewportPosition(int column) const
{
    return m_header->sectionViewportPosition(column);
}

int ReportTableView::columnAt(int x) const
{
    return m_header->logicalIndexAt(x);
}

bool ReportTableView::isColumnHidden(int column) const
{
    return m_header->isSectionHidden(column);
}

void ReportTableView::setColumnHidden(int column, bool hide)
{
    if (column >= 0 && column < m_header->count())
        m_header->setSectionHidden(column, hide);
}

int ReportTableView::sizeHintForRow(int row) const
{
    return rowHeight(row);
}

int ReportTableView::sizeHintForColumn(int column) const
{
    const QAbstractItemModel *list = model();
    if (!list || isColumnHidden(column))
        return -1;
    const int first = std::max(rowAt(0), 0);
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = RowCount() - 1;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int width = -1;
    for (int row = first; row <= last; ++row) {
        const QModelIndex cell = list->index(row, column, rootIndex());
        if (const QAbstractItemDelegate *delegate = itemDelegateForIndex(cell))
            width = std::max(width, delegate->sizeHint(option, cell).width());
    }
    return width;
}

void ReportTableView::resizeColumnToContents(int column)
{
    const int cells = sizeHintForColumn(column);
    const int header = m_header->isHidden() ? 0 : m_header->sectionSizeHint(column);
    m_header->resizeSection(column, std::max(cells, header));
}

void ReportTableView::RowsChanged()
{
    updateGeometries();
    viewport()->update();
}

void ReportTableView::ColumnsChanged()
{
    // The header tells of a column before it has made its length over
    // all of them again (a column hidden, the last one stretched): the
    // scroll range follows once it has.
    viewport()->update();
    scheduleDelayedItemsLayout();
}

void ReportTableView::UpdateRow(int row)
{
    if (row >= 0)
        viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), m_rowHeight));
}

// --- geometry and scrolling ------------------------------------------------------------

int ReportTableView::PixelsAboveViewport() const
{
    const QScrollBar *bar = verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() == bar->maximum())
        return static_cast<int>(std::max<qint64>(0, qint64(RowCount()) * m_rowHeight - viewport()->height()));
    return bar->value() * m_rowHeight;
}

void ReportTableView::updateGeometries()
{
    if (m_inGeometries)
        return;
    m_inGeometries = true;
    const int headerHeight = m_header->isHidden() ? 0
                                                  : std::min(std::max(m_header->minimumHeight(), m_header->sizeHint().height()),
                                                             m_header->maximumHeight());
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    if (m_header->isHidden())
        QMetaObject::invokeMethod(m_header, "updateGeometries");

    // The room the rows have: the whole area when everything fits in it
    // without scroll bars.
    const int rows = RowCount();
    const int columnsLength = m_header->length();
    QSize room = viewport()->size();
    const QSize most = maximumViewportSize();
    if (most.width() >= columnsLength && most.height() >= qint64(rows) * m_rowHeight)
        room = most;

    // Sideways by pixels, a step being a share of the columns that fit.
    int columnsInRoom = 0;
    for (int visual = m_header->count() - 1, width = 0; visual >= 0; --visual) {
        const int column = m_header->logicalIndex(visual);
        if (m_header->isSectionHidden(column))
            continue;
        width += m_header->sectionSize(column);
        if (width > room.width())
            break;
        ++columnsInRoom;
    }
    columnsInRoom = std::max(columnsInRoom, 1);
    QScrollBar *across = horizontalScrollBar();
    across->setPageStep(room.width());
    across->setRange(0, columnsLength - room.width());
    across->setSingleStep(std::max(room.width() / (columnsInRoom + 1), 2));

    // Down by rows.
    const int rowsInRoom = m_rowHeight > 0 ? std::max(std::min(rows, room.height() / m_rowHeight), 1) : 1;
    QScrollBar *down = verticalScrollBar();
    down->setRange(0, std::max(rows - rowsInRoom, 0));
    down->setPageStep(rowsInRoom);
    if (rowsInRoom > rows)
        down->setValue(0);
    down->setSingleStep(1);

    if (m_header->offset() != across->value())
        m_header->setOffset(across->value());
    const int above = PixelsAboveViewport();
    if (above != m_yOffset) {
        m_yOffset = above;
        viewport()->update();
    }
    m_inGeometries = false;
    QAbstractItemView::updateGeometries();
}

void ReportTableView::scrollContentsBy(int, int)
{
    const int oldX = m_header->offset();
    const int oldY = m_yOffset;
    m_header->setOffset(horizontalScrollBar()->value());
    m_yOffset = PixelsAboveViewport();
    const int dx = isRightToLeft() ? m_header->offset() - oldX : oldX - m_header->offset();
    QAbstractItemView::scrollContentsBy(dx, oldY - m_yOffset);
}

int ReportTableView::horizontalOffset() const
{
    return m_header->offset();
}

int ReportTableView::verticalOffset() const
{
    return m_yOffset;
}

QRect ReportTableView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || isIndexHidden(index))
        return {};
    return QRect(columnViewportPosition(index.column()), rowViewportPosition(index.row()),
                 columnWidth(index.column()), m_rowHeight);
}

QModelIndex ReportTableView::indexAt(const QPoint &point) const
{
    const int row = rowAt(point.y());
    const int column = columnAt(point.x());
    if (row < 0 || column < 0 || !model())
        return {};
    return model()->index(row, column, rootIndex());
}

bool ReportTableView::isIndexHidden(const QModelIndex &index) const
{
    return isColumnHidden(index.column());
}

void ReportTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || isIndexHidden(index))
        return;

    // Down: the row at the top, at the bottom or in the middle, or where it
    // is when it shows whole.
    const int height = viewport()->height();
    const int top = rowViewportPosition(index.row());
    if (hint == EnsureVisible) {
        if (top < 0 || m_rowHeight > height)
            hint = PositionAtTop;
        else if (top + m_rowHeight > height)
            hint = PositionAtBottom;
    }
    if (hint != EnsureVisible) {
        int first = index.row();
        if (hint != PositionAtTop && m_rowHeight > 0) {
            // The rows above it that still fit with it.
            const int room = hint == PositionAtCenter ? height / 2 : height;
            first -= std::clamp(room / m_rowHeight - 1, 0, first);
        }
        verticalScrollBar()->setValue(first);
    }

    // Sideways: the cell's left edge, or its right edge when it ends
    // beyond the right of the area.
    const int width = viewport()->width();
    const int left = m_header->sectionPosition(index.column());
    const int cell = m_header->sectionSize(index.column());
    const int offset = m_header->offset();
    if (isRightToLeft()) {
        if (left - offset < 0 && cell < width)
            horizontalScrollBar()->setValue(left);
        else if (left - offset + cell > width || cell > width)
            horizontalScrollBar()->setValue(left - width + cell);
    } else if (left - offset < 0 || cell > width) {
        horizontalScrollBar()->setValue(left);
    } else if (left - offset + cell > width) {
        horizontalScrollBar()->setValue(left - width + cell);
    }
    update(index);
}

// --- keys and selection ------------------------------------------------------------

QModelIndex ReportTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    QAbstractItemModel *list = model();
    const int rows = RowCount();
    const QModelIndex current = currentIndex();
    switch (cursorAction) {
    case MoveHome:
    case MoveEnd:
        // The first or the last row, in the column of the current cell.
        if (rows == 0)
            return current;
        return list->index(cursorAction == MoveHome ? 0 : rows - 1, current.isValid() ? current.column() : 0,
                           rootIndex());
    case MoveLeft:
    case MoveRight: {
        // The rows stay; the columns scroll.
        QScrollBar *bar = horizontalScrollBar();
        const int step = bar->singleStep();
        bar->setValue(bar->value() + (cursorAction == MoveLeft ? -step : step));
        return current;
    }
    case MoveNext:
    case MovePrevious:
        return current;
    default:
        break;
    }
    int column = -1;
    for (int visual = 0; visual < m_header->count() && column < 0; ++visual)
        if (!isColumnHidden(m_header->logicalIndex(visual)))
            column = m_header->logicalIndex(visual);
    if (rows == 0 || column < 0)
        return {};
    if (!current.isValid())
        return list->index(0, column, rootIndex());
    column = current.column();
    const auto enabled = [&](int row) { return (list->flags(list->index(row, column, rootIndex())) & Qt::ItemIsEnabled) != 0; };
    // The nearest enabled row from `row` on in the direction `step`, up to
    // and with `last`; -1 when there is none.
    const auto nearest = [&](int row, int last, int step) {
        for (; step > 0 ? row <= last : row >= last; row += step)
            if (enabled(row))
                return row;
        return -1;
    };
    int row = current.row();
    switch (cursorAction) {
    case MoveUp:
        if (const int up = nearest(row - 1, 0, -1); up >= 0)
            row = up;
        break;
    case MoveDown:
        if (const int down = nearest(row + 1, rows - 1, 1); down >= 0)
            row = down;
        break;
    case MovePageUp: {
        const int up = rowAt(visualRect(current).bottom() - viewport()->height());
        row = nearest(up < 0 ? 0 : up, rows - 1, 1);
        break;
    }
    case MovePageDown: {
        const int down = rowAt(visualRect(current).top() + viewport()->height());
        row = nearest(down < 0 ? rows - 1 : down, 0, -1);
        break;
    }
    default:
        break;
    }
    return row < 0 ? current : list->index(row, column, rootIndex());
}

void ReportTableView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    QItemSelectionModel *selection = selectionModel();
    QAbstractItemModel *list = model();
    if (!selection || !list)
        return;
    const int left = std::min(rect.left(), rect.right()), right = std::max(rect.left(), rect.right());
    const int top = std::min(rect.top(), rect.bottom()), bottom = std::max(rect.top(), rect.bottom());
    const bool reverse = isRightToLeft();
    const QModelIndex first = indexAt(QPoint(reverse ? right : left, top));
    const QModelIndex last = indexAt(QPoint(reverse ? left : right, bottom));
    const auto enabled = [&](const QModelIndex &cell) { return (list->flags(cell) & Qt::ItemIsEnabled) != 0; };
    if (!first.isValid() || !last.isValid() || !enabled(first) || !enabled(last))
        return;
    // One range of cells; the selection model widens it to whole rows when
    // the view selects rows.
    const QModelIndex from = list->index(std::min(first.row(), last.row()),
                                         std::min(first.column(), last.column()), rootIndex());
    const QModelIndex to = list->index(std::max(first.row(), last.row()),
                                       std::max(first.column(), last.column()), rootIndex());
    selection->select(QItemSelection(from, to), command);
}

QRegion ReportTableView::visualRegionForSelection(const QItemSelection &selection) const
{
    // Whole rows of the area, for the rows of every range shown in it.
    const QRect area = viewport()->rect();
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.parent() != rootIndex())
            continue;
        const int top = std::max(rowViewportPosition(range.top()), area.top() - 1);
        const int bottom = std::min(rowViewportPosition(range.bottom()) + m_rowHeight, area.bottom() + 1);
        if (top < bottom)
            region += QRect(area.left(), top, area.width(), bottom - top) & area;
    }
    return region;
}

void ReportTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemView::currentChanged(current, previous);
    // The focus goes around the whole row.
    if (previous.isValid())
        UpdateRow(previous.row());
    if (current.isValid())
        UpdateRow(current.row());
}

void ReportTableView::initViewItemOption(QStyleOptionViewItem *option) const
{
    QAbstractItemView::initViewItemOption(option);
    option->showDecorationSelected = true;
}

// --- painting ------------------------------------------------------------

void ReportTableView::paintEvent(QPaintEvent *event)
{
    QAbstractItemModel *list = model();
    const int rows = RowCount();
    if (list && rows > 0 && m_header->count() > 0 && m_rowHeight > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const bool alternate = alternatingRowColors();
        const bool reverse = isRightToLeft();
        const bool focused = hasFocus() || viewport()->hasFocus();
        const QModelIndex current = currentIndex();
        const QItemSelectionModel *selection = selectionModel();

        // The rows and columns under the part to paint.
        const QRect dirty = event->region().boundingRect() & viewport()->rect();
        const int firstRow = rowAt(dirty.top());
        int lastRow = rowAt(dirty.bottom());
        if (lastRow < 0)
            lastRow = rows - 1;
        int firstColumn = m_header->visualIndexAt(reverse ? dirty.right() : dirty.left());
        int lastColumn = m_header->visualIndexAt(reverse ? dirty.left() : dirty.right());
        if (firstColumn < 0)
            firstColumn = 0;
        if (lastColumn < 0)
            lastColumn = m_header->count() - 1;

        QPainter painter(viewport());
        for (int row = std::max(firstRow, 0); firstRow >= 0 && row <= lastRow; ++row) {
            const int y = rowViewportPosition(row);
            if (alternate)
                option.features.setFlag(QStyleOptionViewItem::Alternate, (row & 1) != 0);
            for (int visual = firstColumn; visual <= lastColumn; ++visual) {
                const int column = m_header->logicalIndex(visual);
                if (m_header->isSectionHidden(column))
                    continue;
                const QModelIndex cell = list->index(row, column, rootIndex());
                if (!cell.isValid())
                    continue;
                QStyleOptionViewItem item = option;
                item.rect = QRect(columnViewportPosition(column), y, columnWidth(column), m_rowHeight);
                if (selection && selection->isSelected(cell))
                    item.state |= QStyle::State_Selected;
                if (cell == m_hover)
                    item.state |= QStyle::State_MouseOver;
                if (option.state & QStyle::State_Enabled) {
                    const bool enabled = (list->flags(cell) & Qt::ItemIsEnabled) != 0;
                    if (!enabled)
                        item.state &= ~QStyle::State_Enabled;
                    item.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
                }
                if (focused && cell == current)
                    item.state |= QStyle::State_HasFocus;
                style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &item, &painter, this);
                if (QAbstractItemDelegate *delegate = itemDelegateForIndex(cell))
                    delegate->paint(&painter, item, cell);
            }
        }
    }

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
    focus.rect = style()->visualRect(layoutDirection(), viewport()->rect(),
                                     QRect(-m_header->offset(), y, m_header->length(), height));
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

bool ReportTableView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const QModelIndex under = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        if (under != m_hover) {
            if (m_hover.isValid())
                update(m_hover);
            m_hover = under;
            if (m_hover.isValid())
                update(m_hover);
        }
        break;
    }
    case QEvent::HoverLeave:
        if (m_hover.isValid())
            update(m_hover);
        m_hover = QModelIndex();
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

// --- model changes ------------------------------------------------------------

void ReportTableView::changeEvent(QEvent *event)
{
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        UpdateRowHeight();
}

void ReportTableView::reset()
{
    QAbstractItemView::reset();
    m_hover = QModelIndex();
    UpdateRowHeight();
    RowsChanged();
}

void ReportTableView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex())
        return;
    if (start == 0)
        UpdateRowHeight();
    RowsChanged();
}

void ReportTableView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (topLeft.parent() == rootIndex() && topLeft.row() == 0)
        UpdateRowHeight();
}

} // namespace tamso
