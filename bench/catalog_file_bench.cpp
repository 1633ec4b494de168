// Writes and reads a catalog of 1,000,000 files and prints write time, read
// time, peak memory, file size, and the read time as a ratio to inflating
// the same body with zlib alone.  The headline ratio is the first read of
// the process, what a user who opens a catalog waits for; the second read
// (the heap already grown) is printed beside it.
//
//   catalog_file_bench [files] [folders] [work folder]   a regular tree
//   catalog_file_bench make <catalog> [files]            a realistic catalog
//                                                        (realistic_catalog.h)
//   catalog_file_bench open <catalog>                    one read, this process
//   catalog_file_bench inflate <catalog>                 zlib alone on its body
//   catalog_file_bench rewrite <catalog> <copy>          open, then write it again
//
// make, open and inflate are for whole processes side by side
// (compare_catalog.sh alternates open and inflate round by round).
#include "catalog/catalog_file.h"
#include "catalog/catalog_store.h"

#include "common/byte_cursor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zlib.h>

#include "bench_util.h"
#include "realistic_catalog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace tamso;
using tamso::bench::PeakRssMb;
using tamso::bench::Seconds;

namespace {

// Builds the regular tree in memory from the counts alone, so equal arguments give an equal
// catalog. Needs folders to be at least 1, because it divides by it and fills folder 0 as the
// root. The division drops a remainder: 1,000,000 files in 20,000 folders are 50 in each, while 10
// files in 3 folders become 3 in each, 9 in all.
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
        // The parent's index is always lower than f, so its path is already set when it is read
        // here. For f = 102, (102 - 1) % 100 is 1, the parent is folder 101, and the path becomes
        // /media/anna/ARCHIVE/set_101/album 102/.
        FolderEntry &folder = r.folders[static_cast<std::size_t>(f)];
        if (f > 0) // two levels: every 100th folder is a parent of the next 99
            folder.path = f % 100 == 1 ? QStringLiteral("/media/anna/ARCHIVE/set_%1/").arg(f)
                                       : r.folders[static_cast<std::size_t>(f - (f - 1) % 100)].path
                    + QStringLiteral("album %1/").arg(f);
        folder.date = 44000 + f * 0.01;
        folder.files.resize(static_cast<std::size_t>(perFolder));
        for (int i = 0; i < perFolder; ++i) {
            FileEntry &e = folder.files[static_cast<std::size_t>(i)];
            // A running number over the whole catalog, so names do not repeat between folders:
            // with 50 files per folder, file 3 of folder 2 is n = 103. The remainders of n below
            // decide which optional fields an entry gets.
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
            // The cases are independent and may meet in one entry: n = 15 has both the picture
            // fields and the song fields.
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

// The expanded length and the compressed body of a catalog file.
struct StoredBody {
    // Owns the bytes that stream points into, so it must stay unchanged for as long as stream is
    // used.
    QByteArray file;
    int32_t expanded = 0;
    const char *stream = nullptr;
    uint32_t compressed = 0;
};

// Finds the compressed body by walking the header field by field, in the same order as
// bare_inflate.cpp. Nothing is inflated here. The cursor's state is checked once, at the end, so
// the fields of body are assigned even when the result is false. A change of the header's layout
// has to be made here too.
bool ReadStoredBody(const QString &path, StoredBody &body)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    body.file = file.readAll();
    ByteCursor in(body.file);
    // The argument is evaluated before the call, so the length field is already consumed when the
    // skip begins. A tag of 5 bytes moves the cursor by 2 for the length and then by 7.
    in.Skip(in.U16() + 2u);
    in.I32();
    for (int i = 0; i < 7; ++i)
        in.Skip(in.U16());
    in.F64();
    in.F64();
    in.Skip(in.U16());
    in.Skip(in.U16());
    body.expanded = in.I32();
    // The compressed length sits in the middle of the array's descriptor, so the fields before and
    // after it are read just to move the cursor past them.
    in.U16();
    body.compressed = in.U32();
    in.I32();
    // The position is right only after the last descriptor field has been read: it is then the
    // offset of the first compressed byte.
    body.stream = body.file.constData() + in.position();
    return in.ok();
}

// Times one uncompress call together with the allocation of its output, and throws the output
// away. The time means something only when *code is Z_OK, so callers print the code or return it.
double InflateSeconds(const StoredBody &body, int *code)
{
    const auto start = std::chrono::steady_clock::now();
    // Left unfilled, so that the time holds no pass of zeroing over memory that zlib overwrites
    // anyway.
    QByteArray out(body.expanded, Qt::Uninitialized);
    // Goes in as the room available in out and comes back as the number of bytes produced.
    uLongf outLength = static_cast<uLongf>(body.expanded);
    *code = uncompress(reinterpret_cast<Bytef *>(out.data()), &outLength,
                       reinterpret_cast<const Bytef *>(body.stream), body.compressed);
    return Seconds(start);
}

// Builds the realistic catalog once and writes the same record three times to the same path, so
// the file that stays is the third write. Building is timed apart from writing, and a failed write
// ends the run with 1.
int Make(const QString &path, int files)
{
    auto start = std::chrono::steady_clock::now();
    const CatalogRecord record = bench::RealisticCatalog::Make(files);
    const double buildSeconds = Seconds(start);
    std::size_t most = 0;
    for (const FolderEntry &f : record.folders)
        most = std::max(most, f.files.size());
    // The best of three writes: the figure that must not grow.
    double best = 1e9;
    CatalogFileStatus status;
    for (int i = 0; i < 3; ++i) {
        start = std::chrono::steady_clock::now();
        if (!WriteCatalogFile(path, record, QString(), false, &status)) {
            std::fprintf(stderr, "write failed: %s\n", qPrintable(status.message));
            return 1;
        }
        best = std::min(best, Seconds(start));
    }
    // Read back for the expanded length alone, which is known from the header without inflating.
    StoredBody body;
    ReadStoredBody(path, body);
    std::printf("catalog: %.0f files in %zu folders (at most %zu in one), built in %.2f s\n", record.header.fileCount,
                record.folders.size(), most, buildSeconds);
    std::printf("write time:      %.3f s (best of 3)\n", best);
    std::printf("file size:       %.1f MB, body %.1f MB expanded\n", QFileInfo(path).size() / 1e6, body.expanded / 1e6);
    return 0;
}

// Reads the catalog once in a fresh process and prints the time and the peak. With a second path
// it goes on to time three writes of the record just read; with an empty one it stops after the
// read.
int Open(const QString &path, const QString &rewrite = QString())
{
    const auto start = std::chrono::steady_clock::now();
    CatalogRecord record;
    QString thumbnails;
    CatalogFileStatus status;
    if (!ReadCatalogFile(path, record, thumbnails, true, &status)) {
        std::fprintf(stderr, "read failed: %s\n", qPrintable(status.message));
        return 1;
    }
    const double seconds = Seconds(start);
    // Taken before the rewriting below, so that memory used by the writes cannot raise the figure
    // for the read.
    const long peak = PeakRssMb();
    const CatalogStore *store = record.folders.Compact();
    // Divided by 1 << 20 because PeakRssMb also counts in MiB; the ratio needs both in one unit. A
    // peak of 300 over a body of 100 prints 3.00. Without a compact store the size is 0 and the
    // ratio prints as 0.0 instead of dividing by it.
    const double bodyMb = store ? static_cast<double>(store->ArrayBytes().size()) / (1 << 20) : 0;
    std::printf("open: %.4f s, peak memory %ld MB (%.2f times the %.1f MB expanded body), %.0f files\n", seconds,
                peak, bodyMb > 0 ? peak / bodyMb : 0.0, bodyMb, record.header.fileCount);
    if (rewrite.isEmpty())
        return 0;
    // Written again as it was read (the catalog saved after opening it).
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto at = std::chrono::steady_clock::now();
        if (!WriteCatalogFile(rewrite, record, QString(), false, &status)) {
            std::fprintf(stderr, "write failed: %s\n", qPrintable(status.message));
            return 1;
        }
        best = std::min(best, Seconds(at));
    }
    std::printf("write again:     %.3f s (best of 3, the catalog as read)\n", best);
    return 0;
}

