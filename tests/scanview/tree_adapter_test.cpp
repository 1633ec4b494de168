// The main window's folder tree (a QTreeView over CatalogTreeModel) seen as
// a FolderTree: the walks of Expand All / Collapse All and of the folder
// tree report run over it.
#include "scan/views/catalog_tree_model.h"
#include "scan/views/tree_view_folder_tree.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeView>

// Puts a small catalog of eight folders behind a real QTreeView and checks that the adapter's
// nodes, walks and expanding agree with the model and with the rows shown. The fixture fills the
// model first and then gives it to the view; the adapter holds the address of both. Tests turn
// paths into nodes through the model, so they do not depend on how nodes are numbered, except that
// 0 means no node.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tamso {
namespace {

class App : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Static because QApplication refers to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "tree_adapter_test";
        static char *argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }
    void TearDown() override { delete app; }
    QApplication *app = nullptr;
};
const auto *const kApp = ::testing::AddGlobalTestEnvironment(new App);

// The order of the paths becomes the folder numbering, so the root has to come first. The header
// counts are brought up to date once the folders are in.
CatalogRecord Catalog(const QStringList &paths)
{
    CatalogRecord record;
    record.header.volumeName = "Photos";
    record.header.fileSystem = "ext4";
    for (const QString &path : paths) {
        FolderEntry folder;
        folder.path = path;
        record.folders.push_back(folder);
    }
    UpdateHeaderCounts(record);
    return record;
}

// The rows the view shows, top to bottom (forces its layout).
int ShownRows(QTreeView &view)
{
    // indexBelow passes over the children of closed folders and gives an invalid index after the
    // last row, which ends the count.
    int rows = 0;
    for (QModelIndex index = view.model()->index(0, 0); index.isValid(); index = view.indexBelow(index))
        ++rows;
    return rows;
}

// The model is given the record's address, so the record is declared before it and destroyed after
// it; the same order keeps the model alive longer than the view.
class TreeAdapter : public ::testing::Test {
protected:
    void SetUp() override
    {
        record = Catalog({"/m/", "/m/a/", "/m/a/x/", "/m/a/x/deep/", "/m/a/y/", "/m/b/", "/m/c/", "/m/c/z/"});
        model.SetCatalog(&record);
        view.setModel(&model);
        view.resize(300, 400);
        view.show();
    }
    CatalogRecord record;
    CatalogTreeModel model;
    QTreeView view;
    TreeViewFolderTree tree{&view, &model};

    FolderTree::Node NodeOf(const QString &path) { return TreeViewFolderTree::NodeOfFolder(model.FindFolder(path)); }
};

TEST_F(TreeAdapter, WalksTheModelsShape)
{
    const FolderTree::Node root = tree.FirstNode();
    // The root is folder 0, yet its node must not be 0, since that value is the answer for a
    // missing parent, child or sibling.
    ASSERT_NE(root, 0u);
    EXPECT_EQ(tree.Parent(root), 0u);
    EXPECT_EQ(tree.NextSibling(root), 0u);
    EXPECT_EQ(tree.Text(root), model.FolderText(0));
    EXPECT_EQ(tree.FirstChild(root), NodeOf("/m/a/"));
    EXPECT_EQ(tree.NextSibling(NodeOf("/m/a/")), NodeOf("/m/b/"));
    EXPECT_EQ(tree.NextSibling(NodeOf("/m/b/")), NodeOf("/m/c/"));
    EXPECT_EQ(tree.NextSibling(NodeOf("/m/c/")), 0u);
    EXPECT_EQ(tree.Parent(NodeOf("/m/a/x/deep/")), NodeOf("/m/a/x/"));
    EXPECT_EQ(tree.FirstChild(NodeOf("/m/b/")), 0u);
    EXPECT_EQ(tree.Text(NodeOf("/m/a/x/")), "x");
    EXPECT_EQ(tree.FirstChild(0), 0u); // no node: nothing
    EXPECT_EQ(tree.Text(9999), "");

    EXPECT_EQ(tree.SelectedNode(), 0u);
    view.setCurrentIndex(model.IndexOfFolder(model.FindFolder("/m/c/")));
    EXPECT_EQ(tree.SelectedNode(), NodeOf("/m/c/"));

    // The folder tree report walks it: every folder below the root, by path.
    QStringList paths;
    int count = 0;
    CollectNodePaths(tree, root, &paths, &count, kReportAllFolders);
    // Eight folders less the root, which is where the walk starts.
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(paths.contains(model.FolderText(0) + "\\a\\x\\deep")) << paths.join(" ; ").toStdString();
}

TEST_F(TreeAdapter, ExpandAllAndCollapseAllWithUpdatesOff)
{
    EXPECT_EQ(ShownRows(view), 1);
    EXPECT_TRUE(tree.ExpandAll(tree.FirstNode(), true));
    // The walk holds back repainting while it runs and must let it go again at the end.
    EXPECT_TRUE(view.updatesEnabled());
    for (int folder = 0; folder < model.FolderCount(); ++folder) {
        // Folders without children are expected to stay unexpanded, as there is nothing to open.
        const bool hasChildren = !model.ChildFolders(folder).empty();
        EXPECT_EQ(view.isExpanded(model.IndexOfFolder(folder)), hasChildren) << folder;
    }
    EXPECT_EQ(ShownRows(view), 8);

    // Below one folder only.
    EXPECT_TRUE(tree.ExpandAll(NodeOf("/m/a/"), false));
    EXPECT_FALSE(tree.IsExpanded(NodeOf("/m/a/x/")));
    EXPECT_TRUE(tree.IsExpanded(NodeOf("/m/c/")));
    EXPECT_EQ(ShownRows(view), 5); // root, a, b, c, z

    EXPECT_TRUE(tree.ExpandAll(tree.FirstNode(), false));
    EXPECT_EQ(ShownRows(view), 1);
    tree.SetExpanded(tree.FirstNode(), true); // the window opens the root again
    EXPECT_EQ(ShownRows(view), 4);
}

TEST_F(TreeAdapter, AStopLeavesWhatWasDone)
{
    int asked = 0;
    // The question is answered no twice and yes the third time, so the walk ends early and returns
    // false.
    EXPECT_FALSE(tree.ExpandAll(tree.FirstNode(), true, [&] { return ++asked > 2; }));
    EXPECT_TRUE(view.updatesEnabled());
    EXPECT_TRUE(tree.IsExpanded(tree.FirstNode()));
    EXPECT_FALSE(tree.IsExpanded(NodeOf("/m/c/"))); // never reached
    const int askedWhenStopped = asked;
    EXPECT_FALSE(tree.ExpandAll(tree.FirstNode(), true, [&] { return ++asked > 0; }));
    EXPECT_EQ(asked, askedWhenStopped + 1); // asked once, then the walk ends
}

} // namespace
} // namespace tamso
