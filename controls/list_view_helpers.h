// Small operations on the programs' list views (Qt item views over a model)
// that the views themselves do not offer in one call: check marks by row,
// the list styles, arranging icons and removing the selected rows.
//
// Rows are addressed by a 1-based index, as the callers count them; every
// operation works on column 0 of the view's model.  Check marks are the
// model's check-state role, shown only while the view has the check-box
// style; a model must accept Qt::CheckStateRole in setData (the standard
// item model and the tree widget do).
#pragma once

#include <QColor>
#include <Qt>

class QAbstractItemView;

namespace tamso {

// The role under which a cell's image index (0-based into the view's image
// list) is kept.
inline constexpr int kListImageIndexRole = Qt::UserRole + 0x47;

void ListViewDeleteAll(QAbstractItemView *view);
// Lays the icons out again on their grid and repaints; false without a view.
bool ListViewArrange(QAbstractItemView *view);

bool ListViewItemChecked(const QAbstractItemView *view, int index);
void ListViewSetItemChecked(QAbstractItemView *view, int index, bool ticked);
void ListViewCheckAll(QAbstractItemView *view);
void ListViewUncheckAll(QAbstractItemView *view);
void ListViewInvertChecks(QAbstractItemView *view);

// Removes every selected row (in one pass from the bottom, so each removal
// leaves the rows still to be removed where they were); when rows remain,
// the current row is selected and scrolled into view.
void ListViewRemoveSelected(QAbstractItemView *view);

// Styles: switching one leaves the others as they are.
void ListViewSetFullRowSelect(QAbstractItemView *view, bool on);
void ListViewSetCheckBoxes(QAbstractItemView *view, bool on);
bool ListViewHasCheckBoxes(const QAbstractItemView *view);
// Grid lines: drawn by table views; other views, and report tables (whose
// rows then grow to make room for the line), keep the style for their
// delegate (ListViewHasGridLines).
void ListViewSetGridLines(QAbstractItemView *view, bool on);
bool ListViewHasGridLines(const QAbstractItemView *view);
void ListViewSetSubItemImages(QAbstractItemView *view, bool on);
// Writes imageIndex - 1 as the image of a cell (subItem 0 is the row's
// first column).
void ListViewSetSubItemImage(QAbstractItemView *view, int index, int subItem, int imageIndex);
// The background behind item texts; false without a view.
bool ListViewSetTextBackColor(QAbstractItemView *view, const QColor &color);

} // namespace tamso
