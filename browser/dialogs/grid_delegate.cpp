/*
 * Adds grid lines to what ReportItemDelegate measures and draws. Both methods find the view
 * through the delegate's parent and read its setting at each call, so one delegate serves lines on
 * and off; without a parent view there are none.
 */
#include "browser/dialogs/grid_delegate.h"

#include "controls/list_view_helpers.h"

#include <QAbstractItemView>
#include <QPainter>

namespace tamso {

QSize GridLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = ReportItemDelegate::sizeHint(option, index);
    const auto *view = qobject_cast<const QAbstractItemView *>(parent());
    if (view && ListViewHasGridLines(view))
        size.rheight() += 2;
    return size;
}

void GridLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    ReportItemDelegate::paint(painter, option, index);
    const auto *view = qobject_cast<const QAbstractItemView *>(parent());
    if (!view || !ListViewHasGridLines(view))
        return;
    // The view paints its cells with one painter, so the pen is put back for the next.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Midlight));
    const QRect r = option.rect;
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}

} // namespace tamso
