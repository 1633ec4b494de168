/*
 * Search results are made by a real search over a small in-memory catalog and appended to the list
 * model, then read back through the ordinary Qt item-model calls. Append empties the vector it is
 * given, and TakeRows hands the rows out again with their memory, so one buffer can travel between
 * a search and the list. Signal counters show how a change was announced, and a scripted image
 * source shows which picture a row asked for. Sorting is checked on the visible order and on a
 * persistent index.
 */
#include "scan/views/search_result_model.h"

#include "scan/views/catalog_tree_model.h"

#include <gtest/gtest.h>

#include <utility>

using namespace tamso;

namespace {

// Gives 7 for a name ending in .mp3 and 8 for other names, so the image number read from a row
// tells which kind of file name the model passed on.
class FakeImages : public ListImageSource {
public:
    int IconIndex(const QString &fileName) override
    {
        asked << fileName;
        return fileName.endsWith(QStringLiteral(".mp3")) ? 7 : 8;
    }
    int ThumbIndex(const QString &, double, double) override { return 0; }
    QIcon Image(int, ListViewMode) override { return {}; }
    void ClearThumbs() override {}
    QStringList asked;
};

FileEntry File(const char *name, const char *size, double date)
{
    FileEntry f;
    f.name = QString::fromUtf8(name);
    f.size = QString::fromUtf8(size);
    f.date = date;
    return f;
}

// Two catalogs' worth of rows for "song": a folder row and files whose sizes
// sort differently as numbers and as texts.
std::vector<SearchResultRow> Found(const char *label)
{
    CatalogRecord r;
    r.header.volumeLabel = QString::fromUtf8(label);
    r.header.volumeName = QStringLiteral("Music");
    FolderEntry root;
    root.path = QStringLiteral("/m/");
    FolderEntry songs;
    songs.path = QStringLiteral("/m/Songs/");
    songs.date = 44000;
    // As texts the sizes sort "10,000", "200", "9,000"; as numbers 200, 9,000, 10,000. The mixed
    // case matters too: the search must find "SONG" for "song", and a plain byte order would put
    // "Songs" before "b song.mp3". The dates follow yet another order than the rows.
    songs.files = {File("b song.mp3", "9,000", 45002), File("A song.txt", "10,000", 45001),
                   File("c SONG.mp3", "200", 45003)};
    r.folders = {root, songs};
    UpdateHeaderCounts(r);
    SearchRequest request;
    request.searchText = QStringLiteral("song");
    std::vector<SearchResultRow> rows;
    // Four rows come out: the Songs folder and its three files. The root gives none. The label is
    // also part of the catalog path, so rows from two calls can be told apart by their tags.
    SearchRecord(r, QStringLiteral("/cats/") + QString::fromUtf8(label) + QStringLiteral(".tmc"), request, rows,
                 nullptr);
    return rows;
}

QStringList Column(const SearchResultModel &model, int column)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row, column)).toString();
    return out;
}

} // namespace

TEST(SearchResultModel, RowsArriveACatalogAtATime)
{
    SearchResultModel model;
    model.SetLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    model.SetColumns({{"name", "Name"}, {"size", "Size"}, {"path", "Folder"}, {"volume", "Volume"}});
    FakeImages images;
    model.SetImageSource(&images);
    int insertions = 0, resets = 0;
    // Connected after the columns and images are set, so only signals sent by the appends are
    // counted.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });

    std::vector<SearchResultRow> one = Found("ONE");
    std::vector<SearchResultRow> two = Found("TWO");
    model.Append(one);
    model.Append(two);
    EXPECT_TRUE(one.empty());
    // The first catalog's rows fill the empty list at once, the next come
    // in one insertion.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(insertions, 1);
    ASSERT_EQ(model.rowCount(), 8);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
    // Rows 0 to 3 belong to ONE and rows 4 to 7 to TWO, in the order the search found them.
    EXPECT_EQ(Column(model, 0).mid(0, 4),
              (QStringList{"Songs", "b song.mp3", "A song.txt", "c SONG.mp3"}));
    // A folder has no size text. 200 bytes show as 1 KB, so a small file never looks empty.
    EXPECT_EQ(Column(model, 1).mid(0, 4), (QStringList{"", "9 KB", "10 KB", "1 KB"}));
    // A folder row names the folder it lies in, not itself; a file row names the folder that holds
    // it.
    EXPECT_EQ(Column(model, 2)[0], QStringLiteral("/m/"));
    EXPECT_EQ(Column(model, 2)[1], QStringLiteral("/m/Songs/"));
    EXPECT_EQ(Column(model, 3)[4], QStringLiteral("Music <TWO>"));
    // The tag joins catalog path, full path inside the catalog and volume label with semicolons.
    EXPECT_EQ(model.data(model.index(1, 0), kTagRole).toString(),
              QStringLiteral("/cats/ONE.tmc;/m/Songs/b song.mp3;ONE"));
    // The folder picture is a fixed number, while the two files below get theirs from FakeImages.
    EXPECT_EQ(model.data(model.index(0, 0), kImageRole).toInt(), kListImageFolder);
    EXPECT_EQ(model.data(model.index(1, 0), kImageRole).toInt(), 7);
    EXPECT_EQ(model.data(model.index(2, 0), kImageRole).toInt(), 8);

    // Indexes exist only inside the table, and nothing lies under a row.
    EXPECT_TRUE(model.index(7, 3).isValid());
    // With 8 rows and 4 columns the last cell is (7, 3), and each pair here breaks just one of the
    // four bounds. The first pair is spelled out so that the element type of the list can be
    // deduced.
    for (auto [row, column] : {std::pair{8, 0}, {0, 4}, {-1, 0}, {0, -1}})
        EXPECT_FALSE(model.index(row, column).isValid()) << row << "," << column;
    EXPECT_FALSE(model.index(0, 0, model.index(1, 0)).isValid());
    EXPECT_EQ(model.index(3, 2).model(), &model);
    EXPECT_EQ(model.index(3, 2).row(), 3);
    EXPECT_EQ(model.index(3, 2).column(), 2);
    EXPECT_EQ(model.flags(model.index(3, 2)),
              Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);

    // A plain index is not updated by the model. After Clear it still says row 7, so flags has to
    // compare it with the present row count.
    const QModelIndex stale = model.index(7, 0);
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.index(0, 0).isValid());
    EXPECT_FALSE(model.flags(stale) & Qt::ItemIsSelectable) << "an index kept from before the list was emptied";
}

