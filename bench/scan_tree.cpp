// Scans a folder into the open catalog the way File > New does, with every
// reader off (or, with --readers, every reader on) and no window, and prints what it found, the time it took and
// the peak memory.  With --save it also writes the catalog and times
// reading it back.  compare_scan.sh times this against find.
#include "catalog/busy_state.h"
#include "catalog/catalog_file.h"
#include "catalog/catalog_store.h"
#include "catalog/open_catalog.h"
#include "platform/drive_table.h"
#include "platform/mount_watcher.h"
#include "scan/walk/catalog_scan.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString savePath;
    bool readers = false;
    if (args.value(0) == QLatin1String("--readers")) {
        readers = true;
        args.removeFirst();
    }
    if (args.value(0) == QLatin1String("--save") && args.size() >= 3) {
        savePath = args[1];
        args = args.mid(2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: scan_tree [--readers] [--save catalog.tmc] folder\n");
        return 2;
    }
    // A folder given relative to the working folder, as a shell user types it.
    args[0] = QFileInfo(args[0]).absoluteFilePath();

    tamso::OpenCatalogState catalog;
    tamso::BusyState busy;
    tamso::ScanEnvironment env;
    env.catalog = &catalog;
    env.busy = &busy;
    env.options = tamso::ScanOptions::ReadersOff();
    if (readers) {
        tamso::ScanOptions &o = env.options;
        o.indexZip = o.index7Zip = o.indexRar = o.indexAce = o.indexCab = true;
        o.indexMp3 = o.indexPicture = o.indexVideo = o.indexMusic = true;
    }
    env.sources.drives = tamso::ReadDriveTable();
    // The volume of the scanned folder only: its label is not needed here,
    // so no device is probed.
    if (const tamso::DriveEntry *drive = tamso::DriveOfPath(env.sources.drives, args[0])) {
        tamso::MountedVolume volume;
        volume.drive = *drive;
        env.sources.volumes.append(volume);
    }

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer timer;
    timer.start();
    tamso::DataCollection collection(env);
    QString source = args[0];
    if (!collection.GetSource(source)) {
        std::fprintf(stderr, "scan_tree: %s cannot be scanned\n", qPrintable(source));
        return 1;
    }
    const qint64 scanMs = timer.elapsed();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("scan: %zu folders, %.0f files in %lld ms; peak memory %ld MB (%ld kB)\n",
                catalog.record.folders.size(), catalog.fileCount, static_cast<long long>(scanMs), usage.ru_maxrss / 1024,
                usage.ru_maxrss);
    // What the scan held beyond the catalog body it made, per file.
    const tamso::CatalogStore *store = catalog.record.folders.Compact();
    const double body = store ? static_cast<double>(store->ArrayBytes().size()) : 0;
    const double grown = static_cast<double>(usage.ru_maxrss - before.ru_maxrss) * 1024;
    std::printf("body: %.1f MB; beyond the body %.0f bytes per file\n", body / 1e6,
                catalog.fileCount > 0 ? (grown - body) / catalog.fileCount : 0.0);

    if (!savePath.isEmpty()) {
        timer.restart();
        tamso::CatalogFileStatus status;
        if (!tamso::WriteCatalogFile(savePath, catalog.record, catalog.thumbnailDataPath, false, &status)) {
            std::fprintf(stderr, "scan_tree: %s\n", qPrintable(status.message));
            return 1;
        }
        const qint64 saveMs = timer.restart();
        tamso::CatalogRecord read;
        QString thumbnails;
        if (!tamso::ReadCatalogFile(savePath, read, thumbnails, true, &status)) {
            std::fprintf(stderr, "scan_tree: %s\n", qPrintable(status.message));
            return 1;
        }
        std::printf("save: %lld ms; open: %lld ms\n", static_cast<long long>(saveMs),
                    static_cast<long long>(timer.elapsed()));
    }
    tamso::CloseCatalog(catalog, nullptr, QString());
    return 0;
}
