// A column click on a list of 100,000 rows of texts (ListTextModel): the keys of
// the column are made once from the texts (names, sizes in mixed units,
// dates in the locale's form), then the rows are put in order.  Each run
// starts from the same shuffled order.
#include "controls/list_text_model.h"
#include "controls/list_view_sort.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QRandomGenerator>
#include <QTreeView>

#include <memory>

using namespace tamso;

namespace {

constexpr int kRows = 100'000;

struct BigList {
    ListTextModel model;
    QTreeView view;
    BigList()
    {
        QRandomGenerator random(42);
        const QLocale locale;
        const char *units[] = {" bytes", " KB", " MB", " GB"};
        model.SetHeaders({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date"), QString()});
        std::vector<QStringList> rows;
        rows.reserve(kRows);
        for (int row = 0; row < kRows; ++row) {
            const QString name = QStringLiteral("File %1.dat").arg(random.bounded(1'000'000));
            const QString size = locale.toString(random.bounded(100'000) / 100.0, 'f', 2)
                + QLatin1String(units[random.bounded(4)]);
            const QDate date = QDate(1995, 1, 1).addDays(random.bounded(11'000));
            const QString when = random.bounded(50) ? locale.toString(date, QLocale::ShortFormat) : QString();
            rows.push_back({name, size, when, QString::number(row)});
        }
        model.SetRows(std::move(rows));
        view.setModel(&model);
    }
    void Shuffle()
    {
        SortListViewByText(&view, 4, true); // the row numbers, as text: a fixed jumble
    }
};

BigList &List()
{
    static std::unique_ptr<BigList> list;
    if (!list)
        list = std::make_unique<BigList>();
    return *list;
}

void Run(benchmark::State &state, void (*sort)(QAbstractItemView *, int, bool), int column)
{
    BigList &list = List();
    for (auto _ : state) {
        state.PauseTiming();
        list.Shuffle();
        state.ResumeTiming();
        sort(&list.view, column, true);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SortByText(benchmark::State &state) { Run(state, SortListViewByText, 1); }
void BM_SortBySize(benchmark::State &state) { Run(state, SortListViewBySize, 2); }
void BM_SortByDate(benchmark::State &state) { Run(state, SortListViewByDate, 3); }

} // namespace

BENCHMARK(BM_SortByText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortBySize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByDate)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
