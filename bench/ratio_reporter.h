// Console output plus, at the end, the time ratio of each pair of
// benchmarks named "<case>/ours" and "<case>/<reference>".  The ratio is of
// wall times, what a user waits for: processor time leaves out the time a
// side spends waiting for the disc or the kernel.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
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
                m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void PrintRatios() const
    {
        std::printf("\nratio = our wall time / reference wall time (below 1: we are faster)\n");
        for (const auto &[name, ours] : m_seconds) {
            const auto slash = name.rfind("/ours");
            if (slash == std::string::npos)
                continue;
            const std::string base = name.substr(0, slash);
            for (const auto &[other, theirs] : m_seconds)
                if (other != name && other.rfind(base + "/", 0) == 0 && theirs > 0)
                    std::printf("  %-28s vs %-28s %.2f\n", name.c_str(), other.c_str(), ours / theirs);
        }
    }

private:
    std::map<std::string, double> m_seconds;
};

inline int RunWithRatios(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

} // namespace tamso::bench
