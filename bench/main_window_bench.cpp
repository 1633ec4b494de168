// Opening a large catalog in the main window, side by side with reading it
// alone: a synthetic catalog of 1,000,000 files (one folder of 100,000) is
// written once; then one process only reads it (ReadCatalogFile) and another
// opens it through the main window until the root is listed, then lists the
// 100,000-file folder, sorts it by every column and, with the whole folder
// selected, reads the click status and changes the view mode.  Each runs
// three times; the best time and the peak memory of each are printed with
// their ratio.
//
//   main_window_bench [files] [work folder]
//   main_window_bench make <catalog> [files]   writes the same catalog and keeps it,
//                                              for trying the windows by hand
#include "browser/main/frmmain.h"
#include "catalog/busy_state.h"
#include "catalog/catalog_file.h"
#include "catalog/startup.h"
#include "platform/desktop.h"
#include "tests/catalog/catalog_fakes.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include "bench_util.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace tamso;
using tamso::bench::PeakRssMb;
using tamso::bench::Seconds;

namespace {

// An upper limit: with fewer files in total, all of them go into this one folder.
constexpr int kBigFolderFiles = 100000;

// The root holds 100 folders of 100 subfolders; folder 1 holds 100,000
// files, the rest are spread over the others.
CatalogRecord MakeCatalog(int files)
{
    // The root, plus 100 top folders that each take 101 places: themselves and their 100
    // subfolders. 1 + 100 * 101 = 10101.
    const int folders = 10101;
    CatalogRecord r;
    r.header.driveType = 3;
    r.header.volumeLabel = QStringLiteral("ARCHIVE");
    r.header.fileSystem = QStringLiteral("ext4");
    r.folders.resize(folders);
    r.folders[0].path = QStringLiteral("/media/archive/");
    for (int i = 1; i < folders; ++i) {
        // Splits the index into a top folder and a place within it; place 0 is the top folder
        // itself. Index 1 is top0, 102 is top1, 103 is top1/sub1 and 10100, the last, is
        // top99/sub100.
        const int top = (i - 1) / 101, sub = (i - 1) % 101;
        r.folders[i].path = sub == 0 ? QStringLiteral("/media/archive/top%1/").arg(top)
                                     : QStringLiteral("/media/archive/top%1/sub%2/").arg(top).arg(sub);
        r.folders[i].date = 40000 + i;
    }
    // The fields depend on n alone, so the catalog is the same from run to run.
    auto addFile = [&](int folder, int n) {
        FileEntry f;
        f.name = QStringLiteral("file%1.%2").arg(n).arg(n % 3 == 0 ? "jpg" : n % 3 == 1 ? "mp3" : "txt");
        // Widened first because the product outgrows 32 bits: 999,999 * 7919 is 7,918,992,081,
        // which leaves 8,992,081. The multiplication scatters the sizes, so neighbouring files are
        // not already in order of size.
        f.size = QString::number(uint64_t(n) * 7919 % 10000000);
        f.date = 40000 + n % 5000 + (n % 97) / 97.0;
        f.comment = n % 10 == 0 ? QStringLiteral("note %1").arg(n) : QString();
        r.folders[folder].files.push_back(std::move(f));
    };
    const int big = std::min(kBigFolderFiles, files);
    for (int n = 0; n < big; ++n)
        addFile(1, n);
    // The remainder runs from 0 to 10098, so the index runs from 2 to 10100 and passes over the
    // root and the big folder. File 100,000 leaves 9109 and goes to folder 9111.
    for (int n = big; n < files; ++n)
        addFile(2 + (n % (folders - 2)), n);
    // Has to follow the last addFile, so that the counts in the header cover all the files.
    UpdateHeaderCounts(r);
    return r;
}

// Runs in a child process. Its standard output is the result, two fields split at the space by
// RunChild; on failure it prints nothing, which main notices as too few fields.
int ReadOnly(const QString &path)
{
    const auto start = std::chrono::steady_clock::now();
    CatalogRecord record;
    QString thumbs;
    if (!ReadCatalogFile(path, record, thumbs, false))
        return 1;
    std::printf("%.4f %ld\n", Seconds(start), PeakRssMb());
    return 0;
}

// Runs in a child process and prints one line for main: open time, peak after opening, listing
// time and row count, then name=seconds pairs. The order of the first four is fixed, because main
// picks them by index.
int Window(const QString &path)
{
    // Declared before the window, like the fakes whose addresses the services hold, so that all of
    // them are destroyed after it.
    QTemporaryDir settings;
    testing::FakePrompts prompts;
    testing::FakeFileDialogs dialogs;
    RecordingDesktop desktop;
    MainServices services;
    services.paths = InitPaths(settings.path() + QLatin1Char('/'), settings.path() + QLatin1Char('/'), false,
                               QStringLiteral("1.0"));
    services.prompts = &prompts;
    services.dialogs = &dialogs;
    services.desktop = &desktop;
    services.volumes = [] { return VolumeList(); };
    services.drives = [] { return DriveTable(); };
    frmMain window(services);
    window.Load();
    window.resize(1000, 700);
    window.show();
    // Lets the empty window finish showing before the clock starts, so that this work is not
    // charged to opening the catalog.
    QApplication::processEvents();

    auto start = std::chrono::steady_clock::now();
    if (!window.OpenCatalogFile(path))
        return 1;
    QApplication::processEvents(); // the root's rows painted
    const double open = Seconds(start);
    // Taken before the listing and sorting, so that the peak compares with that of ReadOnly, which
    // does nothing but read.
    const long openPeak = PeakRssMb();

    start = std::chrono::steady_clock::now();
    // Folder 1 is the one MakeCatalog fills with up to kBigFolderFiles files.
    window.TreeView1->setCurrentIndex(window.treeModel->IndexOfFolder(1));
    QApplication::processEvents();
    const double list = Seconds(start);
    std::printf("%.4f %ld %.4f %d", open, openPeak, list, window.listModel->rowCount());
    for (int column = 0; column < window.listModel->columnCount(); ++column) {
        // Each sort starts from the order the one before it left, so the figures depend on the
        // order of the columns.
        start = std::chrono::steady_clock::now();
        window.SortListview(column, true);
        QApplication::processEvents();
        std::printf(" sort_by_%s=%.4f", qPrintable(window.listModel->Columns()[column].key), Seconds(start));
    }
    // The whole folder selected: what reads the selection stays quick.
    window.SelectAllInActiveList();
    QApplication::processEvents();
    // The names carry underscores because RunChild splits the line at spaces; main turns them back
    // into spaces for the report. The steps run in this order on the same selection, so the last
    // one switches from the list view back to details.
    const std::pair<const char *, std::function<void()>> selected[] = {
        {"click_status_with_all_selected", [&] { window.ListClickStatus(); }},
        {"list_view_with_all_selected", [&] { window.SetListViewMode(ListViewMode::List); }},
        {"details_with_all_selected", [&] { window.SetListViewMode(ListViewMode::Details); }},
    };
    for (const auto &[name, step] : selected) {
        start = std::chrono::steady_clock::now();
        step();
        QApplication::processEvents();
        std::printf(" %s=%.4f", name, Seconds(start));
    }
    std::printf("\n");
    return 0;
}

// Starts this same program again in child mode. A process of its own gives each run a fresh heap
// and a peak that is not raised by the parent or by an earlier run.
QStringList RunChild(const QString &mode, const QString &path)
{
    QProcess child;
    QStringList environment = QProcess::systemEnvironment();
    environment << QStringLiteral("QT_QPA_PLATFORM=offscreen");
    child.setEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, path});
    // -1 waits without a time limit; the default of 30 seconds could cut off a large catalog.
    child.waitForFinished(-1);
    // Trimming removes the line's end, which would otherwise stick to the last field. Splitting
    // empty output still gives one empty string, so a child that printed nothing shows up as a
    // list of size 1.
    return QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == "--child") {
        // Must be set before QApplication is made, which is when the platform plugin is chosen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        const QString path = QString::fromLocal8Bit(argv[3]);
        // Any mode other than "read" opens the window.
        return std::string(argv[2]) == "read" ? ReadOnly(path) : Window(path);
    }
    // The parent shows nothing itself, so it needs no display; the children create the full
    // QApplication.
    QCoreApplication app(argc, argv);
    if (argc >= 3 && std::string(argv[1]) == "make") {
        const CatalogRecord made = MakeCatalog(argc > 3 ? std::atoi(argv[3]) : 1000000);
        if (!WriteCatalogFile(QString::fromLocal8Bit(argv[2]), made, QString(), false)) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/mainwinXXXXXX")
                                : QDir::tempPath() + QStringLiteral("/mainwinXXXXXX"));
    const QString path = temp.path() + QStringLiteral("/big.tmc");
    {
        // The scope ends before the first child starts, so the parent does not keep a million
        // entries in memory beside the processes being measured.
        const CatalogRecord made = MakeCatalog(files);
        if (!WriteCatalogFile(path, made, QString(), false)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    double bestRead = 1e9, bestOpen = 1e9;
    long readPeak = 0, openPeak = 0;
    QStringList windowRun;
    for (int run = 0; run < 3; ++run) {
        const QStringList read = RunChild(QStringLiteral("read"), path);
        const QStringList window = RunChild(QStringLiteral("window"), path);
        // The least a finished child prints: two fields from ReadOnly, four from Window before its
        // name=seconds pairs.
        if (read.size() < 2 || window.size() < 4) {
            std::fprintf(stderr, "a child failed\n");
            return 1;
        }
        bestRead = std::min(bestRead, read[0].toDouble());
        readPeak = std::max(readPeak, read[1].toLong());
        // The whole line of the run with the quickest opening is kept. The listing, sorting and
        // selection times printed below therefore come from that one run and are not each the best
        // of three.
        if (window[0].toDouble() < bestOpen) {
            bestOpen = window[0].toDouble();
            windowRun = window;
        }
        // Times take the lowest of the runs but peaks the highest, so the memory ratio compares
        // the worst case of both sides.
        openPeak = std::max(openPeak, window[1].toLong());
    }
    std::printf("catalog: %d files, one folder of %d\n", files, std::min(files, kBigFolderFiles));
    std::printf("ReadCatalogFile alone        %8.3f s   peak %5ld MB\n", bestRead, readPeak);
    std::printf("open in the main window      %8.3f s   peak %5ld MB   (time x%.2f, memory x%.2f)\n", bestOpen,
                openPeak, bestOpen / bestRead, double(openPeak) / double(readPeak));
    std::printf("list the %s-row folder    %8.3f s\n", qPrintable(windowRun[3]), windowRun[2].toDouble());
    // The pairs begin after the four fixed fields. A field such as sort_by_name=0.0123 is cut at
    // the equals sign and printed as "sort by name" and 0.012 s.
    for (qsizetype i = 4; i < windowRun.size(); ++i)
        std::printf("%-30s %8.3f s\n",
                    qPrintable(windowRun[i].section(QLatin1Char('='), 0, 0).replace(QLatin1Char('_'), QLatin1Char(' '))),
                    windowRun[i].section(QLatin1Char('='), 1).toDouble());
    return 0;
}
