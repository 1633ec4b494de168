// Small helpers shared by the benchmark drivers that print their own figures.
#pragma once

#include <chrono>
#include <sys/resource.h>

namespace tamso::bench {

inline double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The process's peak resident memory in MiB.
inline long PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace tamso::bench
