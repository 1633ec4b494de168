// A report list (rows of columns under a header, whole rows selected) that
// keeps nothing per row.  A tree view lays out an item for every row of its
// model before it shows the first one, and a table keeps a header section
// for every row, both made again on every reset; a list of 200,000 search
// results paid for that on every search.  Here every row has one height,
// taken from the first row as a tree view with uniform row heights does, so
// a row's place is its number times that height and nothing is stored for
// it.  Otherwise the list looks and answers the keys as the programs'
// tree-view report lists do:
//
// - no grid of its own (a GridLineDelegate draws the lines when they are
//   on), no row header, the header's texts on the left, the last column
//   stretched to the edge, columns that can be dragged but for the first;
// - the focus is drawn around the whole current row, never around a cell;
// - Up, Down, Page Up, Page Down, Home and End move the current row; Left
//   and Right scroll the columns sideways; Tab leaves the list.
//
// The vertical scroll bar counts rows, the horizontal one pixels; at the
// end of the list the last row sits on the bottom edge.
#pragma once

#include <QAbstractItemView>
#include <QPersistentModelIndex>

class QHeaderView;

namespace tamso {

class ReportTableView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit ReportTableView(QWidget *parent = nullptr);

    // Measures the first row again (its cells' size hints from the item
    // delegate) and gives every row that height.  Called by the view itself
    // when the first row changes or the font or style does; callers call it
    // when they change what the delegate's size hint depends on.
    void UpdateRowHeight();

    void setModel(QAbstractItemModel *model) override;
    void setRootIndex(const QModelIndex &index) override;
    void setSelectionModel(QItemSelectionModel *selectionModel) override;

    // The column header (a child of the view above the rows).
    QHeaderView *horizontalHeader() const { return m_header; }
    // Always false: the lines, when they are on, are the delegate's.
    bool showGrid() const { return false; }

    int rowHeight(int row) const;
    int rowViewportPosition(int row) const;
    int rowAt(int y) const;
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    int columnViewportPosition(int column) const;
    int columnAt(int x) const;
    bool isColumnHidden(int column) const;
    void setColumnHidden(int column, bool hide);
    // As wide as the column's header and its cells in the rows shown.
    void resizeColumnToContents(int column);

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    int sizeHintForRow(int row) const override;
    int sizeHintForColumn(int column) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void initViewItemOption(QStyleOptionViewItem *option) const override;

    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

    void reset() override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    int RowCount() const;
    // The pixels scrolled off the top: a whole number of rows, but at the
    // end of the list just enough to put the last row on the bottom edge.
    int PixelsAboveViewport() const;
    void RowsChanged();
    void ColumnsChanged();
    void UpdateRow(int row);

    QHeaderView *m_header;
    QMetaObject::Connection m_rowsRemoved;
    QMetaObject::Connection m_submit;
    int m_rowHeight;
    int m_yOffset = 0;
    bool m_inGeometries = false;
    QPersistentModelIndex m_hover;
};

} // namespace tamso
