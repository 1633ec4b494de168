// Exports a catalog of a million files (varied names, sizes, dates,
// picture and song fields and comments) as CSV, HTML, text and RTF, beside
// the time reading it takes.  The catalog is written by a process of its
// own, so that the process timed here only reads and exports: its peak
// memory is the read catalog's and the exports'.  Rounds of read, CSV,
// HTML, text and RTF follow each other; medians are printed, each export
// beside the read and beside the disc's own floor: as many bytes written
// and synced through the same whole-file writer, with nothing to render.
//
//   export_bench [files] [work folder] [rounds]
//   export_bench make <catalog> <files>     only writes the catalog
#include "browser/export/catalog_export.h"

#include "catalog/catalog_file.h"
#include "platform/whole_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "bench_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace tamso;
using tamso::bench::PeakRssMb;
using tamso::bench::Seconds;

namespace {

CatalogRecord MakeCatalog(int files)
{
    static const char *const kWords[] = {"holiday", "invoice", "Müller", "report", "song", "draft", "scan", "café"};
    static const char *const kExt[] = {".jpg", ".mp3", ".pdf", ".txt", ".docx", ".avi", ".zip", ".png"};
    CatalogRecord r;
    r.header.driveType = drive_types::kLocal;
    r.header.fileSystem = "ext4";
    r.header.volumeLabel = r.header.volumeName = "BACKUP";
    const int perFolder = 50;
    const int folders = std::max(1, files / perFolder);
    r.folders.resize(std::size_t(folders));
    r.folders[0].path = "/media/anna/BACKUP/";
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int f = 0; f < folders; ++f) {
        FolderEntry &folder = r.folders[std::size_t(f)];
        if (f > 0)
            folder.path = QStringLiteral("/media/anna/BACKUP/%1 %2/").arg(QString::fromUtf8(kWords[f % 8])).arg(f);
        folder.files.resize(perFolder);
        for (int i = 0; i < perFolder; ++i) {
            FileEntry &e = folder.files[std::size_t(i)];
            const unsigned v = next();
            e.name = QStringLiteral("%1 %2%3").arg(QString::fromUtf8(kWords[v % 8])).arg(v % 100000).arg(
                QString::fromLatin1(kExt[(v >> 8) % 8]));
            e.size = QLocale(QLocale::English).toString(qulonglong(v % 900000000));
            e.date = 40000 + (v % 3000000) / 1000.0;
            if (v % 7 == 0)
                e.comment = QStringLiteral("kept for the tax office; see the folder notes");
            if ((v >> 8) % 8 == 0) {
                e.dimensions = QStringLiteral("4000 x 3000");
                e.pictureDate = QStringLiteral("2019:07:14 10:22:31");
            } else if ((v >> 8) % 8 == 1) {
                e.duration = "00:03:41";
                e.title = "Song title";
                e.artist = "Artist name";
                e.album = "Album name";
            }
        }
    }
    UpdateHeaderCounts(r);
    return r;
}

// Writes size bytes as the new content of path as an export does (a
// megabyte at a time, synced before it replaces the file): the time no
// export of that size can beat.
bool WriteBytesOnly(const QString &path, long long size)
{
    static const QByteArray block(1 << 20, 'x');
    WholeFileWriter file(path);
    if (!file.Open())
        return false;
    for (long long left = size; left > 0; left -= block.size())
        file.Write(QByteArrayView(block.constData(), std::min<long long>(left, block.size())));
    return file.Commit();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "make") == 0) {
        CatalogRecord made = MakeCatalog(std::atoi(argv[3]));
        CatalogFileStatus status;
        if (!WriteCatalogFile(QString::fromLocal8Bit(argv[2]), made, QString(), false, &status)) {
            std::fprintf(stderr, "cannot write the catalog: %s\n", qPrintable(status.message));
            return 1;
        }
        return 0;
    }
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + "/export-bench-XXXXXX" : QString());
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const QString path = temp.filePath("bench.tmc");
    if (QProcess::execute(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("make"), path, QString::number(files)}) != 0)
        return 1;

    const ExportContext context{QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("1.0"),
                                QDateTime::currentDateTime()};
    const struct {
        ExportFormat format;
        const char *name;
    } runs[] = {{ExportFormat::Csv, "csv"}, {ExportFormat::Html, "htm"}, {ExportFormat::Text, "txt"}, {ExportFormat::Rtf, "rtf"}};
    std::vector<double> reads;
    std::vector<std::vector<double>> exports(std::size(runs));
    std::vector<std::vector<double>> floors(std::size(runs));
    std::vector<long long> sizes(std::size(runs));
    long readMb = 0;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        CatalogRecord catalog;
        QString thumbnails;
        if (!ReadCatalogFile(path, catalog, thumbnails, true)) {
            std::fprintf(stderr, "cannot read the catalog\n");
            return 1;
        }
        reads.push_back(Seconds(start));
        if (round == 0)
            readMb = PeakRssMb();
        for (std::size_t r = 0; r < std::size(runs); ++r) {
            const QString target = temp.filePath(QStringLiteral("export.") + QLatin1String(runs[r].name));
            start = std::chrono::steady_clock::now();
            QString error;
            if (!WriteExportFile(catalog, runs[r].format, ExportDetailFlags{}, context, target, &error)) {
                std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
                return 1;
            }
            exports[r].push_back(Seconds(start));
            sizes[r] = QFileInfo(target).size();
            QFile::remove(target);
            start = std::chrono::steady_clock::now();
            if (!WriteBytesOnly(target, sizes[r])) {
                std::fprintf(stderr, "cannot write the floor's bytes\n");
                return 1;
            }
            floors[r].push_back(Seconds(start));
            QFile::remove(target);
        }
    }
    const double read = Median(reads);
    std::printf("catalog: %d files, %lld bytes; read median %.3f s (%d rounds), peak after the first read %ld MiB\n",
                files, static_cast<long long>(QFileInfo(path).size()), read, rounds, readMb);
    for (std::size_t r = 0; r < std::size(runs); ++r) {
        const double seconds = Median(exports[r]);
        const double floor = Median(floors[r]);
        std::printf("%-4s median %.3f s = %.2f x the read, %lld bytes (%.0f MB/s); the same bytes alone %.3f s = "
                    "%.2f x the read\n",
                    runs[r].name, seconds, seconds / read, sizes[r], sizes[r] / seconds / 1e6, floor, floor / read);
    }
    std::printf("peak memory of reading and exporting: %ld MiB\n", PeakRssMb());
    return 0;
}
