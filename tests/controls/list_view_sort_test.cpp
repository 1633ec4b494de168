/*
 * Checks sorting a list view by text, size or date, on a plain text model and on standard items,
 * and that a model of another kind is asked to sort itself. FileList fills both models with the
 * same six rows and shows one of them; the tests sort through the view and read the result back
 * from the model's first column. Columns passed to the sorts count from 1, while the key reported
 * back counts from 0. Key and order are kept between sorts, so the calls in a test build on each
 * other.
 */
#include "controls/list_text_model.h"
#include "controls/list_view_sort.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tamso {
namespace {

QApplication &App()
{
    // QApplication keeps a reference to argc and uses argv as long as it lives, so these are
    // static like it.
    static int argc = 1;
    static char name[] = "list_view_sort_test";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    return app;
}

// Name, size and date as a list shows them: mixed units, an empty and an
// unreadable size, an empty and an unreadable date; in a text model or in
// standard items.
struct FileList {
    // Comes first because members are built in order and the view below needs a QApplication to
    // exist.
    QApplication &app = App();
    ListTextModel texts;
    QStandardItemModel items;
    // Bound to one of the two models above; the cast in the constructor gives both branches of the
    // conditional a common type.
    QAbstractItemModel &model;
    QTreeView view;
    explicit FileList(bool standardItems = false)
        : model(standardItems ? static_cast<QAbstractItemModel &>(items) : texts)
    {
        const char16_t *rows[][3] = {
            {u"beta.txt", u"650.25 MB", u"3/1/24"},   {u"Alpha.doc", u"1.20 GB", u""},
            {u"gamma", u"999 bytes", u"junk"},        {u"delta", u"KB", u"1/15/24"},
            {u"Echo", u"1,000 bytes", u"12/31/23"},   {u"zeta", u"", u"3/1/24 6:00:00\u202fPM"},
        };
        texts.SetHeaders({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date")});
        for (const auto &row : rows) {
            QList<QStandardItem *> cells;
            QStringList cellTexts;
            for (const char16_t *text : row) {
                cells << new QStandardItem(QString::fromUtf16(text));
                cellTexts << QString::fromUtf16(text);
            }
            items.appendRow(cells);
            texts.AppendRow(cellTexts);
        }
        view.setModel(&model);
    }
    QString Names() const
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.index(row, 0).data().toString();
        return names.join(u' ');
    }
    // Changes one cell, with row and column counted from 0. The text model takes whole rows, so
    // they are copied, edited and set again.
    void SetText(int row, int column, const QString &text)
    {
        if (&model == &items)
            items.item(row, column)->setText(text);
        else {
            std::vector<QStringList> rows = texts.Rows();
            rows[std::size_t(row)][column] = text;
            texts.SetRows(rows);
        }
    }
};

class ListViewSortBoth : public ::testing::TestWithParam<bool> {};

// The clicks run in sequence on one list, each starting from the order left by the one before. A
// flip reverses the whole list here, so delta with its unreadable size is last when ascending and
// first when descending.
TEST_P(ListViewSortBoth, ClicksSortByTheColumnsKeysAndFlipOnTheSameColumn)
{
    FileList list(GetParam());
    EXPECT_FALSE(ListViewSorted(&list.view));
    using Sort = void (*)(QAbstractItemView *, int, bool);
    struct Click {
        const char *what;
        Sort sort;
        int column;
        // When false the current order stays, even for a new column: the last click goes from name
        // to size and stays descending.
        bool changeOrder;
        const char *names;
        int sortOrder;
    } clicks[] = {
        {"size, new column: ascending, unreadable last", SortListViewBySize, 2, true,
         "zeta gamma Echo beta.txt Alpha.doc delta", 0},
        {"size again: descending", SortListViewBySize, 2, true, "delta Alpha.doc beta.txt Echo gamma zeta", 1},
        {"size a third time: ascending", SortListViewBySize, 2, true, "zeta gamma Echo beta.txt Alpha.doc delta", 0},
        {"date, new column: empty first, unreadable last", SortListViewByDate, 3, true,
         "Alpha.doc Echo delta beta.txt zeta gamma", 0},
        {"date without changing the order", SortListViewByDate, 3, false, "Alpha.doc Echo delta beta.txt zeta gamma", 0},
        {"name, new column: without regard to case", SortListViewByText, 1, true,
         "Alpha.doc beta.txt delta Echo gamma zeta", 0},
        {"name again: descending", SortListViewByText, 1, true, "zeta gamma Echo delta beta.txt Alpha.doc", 1},
        {"size without changing the order keeps descending", SortListViewBySize, 2, false,
         "delta Alpha.doc beta.txt Echo gamma zeta", 1},
    };
    for (const Click &c : clicks) {
        SCOPED_TRACE(c.what);
        c.sort(&list.view, c.column, c.changeOrder);
        EXPECT_EQ(list.Names(), QString::fromLatin1(c.names));
        EXPECT_EQ(ListViewSortKey(&list.view), c.column - 1);
        EXPECT_EQ(ListViewSortOrder(&list.view), c.sortOrder);
        EXPECT_FALSE(ListViewSorted(&list.view)) << "rows added later are not placed by a sort";
        EXPECT_TRUE(list.view.updatesEnabled());
    }
    // The texts the list shows are untouched.
    EXPECT_EQ(list.model.index(1, 1).data().toString(), QStringLiteral("1.20 GB"));
}

// Rows 0, 2 and 4, which are beta.txt, gamma and Echo, get the same size. They stay in that order
// in both directions, so descending is not simply ascending read backwards.
TEST_P(ListViewSortBoth, EqualKeysKeepTheirOrderAndTheSelectionFollowsItsRow)
{
    FileList list(GetParam());
    for (int row : {0, 2, 4})
        list.SetText(row, 1, QStringLiteral("5 KB"));
    list.view.setCurrentIndex(list.model.index(4, 0)); // Echo
    SortListViewBySize(&list.view, 2, true);
    EXPECT_EQ(list.Names(), QStringLiteral("zeta beta.txt gamma Echo Alpha.doc delta"));
    SortListViewBySize(&list.view, 2, true);
    EXPECT_EQ(list.Names(), QStringLiteral("delta Alpha.doc beta.txt gamma Echo zeta"));
    EXPECT_EQ(list.view.currentIndex().data().toString(), QStringLiteral("Echo"));
}

INSTANTIATE_TEST_SUITE_P(TextModelAndStandardItems, ListViewSortBoth, ::testing::Bool());

TEST(ListViewSort, ASortCannotStartInsideARunningOne)
{
    FileList list;
    int attempts = 0;
    // The signal comes in the middle of the outer sort, so the handler's call arrives while that
    // one runs. Were it let through, its own layout change would enter the handler again and raise
    // attempts above 1.
    QObject::connect(&list.model, &QAbstractItemModel::layoutAboutToBeChanged, [&] {
        ++attempts;
        EXPECT_TRUE(ListViewSortRunning());
        SortListViewByText(&list.view, 1, true);
    });
    SortListViewBySize(&list.view, 2, true);
    EXPECT_EQ(attempts, 1) << "the inner call did not sort";
    EXPECT_EQ(ListViewSortKey(&list.view), 1);
    EXPECT_EQ(list.Names(), QStringLiteral("zeta gamma Echo beta.txt Alpha.doc delta"));
    EXPECT_FALSE(ListViewSortRunning());
}

// A model that keeps typed keys sorts itself; the list only says how.
TEST(ListViewSort, OtherModelsSortThemselvesByTheirKeys)
{
    App();
    struct Proxy : QAbstractTableModel {
        std::vector<std::pair<int, Qt::SortOrder>> sorts;
        int rowCount(const QModelIndex & = {}) const override { return 3; }
        int columnCount(const QModelIndex & = {}) const override { return 3; }
        QVariant data(const QModelIndex &, int) const override { return {}; }
        // Records the request and moves nothing, so the test sees which column, counted from 0,
        // and which order the model is asked for.
        void sort(int column, Qt::SortOrder order) override { sorts.emplace_back(column, order); }
    } model;
    QTreeView view;
    view.setModel(&model);
    SortListViewByDate(&view, 3, true);
    SortListViewByDate(&view, 3, true);
    // A new column starts ascending again although the date sort just before was descending.
    SortListViewBySize(&view, 2, true);
    SortListViewBySize(&view, 4, true); // no such column: nothing
    SortListViewBySize(nullptr, 1, true);
    const std::vector<std::pair<int, Qt::SortOrder>> expected = {
        {2, Qt::AscendingOrder}, {2, Qt::DescendingOrder}, {1, Qt::AscendingOrder}};
    EXPECT_EQ(model.sorts, expected);
}

} // namespace
} // namespace tamso
