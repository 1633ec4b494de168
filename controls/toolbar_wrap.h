// The widget of a cToolbar: a QToolBar that can put its buttons on several
// rows.  While it wraps (a wrappable bar, or a button marked to end its
// row) it places the buttons itself, row after row: a button that would
// reach past the right edge starts a new row, a button marked with
// SetBreakAfter ends its row, and the bar asks its layout for the height
// of all the rows.  Otherwise it is a plain QToolBar, whose buttons that do
// not fit go behind its chevron.
#pragma once

#include <QRect>
#include <QSize>
#include <QToolBar>

#include <vector>

namespace tamso {

struct WrapItem {
    QSize size;
    bool breakAfter = false;
};

// Where each item goes when the items flow left to right in rows inside
// `width` pixels with `margin` around and `spacing` between them: an item
// that would reach past the right margin begins the next row (unless it
// is the first of its row), an item with breakAfter ends its row.  Every
// item takes the full height of its row (its tallest item).
std::vector<QRect> WrapRows(const std::vector<WrapItem> &items, int width, int margin, int spacing);

class cBarWidget : public QToolBar {
    Q_OBJECT
public:
    explicit cBarWidget(QWidget *parent = nullptr);

    void SetWrapping(bool state);
    bool Wrapping() const { return m_wrapping; }
    // The row ends after this button (a widget on the bar).
    void SetBreakAfter(QWidget *button, bool state);
    static bool BreakAfter(const QWidget *button);
    // Rows the buttons take now; 1 for a bar that does not wrap.
    int RowCount() const;

    // While wrapping: as wide as one row would be, as high as the rows at
    // the present width (the bar asks again when the number of rows
    // changes).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The height the rows take at this width.
    int RowsHeight(int width) const;

protected:
    bool event(QEvent *event) override;

private:
    bool Flowing() const;
    struct Flow {
        std::vector<QWidget *> widgets;
        std::vector<QRect> places;
    };
    Flow Arrange(int width) const;
    void PlaceRows();
    int Margin() const;
    int Spacing() const;

    bool m_wrapping = false;
    int m_rows = 1;
    bool m_placing = false;
};

} // namespace tamso
