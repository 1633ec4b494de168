// The catalog list (favorites and search list) and the favorites tree as
// the views use them: typed sorting, editing names in place, and dragging
// catalogs and folders onto favorites folders.
#include "catalog/favorites_model.h"

#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace tamso {
namespace {

// The path is derived from the name, so a test can tell after sorting whether a row's fields
// stayed together.
CatalogListRow Row(const QString &name, const QString &size, const QString &volume = QString())
{
    CatalogListRow row;
    row.name = name;
    row.path = "/home/anna/Catalogs/" + name + ".tmc";
    row.usedSpace = size;
    row.volume = volume;
    row.current = true;
    row.exists = true;
    return row;
}

// Reads the column through data(), in the current row order, so the tests compare what a view
// would display.
QStringList Column(const CatalogListModel &model, int column)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.data(model.index(r, column)).toString();
    return texts;
}

TEST(CatalogListModel, SizeOnDiskSortsByBytesInEitherLocale)
{
    // The same sizes as the writer's locale wrote them: "." or "," as the
    // decimal mark.  Text order would put "1.20 GB" first and "999 bytes"
    // above "1,000 bytes".
    struct Case {
        const char *locale;
        QStringList sizes;      // in the order the rows come
        QStringList ascending;  // names
    } cases[] = {
        {"en", {"650.25 MB", "1.20 GB", "999 bytes", "1,000 bytes", "12.50 KB", "", "1,023.99 KB"},
         {"f", "c", "d", "e", "g", "a", "b"}},
        {"de", {"650,25 MB", "1,20 GB", "999 bytes", "1.000 bytes", "12,50 KB", "", "1.023,99 KB"},
         {"f", "c", "d", "e", "g", "a", "b"}},
    };
    // The rows are named by position, so "f" is the empty size and sorts first, then "c" with 999
    // bytes and "d" with 1,000. The locale is used in failure messages alone and is not handed to
    // the model, so the marks have to be understood from the text. In "1.000 bytes" the point
    // groups thousands; read as a decimal mark it would give 1 byte and put "d" before "c".
    for (const Case &c : cases) {
        std::vector<CatalogListRow> rows;
        const char *names[] = {"a", "b", "c", "d", "e", "f", "g"};
        for (int i = 0; i < c.sizes.size(); ++i)
            rows.push_back(Row(names[i], c.sizes[i]));
        CatalogListModel model;
        model.SetRows(rows);
        model.sort(CatalogListModel::kSizeColumn, Qt::AscendingOrder);
        EXPECT_EQ(Column(model, 0), c.ascending) << c.locale;
        model.sort(CatalogListModel::kSizeColumn, Qt::DescendingOrder);
        // No two sizes are equal, so the descending order is the exact reverse. With ties that
        // would not hold for a sort that keeps them in place.
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(Column(model, 0), descending) << c.locale;
        // The largest size, now in row 0, belongs to "b", the second entry of the list.
        EXPECT_EQ(model.data(model.index(0, CatalogListModel::kSizeColumn)).toString(), c.sizes[1]) << c.locale; // shown as written
    }
}

TEST(CatalogListModel, OnlyTheSizeColumnIsRightAligned)
{
    CatalogListModel model;
    model.SetRows({Row("a", "1.20 GB", "Disc")});
    for (int column = 0; column < model.columnCount(); ++column) {
        // A column may return no alignment at all, which the other columns are allowed to do. For
        // the size column an invalid value converts to 0 and fails the check.
        const QVariant alignment = model.data(model.index(0, column), Qt::TextAlignmentRole);
        if (column == CatalogListModel::kSizeColumn)
            EXPECT_TRUE(Qt::Alignment(alignment.toInt()) & Qt::AlignRight);
        else
            EXPECT_FALSE(alignment.isValid() && (Qt::Alignment(alignment.toInt()) & Qt::AlignRight)) << column;
    }
}

