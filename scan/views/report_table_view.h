// A report list (rows of columns under a header, whole rows selected) that
// costs nothing per row it does not show.  A tree view lays out an item for
// every row of its model before it shows the first one, asking the model for
// each row's index and flags; a list of 200,000 search results paid for that
// on every search.  This table keeps one height for every row, taken from its
// first row as a tree view with uniform row heights does, and otherwise
// looks and answers the keys as the programs' tree-view report lists do:
//
// - no grid of its own (a GridLineDelegate draws the lines when they are
//   on), no row header, the header's texts on the left, the last column
//   stretched to the edge, columns that can be dragged but for the first;
// - the focus is drawn around the whole current row, never around a cell;
// - Up, Down, Page Up, Page Down, Home and End move the current row; Left
//   and Right scroll the columns sideways; Tab leaves the list.
#pragma once

#include <QTableView>

namespace tamso {

class ReportTableView : public QTableView {
    Q_OBJECT
public:
    explicit ReportTableView(QWidget *parent = nullptr);

    // Measures the first row again (its cells' size hints from the item
    // delegate) and gives every row that height.  Called by the view itself
    // when the first row changes or the font or style does; callers call it
    // when they change what the delegate's size hint depends on.
    void UpdateRowHeight();

    void setModel(QAbstractItemModel *model) override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reset() override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    QMetaObject::Connection m_beforeRows;
    QMetaObject::Connection m_beforeReset;
    QMetaObject::Connection m_firstRows;
    QMetaObject::Connection m_newRows;
    bool m_measured = false; // the model's reset measured the new rows already
};

} // namespace tamso
