// The report table on its own: the keys and the mouse move the current row
// and select rows, the scroll ranges follow the rows, a cell's place and the
// cell at a place agree with hidden and moved columns, and the grid lines
// and the focus frame are where a report list has them.
#include "browser/dialogs/grid_delegate.h"
#include "controls/list_view_helpers.h"
#include "scan/views/report_table_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace tamso {
namespace {

// Tests the report table alone by sending synthetic key and mouse events to a real widget. A
// global test environment makes the QApplication before the first test runs, so each test can
// build a rig holding a model, the list and a line edit in one shown window. A test then reads
// back the current index, the selected rows, the scroll bars, cell rectangles or grabbed pixels.
// The expected numbers rest on the area being exactly ten and a half rows high, which the rig sets
// and checks while it is built.
class App : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication takes argc by reference and goes on using it and argv, so they must outlive
        // SetUp; plain locals would be gone when it returns.
        static int argc = 1;
        static char name[] = "report_table_view_test";
        static char *argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        // Row heights, frames and pixel colours depend on the style, so one is fixed for the
        // tests.
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    void TearDown() override { delete app; }
    QApplication *app = nullptr;
};
// This initialiser runs before main, so the environment is registered before the tests start.
// googletest owns the App and deletes it.
const auto *const kApp = ::testing::AddGlobalTestEnvironment(new App);

constexpr int kPage = 10; // whole rows the list shows

// A list of `rows` rows of four narrow columns beside a line edit, its
// area ten and a half rows high (so a page is ten rows), in an active
// window with the focus on the list.
struct Rig {
    explicit Rig(int rows, QAbstractItemView::SelectionMode mode = QAbstractItemView::ExtendedSelection)
        : model(rows, 4)
    {
        // Each text names its cell, r3c1 for row 3 and column 1. The model owns the items.
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < 4; ++column)
                model.setItem(row, column, new QStandardItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
        auto *layout = new QHBoxLayout(&window);
        list = new ReportTableView(&window);
        edit = new QLineEdit(&window);
        layout->addWidget(list);
        layout->addWidget(edit);
        list->setModel(&model);
        list->setSelectionMode(mode);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (int column = 0; column < 4; ++column)
            list->setColumnWidth(column, 60);
        window.resize(480, 300);
        window.show();
        window.activateWindow();
        // A widget has the focus only in an active window, so the wait comes before setFocus and
        // before keys are sent.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        list->setFocus();
        // The extra half row keeps the area from ending on a row edge. With rows of 20 pixels it
        // is 10 * 20 + 10 = 210 high.
        SetAreaHeight(kPage * RowHeight() + RowHeight() / 2);
    }

    // A list without rows has no row height to give, so 20 serves and the area still gets a
    // height.
    int RowHeight() const { return list->rowHeight(0) > 0 ? list->rowHeight(0) : 20; }

    void SetAreaHeight(int height)
    {
        // What the frame, the header and a shown scroll bar take from the list's height. It is
        // measured before the change and has to be the same after it for the check below to hold.
        const int around = list->height() - list->viewport()->height();
        list->setFixedHeight(height + around);
        window.adjustSize();
        QApplication::processEvents();
        ASSERT_EQ(list->viewport()->height(), height);
    }

    std::set<int> SelectedRows() const
    {
        // selectedRows names a row only when it is selected in all its columns, so this also shows
        // that whole rows were selected.
        std::set<int> rows;
        for (const QModelIndex &row : list->selectionModel()->selectedRows())
            rows.insert(row.row());
        return rows;
    }

    QPoint RowPoint(int row, int column = 1) const
    {
        return list->visualRect(model.index(row, column)).center();
    }

    // Declared before the window and so destroyed after it: the list, a child of the window, does
    // not outlive its model.
    QStandardItemModel model;
    QWidget window;
    ReportTableView *list = nullptr;
    QLineEdit *edit = nullptr;
};

