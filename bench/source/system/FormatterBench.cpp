// FormatString side by side with the C library's snprintf on formats the UI uses
// most: counts, prices, clock times and names with a level.
#include "bench/SideBySide.h"
#include "source/system/Formatter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

// Times FormatString against snprintf, each side writing into its own global buffer. The paired
// benchmarks hand FormatPair two lambdas with the same format and arguments, and it wraps them
// into steps of kCalls calls. The peer step compares the two buffers, so it relies on our step
// having already left its last text in g_buffer. The full-width case runs alone, without that
// check.
char g_buffer[256];
char g_peerBuffer[256];
constexpr int kCalls = 1000;

// Both sides write the same text, checked once per step on its last call; the
// functions answer the length they wrote.
template <typename Ours, typename Peer>
void FormatPair(benchmark::State& state, Ours ours, Peer peer) {
    benchside::RunPair(
        state, "snprintf", kCalls,
        [&] {
            int n = 0;
            // Only the last result is kept, so the check after the loop sees the call with i =
            // 999.
            for (int i = 0; i < kCalls; ++i) n = ours(i);
            // Makes the compiler treat the buffer as read, so the writes can't be dropped.
            benchmark::ClobberMemory();
            return n > 0;
        },
        [&] {
            int n = 0;
            for (int i = 0; i < kCalls; ++i) n = peer(i);
            benchmark::ClobberMemory();
            return n > 0 && std::strcmp(g_buffer, g_peerBuffer) == 0;
        });
}

// The mask is not a modulo: i & 99 keeps bits 64, 32, 2 and 1, giving 16 values from 0 to 99 with
// one or two digits. The compared call, i = 999, gives "x99".
void BM_FormatVsSnprintf_Count(benchmark::State& state) {
    FormatPair(
        state, [](int i) { return FormatString(g_buffer, sizeof g_buffer, "%s x%d", "Healing Herb", i & 99); },
        [](int i) { return std::snprintf(g_peerBuffer, sizeof g_peerBuffer, "%s x%d", "Healing Herb", i & 99); });
}

void BM_FormatVsSnprintf_Clock(benchmark::State& state) {
    FormatPair(
        state,
        [](int i) {
            // All three fields stay below 100, so they fill exactly two digits; n = 999 gives
            // 99:39:39.
            const unsigned n = static_cast<unsigned>(i);
            return FormatString(g_buffer, sizeof g_buffer, "%02u:%02u:%02u", n % 100, n % 60, n % 60);
        },
        [](int i) {
            const unsigned n = static_cast<unsigned>(i);
            return std::snprintf(g_peerBuffer, sizeof g_peerBuffer, "%02u:%02u:%02u", n % 100, n % 60, n % 60);
        });
}

void BM_FormatVsSnprintf_Price(benchmark::State& state) {
    FormatPair(
        state,
        [](int i) {
            // The largest price is 999 * 977 = 976023, six digits, so the width of 8 always has
            // padding to write.
            return FormatString(g_buffer, sizeof g_buffer, "%8u G  %5d/%-5d", static_cast<unsigned>(i) * 977u, 12, 999);
        },
        [](int i) {
            return std::snprintf(g_peerBuffer, sizeof g_peerBuffer, "%8u G  %5d/%-5d", static_cast<unsigned>(i) * 977u,
                                 12, 999);
        });
}

void BM_FormatVsSnprintf_NameLevel(benchmark::State& state) {
    FormatPair(
        state,
        [](int) {
            // The arguments are constant, so every call does the same work; the 14-character name
            // is padded to 16.
            return FormatString(g_buffer, sizeof g_buffer, "%-16s Lv.%3d  HP %5d/%5d", "Captain Aldric", 42, 1234, 5678);
        },
        [](int) {
            return std::snprintf(g_peerBuffer, sizeof g_peerBuffer, "%-16s Lv.%3d  HP %5d/%5d", "Captain Aldric", 42,
                                 1234, 5678);
        });
}

// Full-width digits have no C library peer.
void BM_Format_FullWidth(benchmark::State& state) {
    // Unsigned, so the running sum wraps without undefined behaviour however many iterations run.
    unsigned n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatString(g_buffer, sizeof g_buffer, "%6w", n += 31));
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_FormatVsSnprintf_Count);
BENCHMARK(BM_FormatVsSnprintf_Clock);
BENCHMARK(BM_FormatVsSnprintf_Price);
BENCHMARK(BM_FormatVsSnprintf_NameLevel);
BENCHMARK(BM_Format_FullWidth);

} // namespace
