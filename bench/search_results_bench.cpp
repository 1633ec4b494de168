// The search window's result list when a search matched a whole large
// catalog: 1,000,000 rows of a generated catalog (realistic_catalog.h) found
// by "*", sorted by each column (every run starts from the order the search
// gave), and saved as a CSV file and as a text report (with the bytes
// written a second), beside the same catalog exported as a CSV file: the
// rate a saved list is held to.
#include "browser/export/catalog_export.h"
#include "catalog/catalog_file.h"
#include "catalog/report_log.h"
#include "catalog/search_engine.h"
#include "common/services.h"
#include "scan/views/search_result_model.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "no_prompts.h"
#include "realistic_catalog.h"

using namespace tamso;

namespace {

using bench::NoPrompts;

const std::vector<SearchResultColumn> &Columns()
{
    static const std::vector<SearchResultColumn> columns = {
        {"name", "Name"},       {"size", "Size"},       {"date", "Date Modified"}, {"path", "Path"},
        {"catalog", "Catalog"}, {"volume", "Volume"},   {"comment", "Comment"},    {"datepic", "Date Picture Taken"},
        {"title", "Title"},     {"artist", "Artist"},   {"album", "Album"}};
    return columns;
}

// A catalog of a million files, written once.
const QString &CatalogPath()
{
    static QTemporaryDir temp;
    static const QString path = [] {
        const QString made = temp.path() + QStringLiteral("/big.tmc");
        WriteCatalogFile(made, bench::RealisticCatalog::Make(1000000), QString(), false);
        return made;
    }();
    return path;
}

// That catalog as the program opens it.
const CatalogRecord &Catalog()
{
    static const CatalogRecord catalog = [] {
        CatalogRecord read;
        QString thumbnails;
        ReadCatalogFile(CatalogPath(), read, thumbnails, true);
        return read;
    }();
    return catalog;
}

// The rows "*" finds in it, found once.
const std::vector<SearchResultRow> &Found()
{
    static const std::vector<SearchResultRow> rows = [] {
        const QString path = CatalogPath();
        SearchRequest request;
        request.searchText = QStringLiteral("*");
        CatalogSearch search(request);
        NoPrompts prompts;
        std::vector<SearchResultRow> found;
        search.SearchFile(path, prompts, QByteArray(), found, nullptr);
        return found;
    }();
    return rows;
}

void BM_SortResults(benchmark::State &state)
{
    const int column = static_cast<int>(state.range(0));
    SearchResultModel model;
    model.SetColumns(Columns());
    for (auto _ : state) {
        state.PauseTiming();
        model.Clear();
        std::vector<SearchResultRow> rows = Found();
        model.Append(rows);
        state.ResumeTiming();
        model.sort(column, Qt::AscendingOrder);
    }
    state.SetLabel(Columns()[static_cast<std::size_t>(column)].key.toStdString() + ", "
                   + std::to_string(model.rowCount()) + " rows");
}
BENCHMARK(BM_SortResults)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveResults(benchmark::State &state)
{
    const char *extension = state.range(0) == 0 ? "csv" : "txt";
    QTemporaryDir temp;
    const QString path = temp.path() + QStringLiteral("/results.") + QLatin1String(extension);
    LogHeaderContext context;
    const std::vector<SearchResultRow> &rows = Found(); // found before the clock starts
    for (auto _ : state) {
        if (!SaveSearchResults(path, Columns(), rows, context))
            state.SkipWithError("not saved");
    }
    // The rate to hold beside the CSV export's (export_bench prints it).
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * QFileInfo(path).size());
    state.SetLabel(std::string(extension) + ", " + std::to_string(QFileInfo(path).size() / 1000000) + " MB");
}
BENCHMARK(BM_SaveResults)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The anchor of the saved list: the catalog the rows come from, exported as
// a CSV file.
void BM_ExportCsv(benchmark::State &state)
{
    QTemporaryDir temp;
    const QString path = temp.path() + QStringLiteral("/export.csv");
    const ExportContext context{QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("1.0"),
                                QDateTime::currentDateTime()};
    Found(); // the same state of the heap as the saves
    Catalog();
    for (auto _ : state) {
        if (!WriteExportFile(Catalog(), ExportFormat::Csv, ExportDetailFlags{}, context, path))
            state.SkipWithError("not exported");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * QFileInfo(path).size());
    state.SetLabel("csv export, " + std::to_string(QFileInfo(path).size() / 1000000) + " MB");
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
