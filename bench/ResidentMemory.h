#pragma once
// The memory a benchmark row causes, for its counters. Rows run one after
// another in one process, so when a row starts, freed memory goes back to
// the system and the resident peak is reset; the live heap is sampled where
// the row holds the most (before it takes its objects down).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace bench {

// A field of /proc/self/status in kB (VmRSS, VmHWM), 0 when not there.
inline double statusKB(const char* field)
{
    std::ifstream status("/proc/self/status");
    const size_t length = std::strlen(field);
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::stod(line.substr(length + 1));
    return 0;
}

class ResidentMemory {
public:
    // Takes the process's peak back to what is resident now.
    ResidentMemory()
    {
        ::malloc_trim(0);
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        m_start = statusKB("VmRSS");
        m_heapStart = heapBytes();
    }
    // The live heap now, kept when it is the largest seen (outside timings).
    void sample() { m_heapGrowth = std::max(m_heapGrowth, heapBytes() - m_heapStart); }
    // peakRSS_MB: the process's peak while the row ran; rowRSS_MB: how far
    // above what was resident at its start that peak went; heapMB: the
    // largest growth of the live heap sampled.
    void report(benchmark::State& state) const
    {
        const double peak = statusKB("VmHWM");
        state.counters["peakRSS_MB"] = peak / 1024;
        state.counters["rowRSS_MB"] = (peak - m_start) / 1024;
        state.counters["heapMB"] = m_heapGrowth / (1024 * 1024);
    }

private:
    static double heapBytes()
    {
        const struct mallinfo2 info = ::mallinfo2();
        return static_cast<double>(info.uordblks + info.hblkhd);
    }
    double m_start = 0, m_heapStart = 0, m_heapGrowth = 0;
};

}  // namespace bench