std::set<int> Range(int first, int last)
{
    std::set<int> rows;
    for (int row = first; row <= last; ++row)
        rows.insert(row);
    return rows;
}

std::string Text(const std::set<int> &rows)
{
    std::string text;
    for (int row : rows)
        text += std::to_string(row) + ' ';
    return text;
}

// Each step starts where the one before ended, so their order matters. Shift extends from the row
// of the last plain move: from row 1, two Shift+Down give 1 to 3 and Shift+Up goes back to 1 to 2.
TEST(ReportTableView, KeysMoveTheCurrentRowAndExtendTheSelection)
{
    Rig rig(40);
    QTest::mouseClick(rig.list->viewport(), Qt::LeftButton, {}, rig.RowPoint(0));
    // A page step moves ten rows and stops at the ends of the list: 4 to 14, with Shift on to 24,
    // and from 39 back to 29.
    const struct {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int current;
        std::set<int> selected;
    } steps[] = {
        {"Down", Qt::Key_Down, {}, 1, {1}},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, 2, Range(1, 2)},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, 3, Range(1, 3)},
        {"Shift+Up", Qt::Key_Up, Qt::ShiftModifier, 2, Range(1, 2)},
        {"Down", Qt::Key_Down, {}, 3, {3}},
        {"Ctrl+Down moves without selecting", Qt::Key_Down, Qt::ControlModifier, 4, {3}},
        {"Ctrl+Space adds the current row", Qt::Key_Space, Qt::ControlModifier, 4, {3, 4}},
        {"Page Down", Qt::Key_PageDown, {}, 4 + kPage, {4 + kPage}},
        {"Shift+Page Down", Qt::Key_PageDown, Qt::ShiftModifier, 4 + 2 * kPage, Range(4 + kPage, 4 + 2 * kPage)},
        {"End", Qt::Key_End, {}, 39, {39}},
        {"Down on the last row", Qt::Key_Down, {}, 39, {39}},
        {"Shift+Page Up", Qt::Key_PageUp, Qt::ShiftModifier, 39 - kPage, Range(39 - kPage, 39)},
        {"Home", Qt::Key_Home, {}, 0, {0}},
        {"Up on the first row", Qt::Key_Up, {}, 0, {0}},
        {"Page Up on the first page", Qt::Key_PageUp, {}, 0, {0}},
        {"Shift+End", Qt::Key_End, Qt::ShiftModifier, 39, Range(0, 39)},
        {"Right scrolls", Qt::Key_Right, {}, 39, Range(0, 39)},
        {"Left scrolls", Qt::Key_Left, {}, 39, Range(0, 39)},
        {"Page Up", Qt::Key_PageUp, {}, 39 - kPage, {39 - kPage}},
        {"Page Down on the last page", Qt::Key_PageDown, {}, 39, {39}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        QTest::keyClick(rig.list, step.key, step.modifiers);
        EXPECT_EQ(rig.list->currentIndex().row(), step.current);
        EXPECT_EQ(Text(rig.SelectedRows()), Text(step.selected));
        // The current row shows whole.
        const QRect shown = rig.list->visualRect(rig.list->currentIndex());
        // visualRect counts from the top of the area, so a row cut off above has a negative top.
        EXPECT_GE(shown.top(), 0);
        EXPECT_LE(shown.bottom(), rig.list->viewport()->height() - 1);
    }

    // Tab leaves the list.
    QTest::keyClick(rig.list, Qt::Key_Tab);
    // QTableView uses Tab to go from cell to cell by default, so the focus arriving here shows
    // that the list gives the key up.
    EXPECT_TRUE(rig.edit->hasFocus());
}

