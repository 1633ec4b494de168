// Benchmarks of the two renamers' engines.
//
//   renamers_bench                      Google Benchmark cases
//   renamers_bench make-photos DIR N    N small JPEGs with distinct EXIF dates
//   renamers_bench run DIR              one photo rename of DIR, template
//                                       YYYYMMDD-hhmmss (jhead's -n%Y%m%d-%H%M%S)
#include "rename/glimvane/exif_dates.h"
#include "rename/glimvane/photo_rename.h"
#include "rename/plivet/numbered_template.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

// Low byte first, whatever the machine's own order: 306 is 0x0132 and becomes 32 01.
QByteArray Le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF));
}

// The low half goes first, and each half fits an int without loss: 56 becomes 38 00 00 00.
QByteArray Le32(quint32 v)
{
    return Le16(int(v & 0xFFFF)) + Le16(int(v >> 16));
}

// A small real JPEG whose APP1 block holds IFD0 with DateTime (306) and an
// Exif IFD with DateTimeOriginal (36867), both "2000:01:01 00:00:00"; the
// date bytes are patched per copy.
QByteArray TemplatePhoto()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");

    // The length of 20 takes in the closing zero, which EXIF counts as part of a date.
    const QByteArray date("2000:01:01 00:00:00\0", 20);
    // TIFF: header, IFD0 at 8 (2 entries), Exif IFD at 38 (1 entry), dates at 56 and 76.
    QByteArray tiff = QByteArray("II*\0", 4) + Le32(8);
    // An entry is 12 bytes: tag, type, count and value. Twenty characters do not fit the four
    // value bytes, so the value is an offset from the start of the TIFF header. With its count and
    // next-IFD field this block takes 2 + 2 * 12 + 4 = 30 bytes, hence the Exif IFD at 38. Adding
    // an entry moves every later offset.
    tiff += Le16(2) + Le16(306) + Le16(2) + Le32(20) + Le32(56) + Le16(34665) + Le16(4) + Le32(1) + Le32(38) + Le32(0);
    tiff += Le16(1) + Le16(36867) + Le16(2) + Le32(20) + Le32(76) + Le32(0);
    tiff += date + date;
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two bytes but not the marker: 6 + 96 + 2 = 104. It is
    // stored high byte first, unlike the numbers inside the TIFF block.
    const int length = int(payload.size()) + 2;
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char(length >> 8)).append(char(length & 0xFF));
    app1 += payload;
    // The block goes right after the two-byte start marker, ahead of the segments Qt wrote.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// Stops at the first file that cannot be written and leaves the earlier ones in place.
bool MakePhotos(const QString &dir, int count)
{
    QDir().mkpath(dir);
    const QByteArray photo = TemplatePhoto();
    const QByteArray marker("2000:01:01 00:00:00");
    const QDateTime base(QDate(2008, 2, 23), QTime(10, 0, 0));
    for (int i = 0; i < count; ++i) {
        QByteArray bytes = photo;
        // Photos are seven seconds apart, so names made from the date to the second differ: number
        // 10 gets 10:01:10.
        const QByteArray when = base.addSecs(i * 7).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1();
        // Patches both dates. The new text has the same 19 characters as the marker, so offsets,
        // lengths and closing zeros stay valid.
        for (qsizetype at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker, at + 1))
            bytes.replace(at, when.size(), when);
        QFile f(QStringLiteral("%1/IMG_%2.jpg").arg(dir).arg(i, 5, 10, QChar(u'0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// Opening for writing is enough to create an empty file; the folder must exist already.
void MakeFiles(const QString &dir, int count)
{
    for (int i = 0; i < count; ++i) {
        QFile f(QStringLiteral("%1/file %2.txt").arg(dir).arg(i));
        f.open(QIODevice::WriteOnly);
    }
}

void BM_NumberedTemplateRename(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Renaming uses up the files, so each iteration needs a fresh folder.
        QTemporaryDir dir;
        MakeFiles(dir.path(), count);
        std::vector<plivet::RenameEntry> entries;
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            entries.push_back({dir.path() + u'/' + name, name, plivet::GetExtension(name), QString()});
        state.ResumeTiming();

        // The preview has to come before the batch, whose requests are built from the same
        // entries.
        plivet::ComputePreview(entries, {QStringLiteral("IMG_#####"), QStringLiteral("0"), false, false});
        const auto result = renamers::RunRenameBatch(plivet::RenameRequests(entries));
        benchmark::DoNotOptimize(result.done);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// The iteration count is fixed because each one first has to create 10000 files.
BENCHMARK(BM_NumberedTemplateRename)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PhotoRenameByExifDate(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        MakePhotos(dir.path(), count);
        state.ResumeTiming();

        const auto result = glimvane::RunPhotoRename(dir.path(), {3, glimvane::FileType::Jpeg, false, false},
                                                     glimvane::MakeExifDateReader());
        // A run that skips photos would look fast. This also catches photos MakePhotos could not
        // write, as its result is not looked at above.
        if (result.renamed != count)
            state.SkipWithError("not every photo was renamed");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PhotoRenameByExifDate)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Any other number of arguments falls through to Google Benchmark. A count that is not a
    // number reads as 0 and makes no photos.
    if (argc == 4 && std::strcmp(argv[1], "make-photos") == 0)
        return MakePhotos(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3])) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "run") == 0) {
        // Renames the files in DIR themselves, with the options of the benchmark above, so a
        // second run needs new photos. One failure is enough for exit code 1.
        const auto result = glimvane::RunPhotoRename(QString::fromLocal8Bit(argv[2]),
                                                     {3, glimvane::FileType::Jpeg, false, false},
                                                     glimvane::MakeExifDateReader());
        std::printf("%d renamed of %d\n", result.renamed, result.found);
        return result.failures.isEmpty() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
