// Per-row text work of the file list and the settings load.
//
// FormatSizeKB runs once per file-list row and FormatSize once per status
// update; GetINI reads the whole settings file for every key, so a settings
// load of a few hundred keys costs that many parses.
#include "common/cregini.h"
#include "common/size_text.h"

#include <benchmark/benchmark.h>

#include <QLocale>
#include <QStringList>

using namespace tamso;

static void BM_FormatSize(benchmark::State &state)
{
    const QLocale locale(QStringLiteral("de_DE"));
    int64_t bytes = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatSize(bytes, locale));
        bytes = (bytes * 7 + 13) % (int64_t(1) << 42);
    }
}
BENCHMARK(BM_FormatSize);

static void BM_FormatSizeKB(benchmark::State &state)
{
    const QLocale locale(QStringLiteral("en_US"));
    const QStringList texts = {QStringLiteral("0"), QStringLiteral("1023"), QStringLiteral("1.234.567"),
                               QStringLiteral("1099511627776")};
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatSizeKB(texts[i], locale));
        i = (i + 1) % texts.size();
    }
}
BENCHMARK(BM_FormatSizeKB);

// A settings file of state.range(0) keys in a few sections; looks up a key of
// the last section, the worst case for a linear scan.
static void BM_ReadIniValue(benchmark::State &state)
{
    QByteArray text;
    const int keys = int(state.range(0));
    for (int s = 0; s < 8; ++s) {
        text += "[Section" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < keys / 8; ++k)
            text += "Key" + QByteArray::number(k) + "=/media/anna/PHOTOS_2019/some/folder/file.tmc\r\n";
    }
    const QString section = QStringLiteral("Section7");
    const QString key = QStringLiteral("Key%1").arg(keys / 8 - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadIniValue(text, section, key));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_ReadIniValue)->Arg(64)->Arg(512);

BENCHMARK_MAIN();