TEST(ReportTableView, ClicksAndDragsSelectWholeRows)
{
    Rig rig(40);
    QWidget *area = rig.list->viewport();
    // The clicks build on one another: Shift reaches from row 2 to 5, Ctrl adds 8 and takes 3
    // away, and the last plain click replaces it all.
    const struct {
        const char *what;
        int row;
        Qt::KeyboardModifiers modifiers;
        std::set<int> selected;
    } clicks[] = {
        {"click", 2, {}, {2}},
        {"Shift+click", 5, Qt::ShiftModifier, Range(2, 5)},
        {"Ctrl+click adds", 8, Qt::ControlModifier, {2, 3, 4, 5, 8}},
        {"Ctrl+click takes away", 3, Qt::ControlModifier, {2, 4, 5, 8}},
        {"click", 7, {}, {7}},
    };
    for (const auto &click : clicks) {
        SCOPED_TRACE(click.what);
        QTest::mouseClick(area, Qt::LeftButton, click.modifiers, rig.RowPoint(click.row));
        EXPECT_EQ(rig.list->currentIndex().row(), click.row);
        EXPECT_EQ(Text(rig.SelectedRows()), Text(click.selected));
        for (int row : click.selected)
            EXPECT_TRUE(rig.list->selectionModel()->isRowSelected(row, QModelIndex())) << row;
    }

    // A drag from row 1 to row 4 selects the rows between.
    QTest::mousePress(area, Qt::LeftButton, {}, rig.RowPoint(1));
    // The first button argument is the one that changed, none in a move. The second is the one
    // held, and without it this would not be a drag.
    QMouseEvent move(QEvent::MouseMove, rig.RowPoint(4), area->mapToGlobal(rig.RowPoint(4)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, {}, rig.RowPoint(4));
    EXPECT_EQ(Text(rig.SelectedRows()), Text(Range(1, 4)));

    // Shift+click far down reaches back to the row the drag began on,
    // scrolled out of sight above.
    rig.list->verticalScrollBar()->setValue(20);
    ASSERT_LT(rig.list->visualRect(rig.model.index(1, 0)).bottom(), 0);
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, rig.RowPoint(25));
    EXPECT_EQ(Text(rig.SelectedRows()), Text(Range(1, 25)));

    // A double-click reports the row clicked.
    rig.list->verticalScrollBar()->setValue(rig.list->verticalScrollBar()->maximum());
    // Row 25, from the Shift+click above. At the end of its range the list shows rows 30 to 39
    // whole, so row 38 can be clicked.
    const QModelIndex before = rig.list->currentIndex();
    QSignalSpy doubled(rig.list, &QAbstractItemView::doubleClicked);
    QTest::mouseClick(area, Qt::LeftButton, {}, rig.RowPoint(38));
    QTest::mouseDClick(area, Qt::LeftButton, {}, rig.RowPoint(38));
    ASSERT_EQ(doubled.size(), 1);
    EXPECT_EQ(doubled[0][0].value<QModelIndex>().row(), 38);
    EXPECT_NE(rig.list->currentIndex(), before);
}

