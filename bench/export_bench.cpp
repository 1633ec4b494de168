// Reads a catalog of a million files (made here, with varied names, sizes,
// dates, picture and song fields and comments), then exports it as CSV,
// HTML and text, and prints each time beside the read time, with the peak
// memory after the read and after the exports.
//
//   export_bench [files] [work folder]
#include "browser/export/catalog_export.h"

#include "catalog/catalog_file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bench_util.h"

#include <cstdio>
#include <cstdlib>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + "/export-bench-XXXXXX" : QString());
    const QString path = temp.filePath("bench.tmc");
    {
        CatalogRecord made = MakeCatalog(files);
        CatalogFileStatus status;
        if (!WriteCatalogFile(path, made, QString(), false, &status)) {
            std::fprintf(stderr, "cannot write the catalog: %s\n", qPrintable(status.message));
            return 1;
        }
    }
    auto start = std::chrono::steady_clock::now();
    CatalogRecord catalog;
    QString thumbnails;
    if (!ReadCatalogFile(path, catalog, thumbnails, true)) {
        std::fprintf(stderr, "cannot read the catalog\n");
        return 1;
    }
    const double readSeconds = Seconds(start);
    const long readMb = PeakRssMb();
    std::printf("catalog: %d files, %lld bytes; read %.3f s, peak %ld MiB\n", files,
                static_cast<long long>(QFileInfo(path).size()), readSeconds, readMb);

    const ExportContext context{QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("1.0"),
                                QDateTime::currentDateTime()};
    const struct {
        ExportFormat format;
        const char *name;
    } runs[] = {{ExportFormat::Csv, "csv"}, {ExportFormat::Html, "htm"}, {ExportFormat::Text, "txt"}};
    for (const auto &run : runs) {
        const QString target = temp.filePath(QStringLiteral("export.") + QLatin1String(run.name));
        start = std::chrono::steady_clock::now();
        QString error;
        if (!WriteExportFile(catalog, run.format, ExportDetailFlags{}, context, target, &error)) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
            return 1;
        }
        const double seconds = Seconds(start);
        std::printf("%-4s %.3f s = %.2f x the read, %lld bytes, peak %ld MiB\n", run.name, seconds,
                    seconds / readSeconds, static_cast<long long>(QFileInfo(target).size()), PeakRssMb());
    }
    return 0;
}
