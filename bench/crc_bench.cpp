// Throughput of the checksum over one block, the inner loop of a search by
// content.
#include "companion/ccrc.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_Crc32Block(benchmark::State &state)
{
    std::vector<uint8_t> data(size_t(state.range(0)));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 131 + 7);
    tamso::dupe::cCRC crc;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc.CalculateBytes(data));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32Block)->Arg(4096)->Arg(1 << 20);

BENCHMARK_MAIN();