TEST(ReportTableView, ScrollRangeFollowsTheRows)
{
    // The bar counts rows: the maximum is the rows less a page and stops at zero, so 11 rows give
    // 1 and 10 or fewer give 0.
    const struct {
        int rows;
        int maximum; // of the vertical scroll bar, in rows
    } cases[] = {{0, 0}, {1, 0}, {kPage, 0}, {kPage + 1, 1}, {40, 40 - kPage}, {1000, 1000 - kPage}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        Rig rig(c.rows);
        QScrollBar *down = rig.list->verticalScrollBar();
        EXPECT_EQ(down->maximum(), c.maximum);
        if (c.rows == 0)
            continue;
        EXPECT_EQ(down->pageStep(), std::min(c.rows, kPage));
        // At the end the last row sits on the bottom edge.
        down->setValue(down->maximum());
        const QRect last = rig.list->visualRect(rig.model.index(c.rows - 1, 0));
        if (c.maximum > 0) {
            // The area is half a row higher than a page, so at the end the cut row is the one at
            // the top and no gap is left below.
            EXPECT_EQ(last.bottom(), rig.list->viewport()->height() - 1);
            EXPECT_EQ(rig.list->indexAt(QPoint(5, rig.list->viewport()->height() - 1)).row(), c.rows - 1);
        } else {
            EXPECT_EQ(rig.list->visualRect(rig.model.index(0, 0)).top(), 0);
        }
    }

    // Rows added and taken away change the range; the list does not stay
    // scrolled past its end.
    Rig rig(12);
    QScrollBar *down = rig.list->verticalScrollBar();
    EXPECT_EQ(down->maximum(), 2);
    rig.model.appendRow(new QStandardItem(QStringLiteral("more")));
    EXPECT_EQ(down->maximum(), 3);
    down->setValue(3);
    // Takes rows 3 to 12 of the thirteen. The three left fit the area, so the scroll value of 3
    // has to fall back to 0.
    rig.model.removeRows(3, 10);
    EXPECT_EQ(down->maximum(), 0);
    EXPECT_EQ(rig.list->visualRect(rig.model.index(0, 0)).top(), 0);
    rig.model.clear();
    EXPECT_EQ(down->maximum(), 0);

    // Sideways the range is the columns' width beyond the area.
    Rig wide(5);
    for (int column = 0; column < 4; ++column)
        wide.list->setColumnWidth(column, 300);
    QApplication::processEvents();
    QScrollBar *across = wide.list->horizontalScrollBar();
    EXPECT_EQ(across->maximum(), wide.list->horizontalHeader()->length() - wide.list->viewport()->width());
    EXPECT_GT(across->maximum(), 0);
    across->setValue(across->maximum());
    EXPECT_EQ(wide.list->horizontalHeader()->offset(), across->maximum());
    EXPECT_EQ(wide.list->visualRect(wide.model.index(0, 3)).right(), wide.list->viewport()->width() - 1);
}

TEST(ReportTableView, PlacesAndCellsAgreeWithHiddenAndMovedColumns)
{
    Rig rig(30);
    QHeaderView *header = rig.list->horizontalHeader();
    rig.list->setColumnHidden(2, true);
    // moveSection takes places, not columns: the section at place 3 goes to place 1, which gives 0
    // 3 1 2 with column 2 hidden.
    header->moveSection(3, 1); // shown: 0 3 1
    rig.list->verticalScrollBar()->setValue(4);
    rig.list->horizontalScrollBar()->setValue(rig.list->horizontalScrollBar()->maximum());
    QApplication::processEvents();

    EXPECT_TRUE(rig.list->visualRect(rig.model.index(5, 2)).isEmpty());
    EXPECT_EQ(rig.list->columnWidth(2), 0);
    // One pixel left of where the first shown column begins, so that right + 1 is the expected
    // left edge from the first pass on.
    int right = -1 - rig.list->horizontalHeader()->offset();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (rig.list->isColumnHidden(column))
            continue;
        // Side by side in the order shown.
        const QRect first = rig.list->visualRect(rig.model.index(4, column));
        EXPECT_EQ(first.left(), right + 1) << column;
        right = first.right();
        for (int row = 4; row < 4 + kPage; ++row) {
            const QModelIndex cell = rig.model.index(row, column);
            const QRect place = rig.list->visualRect(cell);
            EXPECT_EQ(place.height(), rig.RowHeight());
            EXPECT_EQ(place.top(), (row - 4) * rig.RowHeight());
            // The bottom right of a QRect is its last pixel inside, so a rectangle one pixel too
            // large would hit the next cell.
            for (const QPoint &corner : {place.topLeft(), place.bottomRight(), place.center()})
                EXPECT_EQ(rig.list->indexAt(corner), cell) << row << " " << column;
        }
    }
    EXPECT_EQ(right, rig.list->viewport()->width() - 1) << "the last column reaches the edge";
    // Row 4 is at the top and four rows lie above it, so five row heights up is above row 0, where
    // there is no cell.
    EXPECT_FALSE(rig.list->indexAt(QPoint(5, -rig.RowHeight() * 5 - 1)).isValid());
    EXPECT_EQ(rig.list->indexAt(QPoint(5, -1)).row(), 3) << "a row above the area";

    // Shown again, the column comes back where it was moved among.
    rig.list->setColumnHidden(2, false);
    EXPECT_FALSE(rig.list->visualRect(rig.model.index(5, 2)).isEmpty());
    EXPECT_EQ(rig.list->indexAt(rig.list->visualRect(rig.model.index(5, 2)).center()), rig.model.index(5, 2));
}