TEST(SearchResultModel, TakenRowsLeaveTheListEmptyAndKeepTheirRoom)
{
    SearchResultModel model;
    model.SetColumns({{"name", "Name"}, {"volume", "Volume"}});
    std::vector<SearchResultRow> first = Found("ONE");
    model.Append(first);
    ASSERT_EQ(model.rowCount(), 4);
    // The address of the row buffer. Finding it again later proves that the rows were moved, not
    // copied.
    const SearchResultRow *room = model.Rows().data();
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });

    // The rows taken still read (they hold their catalog's matches); the
    // list is empty at once.
    std::vector<SearchResultRow> taken = model.TakeRows();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken.data(), room);
    EXPECT_EQ(taken[0].volumeLabel(), QStringLiteral("ONE"));

    // Put back, then cleared: the list keeps its room for the next search.
    model.Append(taken);
    EXPECT_EQ(model.Rows().data(), room);
    model.Clear();
    std::vector<SearchResultRow> next = model.TakeRows();
    EXPECT_TRUE(next.empty());
    // An empty vector keeps its buffer, so the same address means that the capacity left by the
    // four old rows came along.
    EXPECT_EQ(next.data(), room);
    std::vector<SearchResultRow> found = Found("TWO");
    // Four rows go into a buffer that has already held four, so the insert needs no new
    // allocation.
    next.insert(next.end(), found.begin(), found.end());
    EXPECT_EQ(next.data(), room) << "the rows of the next search fill the same memory";
    model.Append(next);
    EXPECT_EQ(model.Rows().data(), room);
    EXPECT_EQ(Column(model, 1), QStringList(4, QStringLiteral("Music <TWO>")));
}

TEST(SearchResultModel, SortsByTypedKeys)
{
    SearchResultModel model;
    model.SetColumns({{"name", "Name"}, {"size", "Size"}, {"date", "Date"}});
    std::vector<SearchResultRow> rows = Found("ONE");
    model.Append(rows);
    // A persistent index follows its row through the sorts.
    const QPersistentModelIndex tracked(model.index(2, 0)); // "A song.txt"
    // The cases run one after another on the same model, so each sort starts from the order left
    // by the one before. Names compare without regard to case. The folder comes first by size
    // because it has none, and first by date because 44000 is the earliest.
    const struct {
        int column;
        Qt::SortOrder order;
        QStringList names;
    } cases[] = {
        {0, Qt::AscendingOrder, {"A song.txt", "b song.mp3", "c SONG.mp3", "Songs"}},
        {0, Qt::DescendingOrder, {"Songs", "c SONG.mp3", "b song.mp3", "A song.txt"}},
        {1, Qt::AscendingOrder, {"Songs", "c SONG.mp3", "b song.mp3", "A song.txt"}},
        {1, Qt::DescendingOrder, {"A song.txt", "b song.mp3", "c SONG.mp3", "Songs"}},
        {2, Qt::AscendingOrder, {"Songs", "A song.txt", "b song.mp3", "c SONG.mp3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        model.sort(c.column, c.order);
        EXPECT_EQ(Column(model, 0), c.names);
        // The plain index (2, 0) would now name whichever row stands third; the persistent one
        // must be moved along by sort.
        EXPECT_EQ(tracked.data().toString(), QStringLiteral("A song.txt"));
    }
}