TEST(CatalogListModel, TextColumnsSortWithoutCaseAndKeepTies)
{
    CatalogListModel model;
    model.SetRows({Row("beta", "1 KB", "Disc <B>"), Row("Alpha", "1 KB", "disc <a>"), Row("alpha", "2 KB", "Disc <B>"),
                   Row("Gamma", "3 KB", "")});
    model.sort(CatalogListModel::kCatalogColumn, Qt::AscendingOrder);
    // "Alpha" and "alpha" are equal without case, so they keep the order in which they were set.
    EXPECT_EQ(Column(model, 0), QStringList({"Alpha", "alpha", "beta", "Gamma"}));
    model.sort(CatalogListModel::kVolumeColumn, Qt::DescendingOrder);
    // Case matters to this check: comparing character codes, "disc <a>" would come first in
    // descending order, because "d" ranks above "D". Ignoring case, "<B>" ranks above "<a>", and
    // the empty volume comes last.
    EXPECT_EQ(Column(model, 2), QStringList({"Disc <B>", "Disc <B>", "disc <a>", ""}));
    // The path of each row moved with it.
    for (int r = 0; r < model.rowCount(); ++r)
        EXPECT_EQ(model.Rows()[r].path, "/home/anna/Catalogs/" + model.Rows()[r].name + ".tmc");
}

TEST(CatalogListModel, RenamingInPlaceGoesThroughTheHandler)
{
    CatalogListModel model;
    model.SetRows({Row("Photos", "1 KB"), Row("Music", "2 KB")});
    // This index is used through the whole test, which works because no later step sorts or
    // replaces the rows.
    const QModelIndex name = model.index(0, CatalogListModel::kCatalogColumn);
    EXPECT_FALSE(model.flags(name) & Qt::ItemIsEditable); // no handler: no editing
    EXPECT_TRUE(model.flags(name) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(model.setData(name, "Other"));

    QStringList asked;
    // Captured by reference, so one handler can first refuse and later accept.
    bool accept = false;
    model.SetRenameHandler([&](int row, const QString &newName, CatalogListRow &updated) {
        // Logged before the decision, so refused requests show up in the list too.
        asked << QString::number(row) + " " + newName;
        if (!accept)
            return false;
        // The handler fills in the row that results from the rename, including its path; the
        // checks below expect both to reach the model.
        updated.name = newName;
        updated.path = "/home/anna/Catalogs/" + newName + ".tmc";
        return true;
    });
    EXPECT_TRUE(model.flags(name) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, CatalogListModel::kPathColumn)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.data(name, Qt::EditRole).toString(), "Photos");

    // Attached after the setup, so it counts just the edits that follow.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(model.setData(name, "   "));     // empty: refused before asking
    // Equal to "Photos" once the surrounding spaces are trimmed, so the handler is not asked.
    EXPECT_FALSE(model.setData(name, " Photos ")); // unchanged
    EXPECT_FALSE(model.setData(name, "Holiday"));  // the handler refused (a clash)
    EXPECT_EQ(model.Rows()[0].name, "Photos");
    accept = true;
    EXPECT_TRUE(model.setData(name, " Holiday 2019 "));
    // Two names reached the handler, the refused one and the accepted one, the latter already
    // trimmed. The blank and unchanged names left no entry.
    EXPECT_EQ(asked, QStringList({"0 Holiday", "0 Holiday 2019"}));
    EXPECT_EQ(model.Rows()[0].name, "Holiday 2019");
    EXPECT_EQ(model.Rows()[0].path, "/home/anna/Catalogs/Holiday 2019.tmc");
    // Of the four edits since the spy was attached, the accepted one alone signals a change.
    EXPECT_EQ(changed.count(), 1);
}

// A parent has to exist before its child is added, so the root comes first and Discs before Old.
FavoritesList ThreeFolders()
{
    // Favorites\, Favorites\Discs\, Favorites\Discs\Old\, Favorites\Music\.
    FavoritesList list;
    EnsureFavoritesRoot(list);
    NewFavoritesFolder(list, "Favorites\\", "Discs");
    NewFavoritesFolder(list, "Favorites\\Discs\\", "Old");
    NewFavoritesFolder(list, "Favorites\\", "Music");
    return list;
}

