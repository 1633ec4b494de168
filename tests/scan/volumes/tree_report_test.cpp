/*
 * Tests the text report of a folder tree, the walks that collect or expand its nodes, and the
 * lookup of a typed folder path in a catalog. MemoryTree stands in for the window's tree, so the
 * walks run without any widget; PhotoTree fills it with a fixed set of folders and PhotoHeader
 * supplies the matching report header. BuildTreeReport turns both into bytes, which are compared
 * with stored golden files or with short expected passages. Line ends and spaces count in these
 * comparisons.
 */
#include "scan/volumes/tree_report.h"

#include "common/message_sink.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace tamso;

namespace {

// A folder tree held in memory, in the shape the window's tree has.
class MemoryTree : public FolderTree {
public:
    // Children are held by pointer, so an Item keeps its address when the vector grows. The parent
    // links, the nodes handed out and the pointers in PhotoTree all rely on that; erasing an Item
    // ends its whole subtree.
    struct Item {
        QString text;
        bool expanded = false;
        Item *parent = nullptr;
        std::vector<std::unique_ptr<Item>> children;
    };

    explicit MemoryTree(const QString &rootText) { root_.text = rootText; }

    Item *Root() { return &root_; }
    Item *Add(Item *parent, const QString &text, bool expanded = false)
    {
        auto item = std::make_unique<Item>();
        item->text = text;
        item->expanded = expanded;
        item->parent = parent;
        parent->children.push_back(std::move(item));
        return parent->children.back().get();
    }
    void Select(Item *item) { selected_ = item; }

    Node FirstNode() const override { return N(&root_); }
    Node SelectedNode() const override { return N(selected_); }
    Node Parent(Node node) const override { return N(I(node)->parent); }
    Node FirstChild(Node node) const override
    {
        return I(node)->children.empty() ? 0 : N(I(node)->children.front().get());
    }
    Node NextSibling(Node node) const override
    {
        const Item *item = I(node);
        if (!item->parent)
            return 0;
        const auto &siblings = item->parent->children;
        // Stopping one short of the end makes the last child fall through to 0, and an empty list
        // never enters the loop. Among 2019, 2020 and Misc, 2020 matches at i = 1 and gives Misc.
        for (size_t i = 0; i + 1 < siblings.size(); ++i) {
            if (siblings[i].get() == item)
                return N(siblings[i + 1].get());
        }
        return 0;
    }
    QString Text(Node node) const override { return I(node)->text; }
    bool IsExpanded(Node node) const override { return I(node)->expanded; }
    void SetExpanded(Node node, bool expanded) override { I(node)->expanded = expanded; }

    // A node is the Item's address as a number, so a null pointer becomes 0, the mark for no node.
    // Parent() of the root and an unset selection give 0 this way; I() of 0 must not be
    // dereferenced.
    static Node N(const Item *item) { return reinterpret_cast<Node>(item); }
    static Item *I(Node node) { return reinterpret_cast<Item *>(node); }

private:
    Item root_;
    Item *selected_ = nullptr;
};

// PHOTOS (E:)            expanded
//   2019                 expanded
//     Jan                collapsed
//       Day 1
//     Feb
//   2020                 collapsed
//     Mar
//   Misc                 expanded
//     2019               (named like an ancestor)
//       Scans
struct PhotoTree {
    // The order of the Add calls matters: tests reach Feb as the second child of 2019 and Misc as
    // the third child of the root.
    MemoryTree tree{"PHOTOS (E:)"};
    MemoryTree::Item *y2019, *jan, *y2020, *misc, *misc2019;

