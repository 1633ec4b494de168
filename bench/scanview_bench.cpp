// Opens a synthetic catalog of 200,000 files in 10,000 folders (one folder
// holding 50,000 of them), builds the folder tree, lists the largest folder,
// reads every cell of its first screen and sorts it by size and by name.
// Prints each time and the peak memory.
//
//   scanview_bench [files] [folders] [work folder]
#include "catalog/catalog_file.h"
#include "scan/views/catalog_tree_model.h"
#include "scan/views/file_list_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include "bench_util.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace tamso;
using tamso::bench::PeakRssMb;
using tamso::bench::Seconds;

namespace {

// Folder 1 takes 50,000 files (or a quarter of them all); the rest are
// spread over the other folders: a hundred top folders of a hundred each.
CatalogRecord MakeCatalog(int files, int folders)
{
    CatalogRecord r;
    r.header.driveType = 3;
    r.header.volumeName = QStringLiteral("Archive");
    r.header.fileSystem = QStringLiteral("ext4");
    r.folders.resize(folders);
    r.folders[0].path = QStringLiteral("/media/archive/");
    for (int i = 1; i < folders; ++i) {
        int top = (i - 1) / 100, mid = (i - 1) % 100;
        r.folders[i].path = mid == 0 ? QStringLiteral("/media/archive/top%1/").arg(top)
                                     : QStringLiteral("/media/archive/top%1/sub%2/").arg(top).arg(mid);
        r.folders[i].date = 40000 + i;
    }
    const int big = std::min(50000, files / 4);
    auto addFile = [&](int folder, int n) {
        FileEntry f;
        f.name = QStringLiteral("file%1.%2").arg(n).arg(n % 3 == 0 ? "jpg" : n % 3 == 1 ? "mp3" : "txt");
        f.size = QString::number(uint64_t(n) * 7919 % 10000000);
        f.date = 40000 + n % 5000;
        r.folders[folder].files.push_back(std::move(f));
    };
    for (int n = 0; n < big; ++n)
        addFile(1, n);
    for (int n = big; n < files; ++n)
        addFile(2 + (n % (folders - 2)), n);
    UpdateHeaderCounts(r);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 10000;
    QTemporaryDir temp(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/scanviewXXXXXX")
                                : QDir::tempPath() + QStringLiteral("/scanviewXXXXXX"));
    const QString path = temp.path() + QStringLiteral("/big.tmc");
    {
        CatalogRecord made = MakeCatalog(files, folders);
        if (!WriteCatalogFile(path, made, QString(), false)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    auto start = std::chrono::steady_clock::now();
    CatalogRecord record;
    QString thumbs;
    if (!ReadCatalogFile(path, record, thumbs, true)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const double read = Seconds(start);

    start = std::chrono::steady_clock::now();
    CatalogTreeModel tree;
    tree.SetCatalog(&record);
    const double treeTime = Seconds(start);

    int largest = 0;
    for (int i = 0; i < tree.FolderCount(); ++i)
        if (record.folders[i].files.size() > record.folders[largest].files.size())
            largest = i;

    start = std::chrono::steady_clock::now();
    FileListModel list;
    list.SetFolder(tree, largest);
    // What a view asks for its first screen: 60 rows of every column.
    size_t chars = 0;
    for (int row = 0; row < std::min(60, list.rowCount()); ++row)
        for (int col = 0; col < list.columnCount(); ++col)
            chars += list.CellText(row, col).size();
    const double listTime = Seconds(start);

    start = std::chrono::steady_clock::now();
    list.sort(list.ColumnOfKey(QStringLiteral("size")), Qt::DescendingOrder);
    const double sizeSort = Seconds(start);
    start = std::chrono::steady_clock::now();
    list.sort(0, Qt::AscendingOrder);
    const double nameSort = Seconds(start);

    std::printf("catalog: %d files in %d folders; largest folder %d rows (%zu chars on screen)\n", files, folders,
                list.rowCount(), chars);
    std::printf("read catalog    %8.3f s\n", read);
    std::printf("build tree      %8.3f s\n", treeTime);
    std::printf("list largest    %8.3f s\n", listTime);
    std::printf("sort by size    %8.3f s\n", sizeSort);
    std::printf("sort by name    %8.3f s\n", nameSort);
    std::printf("peak memory     %8ld MB\n", PeakRssMb());
    return 0;
}
