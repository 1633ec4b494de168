// Expand All and Collapse All of the folder tree over catalogs of 10,000
// and 100,000 folders: a hundred top folders, each with subfolders that hold
// a hundred folders each.  Runs offscreen with the tree shown.
//
//   QT_QPA_PLATFORM=offscreen tree_expand_bench
#include "scan/views/catalog_tree_model.h"
#include "scan/views/tree_view_folder_tree.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>

using namespace tamso;

namespace {

// Adds every folder right after its parent and before its siblings, with the nesting told by the
// paths alone. The full() test sits in each loop, so the record stops at exactly the number asked
// for, the root included.
CatalogRecord MakeTree(int folders)
{
    CatalogRecord record;
    record.header.volumeName = QStringLiteral("Archive");
    record.header.fileSystem = QStringLiteral("ext4");
    record.folders.reserve(static_cast<std::size_t>(folders));
    auto add = [&](const QString &path) {
        FolderEntry folder;
        folder.path = path;
        record.folders.push_back(std::move(folder));
    };
    add(QStringLiteral("/media/archive/"));
    const int perMid = 100;
    // A mid folder with its leaves makes 101 folders, and each top needs about folders / 100,
    // rounded up here. For 10,000 that is (100 + 100) / 101 = 1 mid, for 100,000 it is (1000 +
    // 100) / 101 = 10. Both give slightly more than needed, and full() cuts off the rest.
    const int mids = std::max(1, (folders / 100 + perMid) / (perMid + 1));
    const auto full = [&] { return static_cast<int>(record.folders.size()) >= folders; };
    for (int top = 0; top < 100 && !full(); ++top) {
        const QString topPath = QStringLiteral("/media/archive/top%1/").arg(top);
        add(topPath);
        for (int mid = 0; mid < mids && !full(); ++mid) {
            const QString midPath = topPath + QStringLiteral("mid%1/").arg(mid);
            add(midPath);
            for (int leaf = 0; leaf < perMid && !full(); ++leaf)
                add(midPath + QStringLiteral("leaf%1/").arg(leaf));
        }
    }
    UpdateHeaderCounts(record);
    return record;
}

// Times the expansion together with its repaint. The collapse that closes the tree again runs with
// the clock paused, so each round starts from a closed tree.
void ExpandAllFolders(benchmark::State &state)
{
    const CatalogRecord record = MakeTree(static_cast<int>(state.range(0)));
    CatalogTreeModel model;
    model.SetCatalog(&record);
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.resize(400, 600);
    view.show();
    // Gets the first layout and paint done before the clock starts.
    QApplication::processEvents();
    TreeViewFolderTree tree(&view, &model);
    for (auto _ : state) {
        tree.ExpandAll(tree.FirstNode(), true);
        QApplication::processEvents(); // the repaint that follows
        state.PauseTiming();
        tree.ExpandAll(tree.FirstNode(), false);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["folders"] = static_cast<double>(record.folders.size());
    // What the view shows once everything is open: every folder.
    tree.ExpandAll(tree.FirstNode(), true);
    int shown = 0;
    // indexBelow steps through the rows the view shows, not those of the model, so folders under a
    // branch left closed would be missing from the count.
    for (QModelIndex index = model.index(0, 0); index.isValid(); index = view.indexBelow(index))
        ++shown;
    state.counters["rows_shown"] = shown;
}

// The mirror of ExpandAllFolders: opening the tree is the paused preparation, and closing it with
// the repaint is what gets timed.
void CollapseAllFolders(benchmark::State &state)
{
    const CatalogRecord record = MakeTree(static_cast<int>(state.range(0)));
    CatalogTreeModel model;
    model.SetCatalog(&record);
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.resize(400, 600);
    view.show();
    QApplication::processEvents();
    TreeViewFolderTree tree(&view, &model);
    for (auto _ : state) {
        state.PauseTiming();
        tree.ExpandAll(tree.FirstNode(), true);
        QApplication::processEvents();
        state.ResumeTiming();
        tree.ExpandAll(tree.FirstNode(), false);
        QApplication::processEvents();
    }
    state.counters["folders"] = static_cast<double>(record.folders.size());
}

} // namespace

// The fixed count of three replaces the library's own choice of how many rounds to run.
BENCHMARK(ExpandAllFolders)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CollapseAllFolders)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    // A platform already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The benchmarks create widgets, which need a living QApplication, so it is made before they
    // run.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
