// Catalog search against the tools users already have.
//
//   search_bench make <tree> <catalog folder>   one catalog per top-level
//                                               folder of tree
//   search_bench find <catalog folder> <text>   searches every catalog
//   search_bench inflate <catalog folder>       inflates the bodies alone
//
// "find" prints the number of matches and the time; "inflate" prints the time
// zlib alone needs for the same bodies, the floor any catalog search stands
// on.  bench/compare_search.sh runs them beside locate.
#include "catalog/catalog_file.h"
#include "catalog/compression.h"
#include "catalog/search_engine.h"
#include "catalog/services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

using namespace tamso;

namespace {

class NoPrompts final : public Prompts {
public:
    void ShowMessage(MessageKind, const QString &, const QString &) override {}
    Answer AskYesNo(MessageKind, const QString &, const QString &) override { return Answer::No; }
    Answer AskYesNoCancel(MessageKind, const QString &) override { return Answer::Cancel; }
    QString AskCatalogPassword(const QString &) override { return QString(); }
    std::optional<QString> InputText(const QString &, const QString &, const QString &, bool) override { return {}; }
    int ConfirmDialog(const QString &) override { return 3; }
};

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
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
    if (args.size() >= 4 && args[1] == QLatin1String("find")) {
        SearchRequest request;
        request.searchText = args[3];
        NoPrompts prompts;
        std::vector<SearchResultRow> rows;
        QElapsedTimer timer;
        timer.start();
        for (const QString &catalog : Catalogs(args[2]))
            SearchCatalog(catalog, request, prompts, QByteArray(), rows, nullptr);
        std::printf("%zu matches in %.3f s\n", rows.size(), timer.nsecsElapsed() / 1e9);
        return 0;
    }
    if (args.size() >= 3 && args[1] == QLatin1String("inflate")) {
        std::vector<std::pair<QByteArray, int64_t>> bodies;
        for (const QString &catalog : Catalogs(args[2])) {
            CatalogRecord record;
            QString none;
            if (!ReadCatalogFile(catalog, record, none, true))
                continue;
            QByteArray body = SerialiseCatalogRecord(record);
            const int64_t length = body.size();
            CompressBytes(body, -1);
            bodies.emplace_back(std::move(body), length);
        }
        QElapsedTimer timer;
        timer.start();
        for (auto &[body, length] : bodies) {
            QByteArray copy = body;
            UncompressBytes(copy, length);
        }
        std::printf("inflated %zu bodies in %.3f s\n", bodies.size(), timer.nsecsElapsed() / 1e9);
        return 0;
    }
    std::fprintf(stderr, "usage: search_bench make <tree> <catalogs> | find <catalogs> <text> | inflate <catalogs>\n");
    return 2;
}
