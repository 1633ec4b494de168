/*
 * Checks the list view helpers on a tree view, a tree widget and a table view, to show that they
 * work through the common view interface. The helpers count items from 1 while the Qt models count
 * rows from 0, so item 2 is model row 1. Changes made by a helper are read back through other
 * helpers or straight from the model or view.
 */
#include "controls/list_view_helpers.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tamso {
namespace {

// QApplication keeps references to argc and argv for as long as it lives, so they are static like
// the application itself. The first call creates it and later calls return the same one.
QApplication &App()
{
    static int argc = 1;
    static char name[] = "list_view_helpers_test";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Members are built in the order declared, so the application must stay first and the view last.
// The view is then also destroyed before the model it shows.
struct List {
    QApplication &app = App(); // before any widget
    QStandardItemModel model;
    QTreeView view;
    explicit List(int rows)
    {
        for (int i = 0; i < rows; ++i)
            model.appendRow({new QStandardItem(QString::number(i)), new QStandardItem(QStringLiteral("x"))});
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    QStringList Texts() const
    {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << model.item(i)->text();
        return out;
    }
    // Takes model rows counted from 0, unlike the helpers. Each call adds to the selection, so
    // scattered rows can be selected together.
    void Select(std::initializer_list<int> rows)
    {
        for (int r : rows)
            view.selectionModel()->select(model.index(r, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST(ListViewChecks, MarksNeedTheCheckBoxStyleAndInvertTwiceRestores)
{
    List list(4);
    ListViewSetItemChecked(&list.view, 2, true);
    EXPECT_FALSE(ListViewItemChecked(&list.view, 2)); // no check-box style yet

    ListViewSetCheckBoxes(&list.view, true);
    ListViewSetItemChecked(&list.view, 2, true);
    ListViewSetItemChecked(&list.view, 4, true);
    auto marks = [&] {
        QList<bool> out;
        for (int i = 1; i <= 4; ++i)
            out << ListViewItemChecked(&list.view, i);
        return out;
    };
    // Marking items 2 and 4 gives false, true, false, true; the earlier mark on item 2, set
    // without the style, had no effect.
    const QList<bool> before = marks();
    EXPECT_EQ(before, (QList<bool>{false, true, false, true}));
    ListViewInvertChecks(&list.view);
    EXPECT_EQ(marks(), (QList<bool>{true, false, true, false}));
    ListViewInvertChecks(&list.view);
    EXPECT_EQ(marks(), before);
    ListViewCheckAll(&list.view);
    EXPECT_EQ(marks(), (QList<bool>{true, true, true, true}));
    ListViewUncheckAll(&list.view);
    EXPECT_EQ(marks(), (QList<bool>{false, false, false, false}));
    EXPECT_FALSE(ListViewItemChecked(&list.view, 9)); // no such row

    ListViewSetCheckBoxes(&list.view, false);
    EXPECT_FALSE(ListViewHasCheckBoxes(&list.view));
    EXPECT_FALSE(list.model.item(0)->data(Qt::CheckStateRole).isValid()); // the boxes are gone
}

TEST(ListViewChecks, SwitchingCheckBoxesOffOnAListWithoutThemChangesNothing)
{
    List list(2);
    ListViewSetCheckBoxes(&list.view, false);
    EXPECT_FALSE(ListViewHasCheckBoxes(&list.view));
    EXPECT_FALSE(list.model.item(1)->data(Qt::CheckStateRole).isValid());
}

TEST(ListViewChecks, WorkOnATreeWidgetToo)
{
    App();
    QTreeWidget tree;
    for (int i = 0; i < 3; ++i)
        new QTreeWidgetItem(&tree, {QString::number(i)});
    ListViewSetCheckBoxes(&tree, true);
    ListViewSetItemChecked(&tree, 3, true);
    EXPECT_EQ(tree.topLevelItem(2)->checkState(0), Qt::Checked);
    EXPECT_TRUE(ListViewItemChecked(&tree, 3));
    EXPECT_FALSE(ListViewItemChecked(&tree, 1));
}

// Removing a row moves the rows below it up, so scattered selections are the hard case: taking out
// 0, 2, 3 and 5 of six rows must leave exactly the texts 1 and 4.
TEST(ListViewRemoveSelected, RemovesExactlyTheSelectedRows)
{
    struct Row {
        const char *name;
        int rows;
        std::initializer_list<int> selected;
        QStringList left;
    };
    const Row rows[] = {
        {"scattered", 6, {0, 2, 3, 5}, {"1", "4"}},
        {"one", 3, {1}, {"0", "2"}},
        {"none", 2, {}, {"0", "1"}},
        {"every row", 4, {0, 1, 2, 3}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        List list(row.rows);
        list.Select(row.selected);
        ListViewRemoveSelected(&list.view);
        EXPECT_EQ(list.Texts(), row.left);
        // With no rows left, the selection must be empty too.
        if (row.left.isEmpty()) {
            EXPECT_FALSE(list.view.selectionModel()->hasSelection());
        }
    }
}

TEST(ListViewStyles, SwitchOneStyleAndLeaveTheOthers)
{
    App();
    QStandardItemModel model(3, 2);
    QTableView table;
    table.setModel(&model);
    ListViewSetGridLines(&table, false);
    EXPECT_FALSE(table.showGrid());
    ListViewSetFullRowSelect(&table, true);
    EXPECT_EQ(table.selectionBehavior(), QAbstractItemView::SelectRows);
    // Each style is switched while the other is set, and both are read back, so a helper that
    // overwrote its neighbour would be caught.
    ListViewSetGridLines(&table, true);
    EXPECT_TRUE(table.showGrid());
    EXPECT_TRUE(ListViewHasGridLines(&table));
    EXPECT_EQ(table.selectionBehavior(), QAbstractItemView::SelectRows);
    ListViewSetFullRowSelect(&table, false);
    EXPECT_EQ(table.selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_TRUE(table.showGrid());

    // Item 2 is model row 1 and image 5 is stored as 4, both shifted by one, while sub-item 1 is
    // column 1 without a shift.
    ListViewSetSubItemImage(&table, 2, 1, 5);
    EXPECT_EQ(model.index(1, 1).data(kListImageIndexRole).toInt(), 4);
    ListViewDeleteAll(&table);
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
} // namespace tamso
