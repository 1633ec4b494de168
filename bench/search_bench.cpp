// Catalog search against the tools users already have.
//
//   search_bench make <tree> <catalog folder>   one catalog per top-level
//                                               folder of tree
//   search_bench make-realistic <catalog folder> [catalogs] [files each]
//                                               generated realistic catalogs
//                                               (realistic_catalog.h)
//   search_bench find <catalog folder> <text>   searches every catalog
//   search_bench compare <catalog folder> <text>...
//
// "find" prints the number of matches and the time of one search, the
// first of the process; with LATER=n in the environment it then searches n
// times more, as a user's later searches in the running program do, and
// prints their median and their sum;
// "compare" prints the best of several runs of each search beside the time
// zlib alone needs for the same bodies, the floor any catalog search stands
// on.  bench/compare_search.sh runs them beside locate.
#include "catalog/catalog_file.h"
#include "catalog/compression.h"
#include "catalog/search_engine.h"
#include "common/services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

#include "no_prompts.h"
#include "realistic_catalog.h"

using namespace tamso;

namespace {

using bench::NoPrompts;

void AddFolder(CatalogRecord &record, const QString &path)
{
    FolderEntry folder;
    folder.path = path;
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    QStringList subfolders;
    for (const QFileInfo &info : entries) {
        if (info.isDir() && !info.isSymLink()) {
            subfolders << info.filePath() + u'/';
            continue;
        }
        FileEntry file;
        file.name = info.fileName();
        file.size = QString::number(info.size());
        file.date = 45000.5;
        folder.files.push_back(std::move(file));
    }
    record.folders.push_back(std::move(folder));
    for (const QString &sub : subfolders)
        AddFolder(record, sub);
}

QStringList Catalogs(const QString &folder)
{
    QStringList out;
    for (const QFileInfo &info : QDir(folder).entryInfoList({QStringLiteral("*.tmc")}, QDir::Files, QDir::Name))
        out << info.filePath();
    return out;
}

// A catalog body as stored, with its expanded length.
struct Body {
    QByteArray compressed;
    int64_t length = 0;
};

std::vector<Body> Bodies(const QStringList &catalogs)
{
    std::vector<Body> bodies;
    for (const QString &catalog : catalogs) {
        CatalogRecord record;
        QString none;
        if (!ReadCatalogFile(catalog, record, none, true))
            continue;
        Body body{SerialiseCatalogRecord(record), 0};
        body.length = body.compressed.size();
        CompressBytes(body.compressed, -1);
        bodies.push_back(std::move(body));
    }
    return bodies;
}

// zlib alone on every body, into one reused buffer: the floor any search of
// these catalogs stands on.
double InflateAll(const std::vector<Body> &bodies)
{
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    for (const Body &body : bodies)
        ExpandZlib(body.compressed.constData(), static_cast<std::size_t>(body.compressed.size()), body.length, out);
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("make-realistic")) {
        QDir().mkpath(args[2]);
        const int count = args.size() > 3 ? args[3].toInt() : 100;
        const int files = args.size() > 4 ? args[4].toInt() : 10000;
        for (int c = 0; c < count; ++c) {
            const QString name = QStringLiteral("disc%1").arg(c, 3, 10, QLatin1Char('0'));
            CatalogRecord record = bench::RealisticCatalog::Make(files, QStringLiteral("/media/anna/") + name + u'/');
            record.header.volumeLabel = record.header.volumeName = name;
            if (!WriteCatalogFile(args[2] + u'/' + name + QStringLiteral(".tmc"), record, QString(), false)) {
                std::fprintf(stderr, "cannot write catalog %s\n", qPrintable(name));
                return 1;
            }
        }
        return 0;
    }
    if (args.size() >= 4 && args[1] == QLatin1String("make")) {
        QDir().mkpath(args[3]);
        for (const QFileInfo &top : QDir(args[2]).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            CatalogRecord record;
            AddFolder(record, top.filePath() + u'/');
            record.header.volumeLabel = top.fileName();
            record.header.volumeName = top.fileName();
            if (!WriteCatalogFile(args[3] + u'/' + top.fileName() + QStringLiteral(".tmc"), record, QString(), false)) {
                std::fprintf(stderr, "cannot write catalog %s\n", qPrintable(top.fileName()));
                return 1;
            }
        }
        return 0;
    }
    if (args.size() >= 4 && (args[1] == QLatin1String("find") || args[1] == QLatin1String("compare"))) {
        // find: one search, as the program runs it.  compare: runs of the
        // inflation floor and of each search, with the catalogs searched
        // side by side and one at a time, taken in turn so that a busy
        // moment of the machine weighs on all; the best run of each counts.
        const QStringList catalogs = Catalogs(args[2]);
        const bool compare = args[1] == QLatin1String("compare");
        const int asked = qEnvironmentVariableIntValue("RUNS");
        const int runs = compare ? (asked > 0 ? asked : 15) : 1;
        const QStringList texts = args.mid(3);
        const std::vector<Body> bodies = compare ? Bodies(catalogs) : std::vector<Body>();
        double bestInflate = 1e9;
        struct Best {
            double together = 1e9;
            double oneByOne = 1e9;
            std::size_t matches = 0;
        };
        std::vector<Best> best(static_cast<std::size_t>(texts.size()));
        NoPrompts prompts;
        auto search = [&](const QString &text, bool together, std::size_t &matches) {
            SearchRequest request;
            request.searchText = text;
            std::vector<SearchResultRow> rows;
            QElapsedTimer timer;
            timer.start();
            CatalogSearch run(request);
            if (together) {
                run.SearchFiles(catalogs, prompts, QByteArray(), rows, nullptr);
            } else {
                for (const QString &catalog : catalogs)
                    run.SearchFile(catalog, prompts, QByteArray(), rows, nullptr);
            }
            const double seconds = timer.nsecsElapsed() / 1e9;
            matches = rows.size();
            return seconds;
        };
        for (int run = 0; run < runs; ++run) {
            if (compare)
                bestInflate = std::min(bestInflate, InflateAll(bodies));
            for (qsizetype t = 0; t < texts.size(); ++t) {
                Best &b = best[static_cast<std::size_t>(t)];
                b.together = std::min(b.together, search(texts[t], true, b.matches));
                if (compare)
                    b.oneByOne = std::min(b.oneByOne, search(texts[t], false, b.matches));
            }
        }
        // find with LATER=n: the same search n times more in this process.
        const int later = compare ? 0 : qEnvironmentVariableIntValue("LATER");
        std::vector<double> laterMedians, laterTotals;
        for (qsizetype t = 0; later > 0 && t < texts.size(); ++t) {
            std::vector<double> times;
            std::size_t matches = 0;
            for (int run = 0; run < later; ++run)
                times.push_back(search(texts[t], true, matches));
            std::sort(times.begin(), times.end());
            laterMedians.push_back(times[times.size() / 2]);
            double total = 0;
            for (const double time : times)
                total += time;
            laterTotals.push_back(total);
        }
        if (compare)
            std::printf("inflating the bodies alone: %.4f s (best of %d)\n", bestInflate, runs);
        for (qsizetype t = 0; t < texts.size(); ++t) {
            const Best &b = best[static_cast<std::size_t>(t)];
            std::printf("search \"%s\": %zu matches in %.4f s", qPrintable(texts[t]), b.matches, b.together);
            if (compare)
                std::printf(" (%.2fx the inflation); one catalog at a time %.4f s (%.2fx)", b.together / bestInflate,
                            b.oneByOne, b.oneByOne / bestInflate);
            if (!laterMedians.empty())
                std::printf("; %d times more: median %.4f s, %.4f s in all", later,
                            laterMedians[static_cast<std::size_t>(t)], laterTotals[static_cast<std::size_t>(t)]);
            std::printf("\n");
        }
        return 0;
    }
    std::fprintf(stderr, "usage: search_bench make <tree> <catalogs> | find <catalogs> <text> | compare <catalogs> <text>...\n");
    return 2;
}