    PhotoTree()
    {
        tree.Root()->expanded = true;
        y2019 = tree.Add(tree.Root(), "2019", true);
        jan = tree.Add(y2019, "Jan");
        tree.Add(jan, "Day 1");
        tree.Add(y2019, "Feb");
        y2020 = tree.Add(tree.Root(), "2020");
        tree.Add(y2020, "Mar");
        misc = tree.Add(tree.Root(), "Misc", true);
        misc2019 = tree.Add(misc, "2019");
        tree.Add(misc2019, "Scans");
    }
};

CatalogRecord PhotoCatalog()
{
    CatalogRecord r;
    CatalogHeader &h = r.header;
    h.driveType = 2;
    h.volumeLabel = "PHOTOS";
    h.volumeName = "Family photos";   // the tree's name, not in the report
    h.serialNumber = "-231429171";
    h.fileSystem = "FAT32";
    h.diskSpace = "1.86 GB";
    h.usedSpace = "1.20 GB";
    h.freeSpace = "0.66 GB";
    // Fits PhotoTree, which has nine folders below the root, if the root takes index 0. The record
    // itself holds just the root folder, as the tree supplies the names.
    h.lastFolderIndex = 9;
    h.fileCount = 12345;
    h.description = "Holiday pictures of the whole family, scanned from the old prints in the attic "
                    "and sorted by month.";
    r.folders.resize(1);
    r.folders[0].path = "E:\\Pictures\\Family Archive\\Holidays 2019\\Scanned Prints\\Album\\";
    return r;
}

TreeReportHeader PhotoHeader()
{
    return TreeReportHeaderOf(PhotoCatalog());
}

class RecordingSink : public MessageSink {
public:
    void ShowWarning(const QString &text) override { warnings << text; }
    void ShowError(const QString &text) override { errors << text; }
    QStringList warnings, errors;
};

QByteArray Golden(const char *name)
{
    QFile f(QString::fromLatin1(TAMSO_FIXTURES_DIR) + "/scan/" + name);
    if (qEnvironmentVariableIsSet("TAMSO_UPDATE_GOLDEN"))
        return {};
    // A file that cannot be opened does not stop the test here: readAll then gives nothing, and
    // the comparison fails as well. Opening without the Text flag keeps the CR LF pairs.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

void CompareWithGolden(const char *name, const QByteArray &report)
{
    // With the variable set, the report overwrites the golden file and nothing is compared, so
    // such a run says nothing about whether the content is right.
    if (qEnvironmentVariableIsSet("TAMSO_UPDATE_GOLDEN")) {
        QFile f(QString::fromLatin1(TAMSO_FIXTURES_DIR) + "/scan/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(report);
        return;
    }
    EXPECT_EQ(report.toStdString(), Golden(name).toStdString());
}

class TreeReport : public ::testing::Test {
protected:
    // A default-constructed QLocale follows this process-wide setting. Pinning it keeps number
    // texts such as a count of 12345 from changing with the machine, which would break the golden
    // files. It stays in force after the test.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

} // namespace

TEST_F(TreeReport, ScopesAndIndentsMatchGoldenFiles)
{
    struct Row {
        const char *golden;
        int scope;
        int indent;
        bool selectYear2019;
        bool shortHeader;
    } rows[] = {
        // Every folder, indent 3, long root path and description.
        {"tree_report_all_indent3.txt", kReportAllFolders, 3, true, false},
        // The selected folder and all below it, no indent, no description.
        {"tree_report_selected_indent0.txt", kReportSelectedFolder, 0, true, true},
        // The root selected; only what is shown (2020 and Jan are collapsed).
        {"tree_report_visible_indent3.txt", kReportSelectedVisible, 3, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.golden);
        PhotoTree photos;
        // The first row selects 2019 although it reports all folders, to show that the selection
        // does not narrow that scope.
        photos.tree.Select(row.selectYear2019 ? photos.y2019 : photos.tree.Root());
        TreeReportHeader header = PhotoHeader();
        if (row.shortHeader) {
            header.rootPath = "E:\\";
            header.description = "  \r\n ";
            header.folderCount = 0;
            header.fileCount = 7;
        }
        CompareWithGolden(row.golden, BuildTreeReport(header, photos.tree, row.scope, row.indent, "1.0",
                                                      "17/12/2026"));
    }
}

// A collapsed folder that is itself selected still gets its line, without its child Mar. It starts
// at the base indent of four spaces although it lies one level down in the tree.
TEST_F(TreeReport, VisibleScopeOnCollapsedSelection)
{
    PhotoTree photos;
    photos.tree.Select(photos.y2020);
    const QString report = QString::fromUtf8(
        BuildTreeReport(PhotoHeader(), photos.tree, kReportSelectedVisible, 3, "1.0", "today"));
    EXPECT_TRUE(report.contains("<<< Directory Structure >>>\r\n" + QString(80, '-') + "\r\n\r\n    2020\r\n"
                                "\r\n\r\n"));
    EXPECT_FALSE(report.contains("Mar"));
}

// Each kind of line break becomes one space, and CR LF counts as one break, not two. A tab is no
// break and stays.
TEST_F(TreeReport, ANameWithALineBreakStaysOnItsOwnLine)
{
    struct Case {
        const char *name;
        const char *line;
    } cases[] = {
        {"line\nbreak", "line break"},
        {"two\r\nlines", "two lines"},
        {"old\rmac", "old mac"},
        {"tab\tkept", "tab\tkept"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTree tree{QString::fromLatin1(c.name)};
        MemoryTree::Item *folder = tree.Add(tree.Root(), QString::fromLatin1(c.name));
        tree.Add(folder, "child");
        const QString report =
            QString::fromUtf8(BuildTreeReport(PhotoHeader(), tree, kReportAllFolders, 3, "1.0", "today"));
        // Four spaces come before the top name, and each level adds the indent of 3: the root
        // starts after 4, the folder after 7 and the child after 10.
        const QString expected = "<<< Directory Structure >>>\r\n" + QString(80, '-') + "\r\n\r\n    "
                                 + QString::fromLatin1(c.line) + "\r\n       " + QString::fromLatin1(c.line)
                                 + "\r\n          child\r\n\r\n";
        EXPECT_TRUE(report.contains(expected)) << report.toStdString();
    }
}

TEST_F(TreeReport, CollectedPathsAndPlaceholders)
{
    PhotoTree photos;
    // A node whose children are not filled in yet holds one empty child.
    photos.tree.Add(photos.y2020, "");
    QStringList paths = {"before"};
    int count = 1;
    int pumps = 0;
    CollectNodePaths(photos.tree, MemoryTree::N(photos.misc), &paths, &count, kReportSelectedFolder,
                     [&] { ++pumps; });
    // The start node lends its name to the paths but gets no entry of its own. Both outputs are
    // added to, not reset: one old path stays in front, and the count goes from 1 to 3.
    EXPECT_EQ(paths, (QStringList{"before", "PHOTOS (E:)\\Misc\\2019", "PHOTOS (E:)\\Misc\\2019\\Scans"}));
    EXPECT_EQ(count, 3);

    paths.clear();
    count = 0;
    // From here on photos.misc and photos.misc2019 point to freed items and must not be used.
    photos.tree.Root()->children.erase(photos.tree.Root()->children.begin() + 2);   // drop Misc
    photos.y2020->children.erase(photos.y2020->children.begin());   // Mar: the placeholder is first now
    CollectNodePaths(photos.tree, photos.tree.FirstNode(), &paths, &count, kReportAllFolders, [&] { ++pumps; });
    // Day 1 is listed though Jan is collapsed, since this scope ignores the expanded state. 2020
    // is listed, but its empty child is not.
    EXPECT_EQ(paths, (QStringList{"PHOTOS (E:)\\2019", "PHOTOS (E:)\\2019\\Jan", "PHOTOS (E:)\\2019\\Jan\\Day 1",
                                  "PHOTOS (E:)\\2019\\Feb", "PHOTOS (E:)\\2020"}));
    EXPECT_GT(pumps, 0);
}

TEST_F(TreeReport, SaveReplacesTheFileOrWarns)
{
    PhotoTree photos;
    QTemporaryDir dir;
    const QString path = dir.filePath("tree.txt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Much longer than the report, so any old bytes left behind by the save would show in the
    // comparison. The file is closed before the save so that these bytes are really on disk.
    old.write(QByteArray(100000, 'x'));
    old.close();

    RecordingSink sink;
    ASSERT_TRUE(SaveTreeInfo(path, PhotoHeader(), photos.tree, kReportAllFolders, 3, "1.0", "d", &sink));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), BuildTreeReport(PhotoHeader(), photos.tree, kReportAllFolders, 3, "1.0", "d"));
    EXPECT_TRUE(sink.warnings.isEmpty());

    EXPECT_FALSE(SaveTreeInfo(dir.filePath("missing/tree.txt"), PhotoHeader(), photos.tree,
                              kReportAllFolders, 3, "1.0", "d", &sink));
    ASSERT_EQ(sink.warnings.size(), 1);
    // Only the shape of the message is checked: some text that ends with a full stop.
    EXPECT_TRUE(sink.warnings[0].endsWith('.'));
    EXPECT_GT(sink.warnings[0].size(), 1);
    EXPECT_TRUE(sink.errors.isEmpty());
}

TEST_F(TreeReport, ExpandAllNodesStopsWhenAsked)
{
    PhotoTree photos;
    ExpandAllNodes(photos.tree, photos.tree.FirstNode(), true);
    for (auto *item : {photos.tree.Root(), photos.y2019, photos.jan, photos.y2020, photos.misc, photos.misc2019})
        EXPECT_TRUE(item->expanded) << item->text.toStdString();
    EXPECT_FALSE(photos.y2019->children[1]->expanded);   // Feb has no children

    // The callback says no once and then yes. By then the root and 2019 are collapsed, while Misc,
    // a later sibling, keeps the state from the first walk.
    int asked = 0;
    ExpandAllNodes(photos.tree, photos.tree.FirstNode(), false, [&] { return ++asked > 1; });
    EXPECT_FALSE(photos.tree.Root()->expanded);
    EXPECT_FALSE(photos.y2019->expanded);
    EXPECT_TRUE(photos.misc->expanded);   // the walk stopped before it
}

TEST(FindFolderPath, ExactFirstThenTheStylesCaseRule)
{
    auto catalog = [](QStringList paths) {
        CatalogRecord r;
        for (const QString &p : paths)
            r.folders.push_back(FolderEntry{p, 0, {}, {}});
        return r;
    };
    const CatalogRecord windows = catalog({"C:\\", "C:\\photos\\", "C:\\Photos\\", "C:\\Music\\"});
    const CatalogRecord posix = catalog({"/home/anna/", "/home/anna/photos/", "/home/anna/Photos/"});
    const CatalogRecord closed;
    struct Row {
        const char *typed;
        const CatalogRecord *record;
        const char *found;
    } rows[] = {
        {"c:\\music", &windows, "C:\\Music\\"},
        {"C:\\Photos", &windows, "C:\\Photos\\"},
        {"C:\\photos\\", &windows, "C:\\photos\\"},
        {"c:\\PHOTOS", &windows, "C:\\photos\\"},
        {"c:\\video", &windows, ""},
        {"/home/anna/Photos", &posix, "/home/anna/Photos/"},
        {"/home/anna/photos/", &posix, "/home/anna/photos/"},
        {"/home/anna/PHOTOS", &posix, ""},
        {"/home/anna", &closed, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(FindFolderPath(QString::fromUtf8(row.typed), *row.record), QString::fromUtf8(row.found));
    }
}
