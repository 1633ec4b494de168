// Writes and reads a synthetic catalog of 1,000,000 files in 20,000 folders
// and prints read time, write time, peak memory, file size, and the read
// time as a ratio to inflating the same body with zlib alone.
//
//   catalog_file_bench [files] [folders] [work folder]
#include "catalog/catalog_file.h"

#include "common/byte_cursor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zlib.h>

#include "bench_util.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace tamso;
using tamso::bench::PeakRssMb;
using tamso::bench::Seconds;

namespace {

CatalogRecord MakeCatalog(int files, int folders)
{
    CatalogRecord r;
    r.header.driveType = drive_types::kLocal;
    r.header.fileSystem = "ext4";
    r.header.volumeLabel = r.header.volumeName = "ARCHIVE";
    r.folders.resize(static_cast<std::size_t>(folders));
    r.folders[0].path = "/media/anna/ARCHIVE/";
    const int perFolder = files / folders;
    for (int f = 0; f < folders; ++f) {
        FolderEntry &folder = r.folders[static_cast<std::size_t>(f)];
        if (f > 0) // two levels: every 100th folder is a parent of the next 99
            folder.path = f % 100 == 1 ? QStringLiteral("/media/anna/ARCHIVE/set_%1/").arg(f)
                                       : r.folders[static_cast<std::size_t>(f - (f - 1) % 100)].path
                    + QStringLiteral("album %1/").arg(f);
        folder.date = 44000 + f * 0.01;
        folder.files.resize(static_cast<std::size_t>(perFolder));
        for (int i = 0; i < perFolder; ++i) {
            FileEntry &e = folder.files[static_cast<std::size_t>(i)];
            const int n = f * perFolder + i;
            e.name = QStringLiteral("IMG_%1 holiday picture.jpg").arg(n, 7, 10, QLatin1Char('0'));
            e.size = QString::number(100000 + n * 37);
            e.date = 43000 + n * 0.0001;
            if (n % 10 == 0)
                e.comment = QStringLiteral("a comment on this file");
            if (n % 3 == 0) {
                e.dimensions = QStringLiteral("4000 x 3000");
                e.pictureDate = QStringLiteral("2019:07:14 10:22:31");
            }
            if (n % 10 == 5) {
                e.duration = "00:03:41";
                e.title = "Song title";
                e.artist = "Artist name";
                e.album = "Album name";
            }
            if (n % 100 == 7)
                for (int a = 0; a < 5; ++a)
                    e.archiveEntries.push_back({QStringLiteral("docs/file%1.txt").arg(a), 1000 + a, 43000.5});
        }
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 20000;
    QTemporaryDir temp(argc > 3 ? QString::fromLocal8Bit(argv[3]) + "/catalog-bench-XXXXXX" : QString());
    const QString path = temp.filePath("bench.tmc");

    CatalogRecord record = MakeCatalog(files, folders);
    const long builtMb = PeakRssMb();

    auto start = std::chrono::steady_clock::now();
    CatalogFileStatus status;
    if (!WriteCatalogFile(path, record, QString(), false, &status)) {
        std::fprintf(stderr, "write failed: %s\n", qPrintable(status.message));
        return 1;
    }
    const double writeSeconds = Seconds(start);
    record = CatalogRecord();

    start = std::chrono::steady_clock::now();
    CatalogRecord back;
    QString thumbnails;
    if (!ReadCatalogFile(path, back, thumbnails, true, &status)) {
        std::fprintf(stderr, "read failed: %s\n", qPrintable(status.message));
        return 1;
    }
    const double firstReadSeconds = Seconds(start);
    const std::size_t readFolders = back.folders.size();
    back = CatalogRecord();
    // Again, now that the heap has grown to hold a catalog: the figure a
    // user sees when opening one catalog after another.
    start = std::chrono::steady_clock::now();
    ReadCatalogFile(path, back, thumbnails, true, &status);
    const double readSeconds = Seconds(start);
    back = CatalogRecord();

    // The same body inflated by zlib alone.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    ByteCursor in(bytes);
    in.Skip(in.U16() + 2u);
    in.I32();
    for (int i = 0; i < 7; ++i)
        in.Skip(in.U16());
    in.F64();
    in.F64();
    in.Skip(in.U16());
    in.Skip(in.U16());
    const int32_t expanded = in.I32();
    in.U16();
    const uint32_t compressed = in.U32();
    in.I32();
    const char *stream = bytes.constData() + in.position();
    start = std::chrono::steady_clock::now();
    QByteArray out(expanded, Qt::Uninitialized);
    uLongf outLength = static_cast<uLongf>(expanded);
    const int code = uncompress(reinterpret_cast<Bytef *>(out.data()), &outLength,
                                reinterpret_cast<const Bytef *>(stream), compressed);
    const double inflateSeconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    CatalogRecord parsed;
    ParseCatalogRecord(out, 0, parsed);
    const double parseSeconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    parsed = CatalogRecord();
    const double freeSeconds = Seconds(start);

    std::printf("catalog: %d files in %zu folders\n", files, readFolders);
    std::printf("write time:      %.3f s\n", writeSeconds);
    std::printf("read time:       %.3f s (first read in the process: %.3f s)\n", readSeconds, firstReadSeconds);
    std::printf("bare inflate:    %.3f s (zlib %d, body %d bytes)\n", inflateSeconds, code, expanded);
    std::printf("parse alone:     %.3f s (freeing the record: %.3f s)\n", parseSeconds, freeSeconds);
    std::printf("read / inflate:  %.2f\n", readSeconds / inflateSeconds);
    std::printf("file size:       %.1f MB\n", QFileInfo(path).size() / 1e6);
    std::printf("peak memory:     %ld MB (after building the record: %ld MB)\n", PeakRssMb(), builtMb);
    return 0;
}