// The counterpart of Open for a whole process: the clock covers reading the file and walking the
// header as well as inflating.
int Inflate(const QString &path)
{
    const auto start = std::chrono::steady_clock::now();
    StoredBody body;
    if (!ReadStoredBody(path, body))
        return 1;
    int code = 0;
    // The time it returns is dropped, since the clock started above already includes this call.
    InflateSeconds(body, &code);
    const double seconds = Seconds(start);
    std::printf("inflate: %.4f s, peak memory %ld MB, body %.1f MB (zlib %d)\n", seconds, PeakRssMb(),
                body.expanded / 1e6, code);
    return code == Z_OK ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A mode word counts only when something follows it, so a lone argument is always taken as the
    // number of files. Two numbers match none of the words and fall through to the regular tree.
    const QString command = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == QLatin1String("make"))
        return Make(QString::fromLocal8Bit(argv[2]), argc > 3 ? std::atoi(argv[3]) : 1000000);
    if (command == QLatin1String("open"))
        return Open(QString::fromLocal8Bit(argv[2]));
    if (command == QLatin1String("rewrite") && argc > 3)
        return Open(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (command == QLatin1String("inflate"))
        return Inflate(QString::fromLocal8Bit(argv[2]));

    const int files = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 20000;
    QTemporaryDir temp(argc > 3 ? QString::fromLocal8Bit(argv[3]) + "/catalog-bench-XXXXXX" : QString());
    const QString path = temp.filePath("bench.tmc");

    CatalogRecord record = MakeCatalog(files, folders);
    // PeakRssMb is a high-water mark and never falls, so the cost of building has to be noted now,
    // before the write and the reads can raise it.
    const long builtMb = PeakRssMb();

    auto start = std::chrono::steady_clock::now();
    CatalogFileStatus status;
    if (!WriteCatalogFile(path, record, QString(), false, &status)) {
        std::fprintf(stderr, "write failed: %s\n", qPrintable(status.message));
        return 1;
    }
    const double writeSeconds = Seconds(start);
    // Frees the built record before the read, so that two full catalogs are not held at once. The
    // assignment comes after the write time is taken and before the clock restarts, so neither
    // figure includes it.
    record = CatalogRecord();

    start = std::chrono::steady_clock::now();
    CatalogRecord back;
    QString thumbnails;
    if (!ReadCatalogFile(path, back, thumbnails, true, &status)) {
        std::fprintf(stderr, "read failed: %s\n", qPrintable(status.message));
        return 1;
    }
    const double firstReadSeconds = Seconds(start);
    // Kept for the report, because back is emptied on the next line.
    const std::size_t readFolders = back.folders.size();
    back = CatalogRecord();
    // Again, now that the heap has grown to hold a catalog.
    start = std::chrono::steady_clock::now();
    ReadCatalogFile(path, back, thumbnails, true, &status);
    const double readSeconds = Seconds(start);
    back = CatalogRecord();

    // The same body inflated by zlib alone.
    StoredBody body;
    ReadStoredBody(path, body);
    int code = 0;
    const double inflateSeconds = InflateSeconds(body, &code);
    // InflateSeconds discards its output, so the body is inflated once more, untimed, to give the
    // parser its input.
    QByteArray out(body.expanded, Qt::Uninitialized);
    uLongf outLength = static_cast<uLongf>(body.expanded);
    uncompress(reinterpret_cast<Bytef *>(out.data()), &outLength, reinterpret_cast<const Bytef *>(body.stream),
               body.compressed);
    start = std::chrono::steady_clock::now();
    CatalogRecord parsed;
    ParseCatalogRecord(out, 0, parsed);
    const double parseSeconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    // Assigning an empty record destroys the parsed one, and that destruction is what is timed
    // here.
    parsed = CatalogRecord();
    const double freeSeconds = Seconds(start);

    std::printf("catalog: %d files in %zu folders\n", files, readFolders);
    std::printf("write time:      %.3f s\n", writeSeconds);
    std::printf("read time:       %.3f s first in the process (again: %.3f s)\n", firstReadSeconds, readSeconds);
    std::printf("bare inflate:    %.3f s (zlib %d, body %d bytes)\n", inflateSeconds, code, body.expanded);
    std::printf("parse alone:     %.3f s (freeing the record: %.3f s)\n", parseSeconds, freeSeconds);
    std::printf("read / inflate:  %.2f first read (%.2f again)\n", firstReadSeconds / inflateSeconds,
                readSeconds / inflateSeconds);
    std::printf("file size:       %.1f MB\n", QFileInfo(path).size() / 1e6);
    // The peak covers the whole run, building included. When the two figures are equal, neither
    // writing nor reading went above what building had used.
    std::printf("peak memory:     %ld MB (after building the record: %ld MB)\n", PeakRssMb(), builtMb);
    return 0;
}