TEST(ReportTableView, GridLinesAlongEveryRowAndFocusAroundTheWholeCurrentRow)
{
    Rig rig(20);
    rig.list->setItemDelegate(new GridLineDelegate(rig.list));
    const int plain = rig.list->rowHeight(0);
    ListViewSetGridLines(rig.list, true);
    ASSERT_EQ(rig.list->rowHeight(0), plain + 2);
    const int height = rig.list->rowHeight(0);
    const QRgb line = rig.list->palette().color(QPalette::Midlight).rgb();
    const QRgb base = rig.list->palette().color(QPalette::Base).rgb();

    // The current row (3) is not selected: Ctrl+Down from row 2.
    QTest::mouseClick(rig.list->viewport(), Qt::LeftButton, {}, rig.RowPoint(2));
    QTest::keyClick(rig.list, Qt::Key_Down, Qt::ControlModifier);
    ASSERT_EQ(rig.list->currentIndex().row(), 3);
    ASSERT_EQ(Text(rig.SelectedRows()), Text({2}));
    const QImage shot = rig.list->viewport()->grab().toImage();
    // Twenty pixels into the first column, clear of its left edge, so that the samples show what
    // runs along the row.
    const int inside = rig.list->columnViewportPosition(0) + 20;
    for (int row = 0; (row + 1) * height <= rig.list->viewport()->height(); ++row) {
        SCOPED_TRACE(row);
        if (row == 3)
            continue; // under the focus frame
        const int bottom = row * height + height - 1;
        EXPECT_EQ(shot.pixel(inside, bottom), line) << "a line along the row's bottom";
        // Row 2 is selected and has the highlight colour above its line, not the base colour.
        if (row != 2) {
            EXPECT_EQ(shot.pixel(inside, bottom - 1), base) << "and no other";
        }
    }
    const int lastEdge = rig.list->columnViewportPosition(3) + rig.list->columnWidth(3) - 1;
    EXPECT_EQ(lastEdge, rig.list->viewport()->width() - 1);

    // Grid lines off: the rows lose their two pixels and the lines.
    ListViewSetGridLines(rig.list, false);
    EXPECT_EQ(rig.list->rowHeight(0), plain);
    const QImage bare = rig.list->viewport()->grab().toImage();
    EXPECT_EQ(bare.pixel(inside, plain - 1), base);

    // The focus frame around the row: at its two ends, but never at the
    // sides of one cell.
    const int middle = 3 * plain + plain / 2;
    const int other = 5 * plain + plain / 2;
    EXPECT_NE(bare.pixel(0, middle), bare.pixel(0, other)) << "left end";
    EXPECT_NE(bare.pixel(lastEdge, middle), bare.pixel(lastEdge, other)) << "right end";
    // The first pixel of column 2; the one before it is the last of column 1. Both are compared
    // with a pixel further inside column 1, so a frame around a single cell would show.
    const int between = rig.list->columnViewportPosition(2);
    for (int x : {between - 1, between})
        EXPECT_EQ(bare.pixel(x, middle), bare.pixel(between - 3, middle)) << "between two cells, at " << x;

    // Without the focus, no frame.
    rig.edit->setFocus();
    // Row 3 is still the current row, so equal pixels show that the frame needs the focus as well.
    const QImage away = rig.list->viewport()->grab().toImage();
    EXPECT_EQ(away.pixel(0, middle), away.pixel(0, other));
}

} // namespace
} // namespace tamso
