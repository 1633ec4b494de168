// The archive view: the entries of an archive as the file list's second
// model, from a catalog's stored listing and from a live ZIP through the
// archive front; the file list switching between its two models; and the
// one selection model that every view mode shares.
#include "scan/views/archive_entry_model.h"
#include "scan/views/catalog_tree_model.h"
#include "scan/views/file_list_view.h"

#include "archive_builders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QTemporaryDir>
#include <QTreeView>

// Stands in the global namespace because the test library finds it through the namespace of
// QString; without it a failed comparison would not print as readable text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tamso {
namespace {

// Keeps one QApplication alive for the whole run: widgets can't be created without it, and a
// process may have only one at a time.
class App : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv for its lifetime, so they are static and
        // outlive SetUp.
        static int argc = 1;
        static char name[] = "archive_view_test";
        static char *argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        // The expected texts are written in US style, such as 7/14/19 and 4,882,813, so the
        // default locale is fixed instead of taken from the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Deleted here, once the tests are done, and not during static destruction, when Qt's own
    // globals may already be going away.
    void TearDown() override { delete app; }
    QApplication *app = nullptr;
};
// Registered while statics are initialised, before RUN_ALL_TESTS can start. The test library takes
// ownership of the object.
const auto *const kApp = ::testing::AddGlobalTestEnvironment(new App);

// Every cell of the model, one row a line, columns joined by " | ".
QStringList Table(const ArchiveEntryModel &model)
{
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.data(model.index(r, c)).toString();
        rows << cells.join(" | ");
    }
    return rows;
}

// OLE date of a local date and time (what the DOS fields of a ZIP hold).
double Ole(int y, int mo, int d, int h, int mi, int s)
{
    // Day 0 is 30 December 1899 and a day is 86400000 ms, so noon on the 31st gives 1.5.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime when(QDate(y, mo, d), QTime(h, mi, s));
    return static_cast<double>(epoch.msecsTo(when)) / 86400000.0;
}

// Declines every question and only records errors, so a listing that needs an answer can't hang,
// and a test can assert that nothing was reported.
class NoPrompts : public ArchivePrompts {
public:
    QString AskArchivePassword(const QString &, const QString &) override { return {}; }
    QString AskNextVolume(const QString &) override { return {}; }
    ReplaceAnswer ConfirmReplace(const QString &) override { return ReplaceAnswer::Cancel; }
    bool AskYesNo(const QString &) override { return false; }
    void ShowError(const QString &message) override { errors << message; }
    QStringList errors;
};

TEST(ArchiveEntryModel, RowsFromAStoredListing)
{
    const std::vector<ArchiveEntry> stored = {
        {"Readme.txt", 1536, Ole(2019, 7, 14, 9, 5, 0)},
        {"docs\\guide\\intro.nfo", 1, Ole(2020, 1, 2, 0, 0, 0)},
        {"", 10, 0}, // an empty path adds nothing
        {"inner.ZIP", 0, 0},
        {"big.iso", 5'000'000'000, Ole(2021, 12, 31, 23, 59, 58)},
    };
    ArchiveEntryModel model;
    // The return value counts the entries gone through, the one with the empty path included: 5
    // here, although the table has 4 rows.
    EXPECT_EQ(ListStoredArchive(stored, "/media/disc/backup.zip", model), 5);
    EXPECT_EQ(model.ArchivePath(), "/media/disc/backup.zip");
    // Sizes round up to whole KB: 1536 bytes is 1.5 and shows 2, 1 byte shows 1, and 5,000,000,000
    // / 1024 = 4,882,812.5 shows 4,882,813. A midnight time is left out, and a date of 0 gives an
    // empty cell. The type texts of .txt and .iso are read back from the model, so those two cells
    // are not really tested here.
    const QStringList expected = {
        "Readme.txt | 2 KB | " + model.CellText(0, ArchiveEntryModel::kTypeColumn) + " | 7/14/19 9:05:00 AM",
        "docs\\guide\\intro.nfo | 1 KB | VAV Ovovar File | 1/2/20",
        "inner.ZIP | 0 KB | ZIP Archive | ",
        "big.iso | 4,882,813 KB | " + model.CellText(2 + 1, ArchiveEntryModel::kTypeColumn) + " | 12/31/21 11:59:58 PM",
    };
    EXPECT_EQ(Table(model), expected);
    EXPECT_FALSE(model.CellText(0, ArchiveEntryModel::kTypeColumn).isEmpty());
    EXPECT_EQ(model.EntryPath(1), "docs\\guide\\intro.nfo");
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "Date Modified");

    // Typed sorting: sizes and dates as numbers.
    model.sort(ArchiveEntryModel::kSizeColumn, Qt::DescendingOrder);
    EXPECT_EQ(model.EntryPath(0), "big.iso");
    EXPECT_EQ(model.EntryPath(3), "inner.ZIP");
    // As text, "7/14/19" would come after "12/31/21"; as dates, big.iso from 2021 is last. The
    // missing date is 0 and sorts first.
    model.sort(ArchiveEntryModel::kDateColumn, Qt::AscendingOrder);
    EXPECT_EQ(model.EntryPath(0), "inner.ZIP");
    EXPECT_EQ(model.EntryPath(3), "big.iso");
}

