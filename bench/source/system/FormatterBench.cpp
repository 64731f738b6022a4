// FormatString against the C library's snprintf on formats the UI uses most: counts,
// prices, clock times and names with a level.
#include "source/system/Formatter.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

char g_buffer[256];

void BM_Format_Count(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatString(g_buffer, sizeof g_buffer, "%s x%d", "Healing Herb", ++n & 99));
        benchmark::ClobberMemory();
    }
}
void BM_Snprintf_Count(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(g_buffer, sizeof g_buffer, "%s x%d", "Healing Herb", ++n & 99));
        benchmark::ClobberMemory();
    }
}

void BM_Format_Clock(benchmark::State& state) {
    unsigned n = 0;
    for (auto _ : state) {
        ++n;
        benchmark::DoNotOptimize(FormatString(g_buffer, sizeof g_buffer, "%02u:%02u:%02u", n % 100, n % 60, n % 60));
        benchmark::ClobberMemory();
    }
}
void BM_Snprintf_Clock(benchmark::State& state) {
    unsigned n = 0;
    for (auto _ : state) {
        ++n;
        benchmark::DoNotOptimize(std::snprintf(g_buffer, sizeof g_buffer, "%02u:%02u:%02u", n % 100, n % 60, n % 60));
        benchmark::ClobberMemory();
    }
}

void BM_Format_Price(benchmark::State& state) {
    unsigned n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatString(g_buffer, sizeof g_buffer, "%8u G  %5d/%-5d", n += 977, 12, 999));
        benchmark::ClobberMemory();
    }
}
void BM_Snprintf_Price(benchmark::State& state) {
    unsigned n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(g_buffer, sizeof g_buffer, "%8u G  %5d/%-5d", n += 977, 12, 999));
        benchmark::ClobberMemory();
    }
}

void BM_Format_NameLevel(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            FormatString(g_buffer, sizeof g_buffer, "%-16s Lv.%3d  HP %5d/%5d", "Captain Aldric", 42, 1234, 5678));
        benchmark::ClobberMemory();
    }
}
void BM_Snprintf_NameLevel(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            std::snprintf(g_buffer, sizeof g_buffer, "%-16s Lv.%3d  HP %5d/%5d", "Captain Aldric", 42, 1234, 5678));
        benchmark::ClobberMemory();
    }
}

// Full-width digits have no C library peer.
void BM_Format_FullWidth(benchmark::State& state) {
    unsigned n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatString(g_buffer, sizeof g_buffer, "%6w", n += 31));
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Format_Count);
BENCHMARK(BM_Snprintf_Count);
BENCHMARK(BM_Format_Clock);
BENCHMARK(BM_Snprintf_Clock);
BENCHMARK(BM_Format_Price);
BENCHMARK(BM_Snprintf_Price);
BENCHMARK(BM_Format_NameLevel);
BENCHMARK(BM_Snprintf_NameLevel);
BENCHMARK(BM_Format_FullWidth);

} // namespace
