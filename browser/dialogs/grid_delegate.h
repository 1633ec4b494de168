// Grid lines in the details views of the main window's lists, drawn when
// the view's grid-line setting is on (ListViewSetGridLines, the ShowGrid
// option).
#pragma once

#include "scan/views/file_list_view.h"

namespace tamso {

// Rows keep the height of a name with its picture (ReportItemDelegate);
// with grid lines on, a row is two pixels higher, so that the line drawn
// along its bottom never covers an underscore or a descender of a row
// without a picture.
class GridLineDelegate : public ReportItemDelegate {
public:
    using ReportItemDelegate::ReportItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace tamso
