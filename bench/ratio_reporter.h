// Console output plus, at the end, the time ratio of each pair of
// benchmarks named "<case>/ours" and "<case>/<reference>".  The ratio is of
// wall times, what a user waits for: processor time leaves out the time a
// side spends waiting for the disc or the kernel.
//
// Unless told otherwise on the command line, every benchmark is repeated
// five times with the repetitions of all of them shuffled together, so that
// a busy moment of the machine weighs on both sides alike; the ratio is of
// the medians of the repetitions.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace tamso::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_seconds[run.benchmark_name()].push_back(run.GetAdjustedRealTime());
    }

    void PrintRatios() const
    {
        std::printf("\nratio = our wall time / reference wall time, medians of the repetitions "
                    "(below 1: we are faster)\n");
        for (const auto &[name, ours] : m_seconds) {
            const auto slash = name.rfind("/ours");
            if (slash == std::string::npos)
                continue;
            const std::string base = name.substr(0, slash);
            for (const auto &[other, theirs] : m_seconds) {
                const double reference = Median(theirs);
                if (other != name && other.rfind(base + "/", 0) == 0 && reference > 0)
                    std::printf("  %-28s vs %-28s %.2f  (%.4g / %.4g, medians of %zu runs)\n", name.c_str(),
                                other.c_str(), Median(ours) / reference, Median(ours), reference, ours.size());
            }
        }
    }

private:
    static double Median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    // Every repetition of a benchmark, in the order they ran.
    std::map<std::string, std::vector<double>> m_seconds;
};

inline int RunWithRatios(int argc, char **argv)
{
    std::vector<char *> args(argv, argv + argc);
    bool repetitionsGiven = false;
    bool interleavingGiven = false;
    for (int i = 1; i < argc; ++i) {
        repetitionsGiven |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        interleavingGiven |= std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    }
    char repetitions[] = "--benchmark_repetitions=5";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    if (!repetitionsGiven)
        args.push_back(repetitions);
    if (!interleavingGiven)
        args.push_back(interleaving);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

} // namespace tamso::bench
