// Grid lines in the details views of the main window's lists, drawn when
// the view's grid-line setting is on (ListViewSetGridLines, the ShowGrid
// option).
#pragma once

#include <QStyledItemDelegate>

namespace tamso {

class GridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace tamso