TEST(ArchiveEntryModel, AStoppedListingShowsTheRowsAddedSoFar)
{
    std::vector<ArchiveEntry> stored;
    for (int i = 0; i < 1000; ++i)
        stored.push_back({QString("file%1.txt").arg(i), i, 0});
    ArchiveEntryModel model;
    int asked = 0;
    // The stop question comes before each entry is added. Calls 1 to 300 answer false and add
    // file0 to file299; call 301 answers true, so 300 rows stay.
    const int added = ListStoredArchive(stored, "/a.zip", model, [&] { return ++asked > 300; });
    EXPECT_EQ(added, 300);
    EXPECT_EQ(model.rowCount(), 300);
    EXPECT_EQ(model.EntryPath(299), "file299.txt");
    EXPECT_EQ(model.ArchivePath(), "/a.zip");

    // A second listing replaces the first.
    ListStoredArchive({{"only.txt", 1, 0}}, "/b.zip", model);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(ArchiveEntryModel, RowsFromALiveZipThroughTheArchiveFront)
{
    using testing::BuildZip;
    using testing::DosDateTime;
    using testing::Entry;
    QTemporaryDir dir;
    const QString path = dir.filePath("photos.zip");
    {
        // The inner block closes the file, and so writes out its last bytes, before the archive
        // code opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // DOS times count in steps of two seconds. The seconds used here are even, so the dates
        // come back exactly and can be compared with Ole().
        file.write(BuildZip({Entry("2019/beach.jpg", QByteArray(3000, 'x'), DosDateTime(2019, 8, 1, 14, 30, 10)),
                             Entry("2019/notes.txt", "hello", DosDateTime(2019, 8, 2, 8, 0, 0)),
                             Entry("empty.dat", "", DosDateTime(2000, 1, 1, 0, 0, 0))}));
    }
    ArchiveEntryModel model;
    NoPrompts prompts;
    const ArchiveResult result = ListArchive(kArchiveZip, path, model, prompts);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_TRUE(prompts.errors.isEmpty());
    EXPECT_EQ(model.ArchivePath(), path);
    // The ZIP's forward slashes appear as backslashes in the model. Sizes round up: 3000 bytes is
    // 2.93 KB and shows 3, 5 bytes show 1, and the empty file stays at 0.
    const QStringList expected = {
        "2019\\beach.jpg | 3 KB | " + model.CellText(0, 2) + " | 8/1/19 2:30:10 PM",
        "2019\\notes.txt | 1 KB | " + model.CellText(1, 2) + " | 8/2/19 8:00:00 AM",
        "empty.dat | 0 KB | " + model.CellText(2, 2) + " | 1/1/00",
    };
    EXPECT_EQ(Table(model), expected);
    EXPECT_EQ(model.EntrySize(0), 3000);
    EXPECT_DOUBLE_EQ(model.EntryDate(0), Ole(2019, 8, 1, 14, 30, 10));
}

TEST(FileListView, ViewModesShareOneSelectionAndTheArchiveModelSwitchesIn)
{
    CatalogRecord record;
    FolderEntry root;
    root.path = "/r/";
    // The folder has no subfolders, so rows 0 to 4 are these files in this order and row 2 is the
    // archive.
    for (const char *name : {"a.jpg", "b.txt", "c.zip", "d.mp3", "e.doc"}) {
        FileEntry file;
        file.name = QString::fromLatin1(name);
        root.files.push_back(file);
    }
    record.folders.push_back(root);
    CatalogTreeModel tree;
    tree.SetCatalog(&record);
    FileListModel model;
    model.SetFolder(tree, 0);
    FileListView view(&model);
    view.resize(500, 300);
    view.show();

    QItemSelectionModel *selection = view.SelectionModel();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(view.iconView->selectionModel(), selection);
    EXPECT_EQ(view.detailView->selectionModel(), selection);
    // Select without Clear adds to what is selected, so after the second call rows 1 and 3 are
    // both selected.
    selection->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(model.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the selection, so the two can be checked
    // apart.
    selection->setCurrentIndex(model.index(3, 0), QItemSelectionModel::NoUpdate);

    // Details stands at both ends, so the selection has to survive leaving the detail view and
    // coming back to it.
    const ListViewMode modes[] = {ListViewMode::Details, ListViewMode::Icons, ListViewMode::Thumbnails,
                                  ListViewMode::List, ListViewMode::SmallIcons, ListViewMode::Details};
    for (ListViewMode mode : modes) {
        view.SetViewMode(mode);
        QItemSelectionModel *shown = view.CurrentView()->selectionModel();
        EXPECT_EQ(shown, selection) << int(mode);
        QList<int> rows;
        for (const QModelIndex &index : shown->selectedRows())
            rows << index.row();
        // selectedRows() promises no order, so the rows are sorted before they are compared.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, QList<int>({1, 3})) << int(mode);
        EXPECT_EQ(shown->currentIndex().row(), 3) << int(mode);
    }

    // Into the archive view and back: both views show the same model, with
    // one selection model, and nothing selected; the folder's columns keep
    // their widths.
    view.SetViewMode(ListViewMode::Details);
    QHeaderView *header = view.detailView->header();
    // Unusual widths that a default layout is unlikely to produce, so that finding them again
    // later shows they were kept.
    header->resizeSection(0, 230);
    header->resizeSection(1, 61);
    QList<int> widths;
    for (int column = 0; column < header->count(); ++column)
        widths << header->sectionSize(column);
    ArchiveEntryModel archive;
    ListStoredArchive({{"x.txt", 1, 0}, {"y.txt", 2, 0}}, "/r/c.zip", archive);
    view.SetArchiveModel(&archive);
    // The archive model is attached but not yet shown; the mode change must reach it already, so
    // that it is right when it appears.
    view.SetViewMode(ListViewMode::Thumbnails);
    EXPECT_EQ(archive.ViewMode(), ListViewMode::Thumbnails);
    // Giving a Qt view another model also gives it a new selection model, one per view, so the
    // sharing has to be set up again. That is why the checks ask for SelectionModel() afresh and
    // no longer use the earlier pointer.
    view.ShowArchive(true);
    EXPECT_TRUE(view.ShowsArchive());
    EXPECT_EQ(view.CurrentModel(), &archive);
    EXPECT_EQ(view.iconView->model(), &archive);
    EXPECT_EQ(view.detailView->model(), &archive);
    EXPECT_EQ(view.iconView->selectionModel(), view.SelectionModel());
    EXPECT_EQ(view.detailView->selectionModel(), view.SelectionModel());
    EXPECT_TRUE(view.SelectionModel()->selectedRows().isEmpty());
    view.SelectionModel()->select(archive.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The row was selected in thumbnail mode and must still be selected in the detail view, now on
    // the archive model.
    view.SetViewMode(ListViewMode::Details);
    EXPECT_EQ(view.detailView->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view.detailView->header()->count(), 4);

    view.ShowArchive(false);
    EXPECT_EQ(view.CurrentModel(), &model);
    EXPECT_EQ(view.detailView->model(), &model);
    EXPECT_EQ(view.iconView->selectionModel(), view.detailView->selectionModel());
    EXPECT_EQ(view.detailView->header()->count(), model.columnCount());
    // Read through the header pointer taken before the switch, so the detail view must have kept
    // its header object as well as the column widths.
    QList<int> back;
    for (int column = 0; column < header->count(); ++column)
        back << header->sectionSize(column);
    EXPECT_EQ(back, widths);
}

} // namespace
} // namespace tamso
