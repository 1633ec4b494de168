// Grid lines in the details views of the main window's lists, drawn when
// the view's grid-line setting is on (ListViewSetGridLines, the ShowGrid
// option).
#pragma once

#include "scan/views/file_list_view.h"

namespace tamso {

// Rows keep the height of a name with its picture (ReportItemDelegate).
class GridLineDelegate : public ReportItemDelegate {
public:
    using ReportItemDelegate::ReportItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace tamso