TEST(FavoritesTreeModel, RenameAndDropsGoThroughTheCommands)
{
    FavoritesList list = ThreeFolders();
    // The model is given a pointer to the list, so the list is declared first and is destroyed
    // after it.
    FavoritesTreeModel tree(&list);
    const int discs = FindFavoritesFolder(list, "Favorites\\Discs\\");
    const int music = FindFavoritesFolder(list, "Favorites\\Music\\");
    // Folder 0 is the root, so a result of 0 or less would make the later checks meaningless; the
    // test stops here instead.
    ASSERT_GT(discs, 0);
    ASSERT_GT(music, 0);
    const QModelIndex root = tree.IndexOfFolder(0);

    // Without the commands: nothing to rename, no drop accepted.
    std::unique_ptr<QMimeData> folderDrag(tree.mimeData({tree.IndexOfFolder(discs)}));
    ASSERT_TRUE(folderDrag);
    EXPECT_EQ(DraggedFavoritesFolder(folderDrag.get()), discs);
    // Row and column -1 mean a drop onto the item itself, not between its children.
    EXPECT_FALSE(tree.canDropMimeData(folderDrag.get(), Qt::MoveAction, -1, -1, tree.IndexOfFolder(music)));
    EXPECT_FALSE(tree.flags(tree.IndexOfFolder(discs)) & Qt::ItemIsEditable);

    // The three handlers below log their arguments and report success without touching the list.
    // The folder numbers and the drag data made above therefore stay usable to the end of the
    // test.
    QStringList calls;
    tree.SetRenameHandler([&](int folder, const QString &name) {
        calls << QString("rename %1 %2").arg(folder).arg(name);
        return true;
    });
    tree.SetMoveFolderHandler([&](int folder, int target) {
        calls << QString("move %1 %2").arg(folder).arg(target);
        return true;
    });
    tree.SetDropCatalogsHandler([&](int target, const std::vector<int> &rows) {
        QString text = QString("catalogs %1:").arg(target);
        for (int row : rows)
            text += QString(" %1").arg(row);
        calls << text;
        return true;
    });

    // The root is neither renamed nor dragged, but takes drops.
    EXPECT_FALSE(tree.flags(root) & Qt::ItemIsEditable);
    EXPECT_FALSE(tree.flags(root) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(tree.flags(root) & Qt::ItemIsDropEnabled);
    // With no drag data a view has nothing to start a drag with.
    EXPECT_EQ(tree.mimeData({root}), nullptr);
    EXPECT_FALSE(tree.setData(root, "Top"));
    EXPECT_TRUE(tree.flags(tree.IndexOfFolder(discs)) & Qt::ItemIsEditable);
    EXPECT_FALSE(tree.setData(tree.IndexOfFolder(discs), "Discs")); // unchanged
    EXPECT_TRUE(tree.setData(tree.IndexOfFolder(discs), "CDs"));

    // A folder onto itself is refused; onto another folder it moves.
    EXPECT_FALSE(tree.dropMimeData(folderDrag.get(), Qt::MoveAction, -1, -1, tree.IndexOfFolder(discs)));
    // Copying is refused even onto a folder that accepts the same drag as a move.
    EXPECT_FALSE(tree.dropMimeData(folderDrag.get(), Qt::CopyAction, -1, -1, tree.IndexOfFolder(music)));
    EXPECT_TRUE(tree.dropMimeData(folderDrag.get(), Qt::MoveAction, -1, -1, tree.IndexOfFolder(music)));

    // Catalog rows dragged from the list.
    CatalogListModel catalogs;
    catalogs.SetRows({Row("a", "1 KB"), Row("b", "1 KB"), Row("c", "1 KB")});
    // The indexes name rows 2, 0, 2, 0 in various columns, as a selection spanning several cells
    // would. The drag carries each row once, in ascending order: 0, 2.
    std::unique_ptr<QMimeData> rowsDrag(catalogs.mimeData(
        {catalogs.index(2, 0), catalogs.index(0, 3), catalogs.index(2, 1), catalogs.index(0, 0)}));
    ASSERT_TRUE(rowsDrag);
    EXPECT_EQ(DraggedCatalogRows(rowsDrag.get()), (std::vector<int>{0, 2}));
    // The root counts as a target like other folders and is passed to the handler as folder 0.
    EXPECT_TRUE(tree.dropMimeData(rowsDrag.get(), Qt::MoveAction, -1, -1, root));
    QMimeData other;
    other.setText("not ours");
    // Plain text carries neither a folder nor catalog rows, so it is refused even where catalogs
    // are welcome.
    EXPECT_FALSE(tree.canDropMimeData(&other, Qt::MoveAction, -1, -1, root));

    // Three calls in this order and no more: the refused renames and drops above did not reach a
    // handler.
    EXPECT_EQ(calls, QStringList({QString("rename %1 CDs").arg(discs), QString("move %1 %2").arg(discs).arg(music),
                                  "catalogs 0: 0 2"}));
}

} // namespace
} // namespace tamso
