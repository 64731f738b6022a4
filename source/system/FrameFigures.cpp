/*
 * Collects battle timings in atomic histograms and turns them into the log's frame time and memory
 * lines at the end of a run. The stepping thread clears a mark, sets it when a battle step runs,
 * and then publishes it as g_battle; the main thread reads that flag to decide whether its build
 * and present times count. Adding a sample only raises counters, so percentiles are worked out by
 * walking the buckets when asked. The memory readings, present counters and g_logged are plain
 * variables, so the calls that touch them must not overlap between threads.
 */
#include "source/system/FrameFigures.h"

#include "source/system/LogFile.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Fine buckets of 20 us up to 100 ms, where frame budgets are judged; then coarse
// ones of 1 ms up to 2 s, so that a slow run still reads how slow it is. Longer
// frames go to the last bucket (the worst frame is kept apart).
constexpr std::uint32_t kBucketMicroseconds = 20;
constexpr std::uint32_t kFineBuckets = 5000;
constexpr std::uint32_t kFineEnd = kFineBuckets * kBucketMicroseconds;
constexpr std::uint32_t kCoarseMicroseconds = 1000;
constexpr std::uint32_t kCoarseBuckets = 1900;
constexpr std::uint32_t kBuckets = kFineBuckets + kCoarseBuckets;
constexpr std::uint64_t kMemoryEveryFrames = 300;
// One reading per 300 presents fills this after 76,800 presents, about 21 minutes at 60 a second;
// later readings are dropped.
constexpr int kMemoryReadings = 256;
// Must cover every FrameFigure value, because the enumerator itself is the index into g_series.
constexpr int kSeries = 4;

// Each field is atomic on its own, but the three are not updated as one. A reader running beside a
// writer can see a bucket raised before the count or the maximum.
struct Histogram {
    std::atomic<std::uint32_t> buckets[kBuckets];
    std::atomic<std::uint64_t> count;
    std::atomic<std::uint32_t> max;
};

struct MemoryReadings {
    long long kb[kMemoryReadings];
    bool inBattle[kMemoryReadings];
    int count;
};

Histogram g_series[kSeries];
MemoryReadings g_memory; // the main thread's only
// Provisional answer for the update in progress. Readers use g_battle instead, which changes only
// when the update ends, so they don't see the cleared mark in the middle of a battle update.
std::atomic<bool> g_stepMarked{false};
std::atomic<bool> g_battle{false};
std::atomic<std::uint32_t> g_mostActors{0};
std::atomic<std::uint64_t> g_battleUpdates{0};
// The battle updates' time and the stage's part of it, for the stage's share.
std::atomic<std::uint64_t> g_updateMicroseconds{0};
std::atomic<std::uint64_t> g_stageMicroseconds{0};
// 0 means that the previous present was not a battle one, so there is no interval to measure.
std::uint64_t g_lastPresent = 0; // the main thread's only
std::uint64_t g_presents = 0;    // the main thread's only
bool g_logged = false;

// The second field from the end of the command's parentheses on: the 22nd of the line.
long long ProcessStartTicks() {
    std::FILE* file = std::fopen("/proc/self/stat", "r");
    if (!file) return -1;
    char line[1024];
    const std::size_t n = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    line[n] = 0;
    // The command name may itself hold spaces and parentheses, so fields can be counted reliably
    // only after the last closing one.
    const char* p = std::strrchr(line, ')');
    if (!p) return -1;
    ++p;
    // State is field 3; starttime is field 22.
    for (int field = 3; field < 22; ++field) {
        while (*p == ' ') ++p;
        while (*p && *p != ' ') ++p;
        // The line ended before the wanted field. After 19 full passes p rests on the space before
        // field 22, which strtoll skips.
        if (!*p) return -1;
    }
    char* end = nullptr;
    const long long ticks = std::strtoll(p, &end, 10);
    return end != p ? ticks : -1;
}

// Set while the library's statics are initialised. The function it calls uses only the steady
// clock and no other global here, so initialisation order does not matter.
const std::uint64_t g_loadedAt = FrameFigureNowMicroseconds();

// The key must include its colon, since it is matched as a prefix and the number is parsed right
// behind it. strtoll skips the padding and stops at the unit. Answers -1 when the file can't be
// opened or no line matches.
long long ReadStatusKilobytes(const char* key) {
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return -1;
    char line[256];
    long long kb = -1;
    const std::size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, key, keyLength) == 0) {
            kb = std::strtoll(line + keyLength, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return kb;
}

std::uint32_t FigureBucketOf(std::uint64_t microseconds) {
    // 16,700 us falls in fine bucket 835. A time of 250,000 us is 150,000 past the fine range, so
    // it goes to coarse bucket 150, index 5150.
    if (microseconds < kFineEnd) return static_cast<std::uint32_t>(microseconds / kBucketMicroseconds);
    const std::uint64_t coarse = (microseconds - kFineEnd) / kCoarseMicroseconds;
    // The clamp is done in 64 bits before narrowing, so a huge duration lands in the last bucket,
    // 6899, instead of wrapping to a small index.
    return kFineBuckets + static_cast<std::uint32_t>(std::min<std::uint64_t>(coarse, kCoarseBuckets - 1));
}

// The first microsecond past the bucket.
std::uint32_t FigureBucketTop(std::uint32_t bucket) {
    // The inverse of FigureBucketOf: bucket 835 answers 16,720 us and bucket 5150 answers 251,000
    // us. Both functions must change together with the constants.
    if (bucket < kFineBuckets) return (bucket + 1) * kBucketMicroseconds;
    return kFineEnd + (bucket - kFineBuckets + 1) * kCoarseMicroseconds;
}

// Cuts to hundredths without rounding: 16,789 us prints as "16.78 ms".
void FormatMs(char* out, std::size_t capacity, std::uint32_t microseconds) {
    std::snprintf(out, capacity, "%u.%02u ms", microseconds / 1000, (microseconds % 1000) / 10);
}

} // namespace

std::uint64_t FrameFigureNowMicroseconds() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::uint64_t MillisecondsSinceProcessStart() {
    const long long ticks = ProcessStartTicks();
    const long perSecond = sysconf(_SC_CLK_TCK);
    timespec boot{};
    // The kernel counts the start time in clock ticks since boot, time asleep included, so it must
    // be compared with CLOCK_BOOTTIME and not the steady clock. At 100 ticks a second, 12,345
    // ticks are 123,450 ms. A failed reading, or a start later than now, falls through to the load
    // time.
    if (ticks >= 0 && perSecond > 0 && clock_gettime(CLOCK_BOOTTIME, &boot) == 0) {
        const long long nowMs = static_cast<long long>(boot.tv_sec) * 1000 + boot.tv_nsec / 1000000;
        const long long startMs = ticks * 1000 / perSecond;
        if (nowMs >= startMs) return static_cast<std::uint64_t>(nowMs - startMs);
    }
    // Without the kernel's figure: since this library was loaded.
    return (FrameFigureNowMicroseconds() - g_loadedAt) / 1000;
}

void AddFrameFigureSample(FrameFigure which, std::uint64_t microseconds) {
    Histogram& h = g_series[static_cast<int>(which)];
    const std::uint32_t bucket = FigureBucketOf(microseconds);
    h.buckets[bucket].fetch_add(1, std::memory_order_relaxed);
    h.count.fetch_add(1, std::memory_order_relaxed);
    // The maximum is kept in 32 bits, so it stops at about 71 minutes instead of wrapping.
    const std::uint32_t clipped = static_cast<std::uint32_t>(std::min<std::uint64_t>(microseconds, UINT32_MAX));
    std::uint32_t seen = h.max.load(std::memory_order_relaxed);
    // A failed exchange reloads seen with the current maximum, so the loop ends as soon as this
    // thread stores its value or another has stored one at least as large.
    while (clipped > seen && !h.max.compare_exchange_weak(seen, clipped, std::memory_order_relaxed)) {
    }
}

FrameFigurePercentiles GetFrameFigure(FrameFigure which) {
    const Histogram& h = g_series[static_cast<int>(which)];
    FrameFigurePercentiles out;
    out.count = h.count.load(std::memory_order_relaxed);
    out.max = h.max.load(std::memory_order_relaxed);
    if (out.count == 0) return out;
    // The p-th percentile is the first bucket holding the ceil(p * count)-th sample.
    const std::uint64_t rank50 = (out.count * 50 + 99) / 100;
    const std::uint64_t rank99 = (out.count * 99 + 99) / 100;
    std::uint64_t seen = 0;
    bool have50 = false;
    for (std::uint32_t i = 0; i < kBuckets; ++i) {
        seen += h.buckets[i].load(std::memory_order_relaxed);
        // Capping at the maximum keeps a percentile from exceeding the worst frame: one sample of
        // 16,700 us reports 16,700, not its bucket's top of 16,720. In the last bucket the top is
        // 2 s, however long the frames in it were.
        const std::uint32_t top = std::min(out.max, FigureBucketTop(i));
        if (!have50 && seen >= rank50) {
            out.p50 = top;
            have50 = true;
        }
        // rank99 is never below rank50, so p50 is already set when the walk stops here.
        if (seen >= rank99) {
            out.p99 = top;
            break;
        }
    }
    return out;
}

void BeginFrameFigureUpdate() { g_stepMarked.store(false, std::memory_order_relaxed); }

// Call between BeginFrameFigureUpdate and EndFrameFigureUpdate, or the mark is cleared or
// published at the wrong time. Update and Stage get one sample each per call, while the two
// running sums serve only the share in the log.
void MarkFrameFigureBattleStep(std::uint32_t actors, std::uint64_t microseconds, std::uint64_t stageMicroseconds) {
    g_stepMarked.store(true, std::memory_order_relaxed);
    AddFrameFigureSample(FrameFigure::Update, microseconds);
    AddFrameFigureSample(FrameFigure::Stage, stageMicroseconds);
    g_updateMicroseconds.fetch_add(microseconds, std::memory_order_relaxed);
    g_stageMicroseconds.fetch_add(stageMicroseconds, std::memory_order_relaxed);
    g_battleUpdates.fetch_add(1, std::memory_order_relaxed);
    std::uint32_t most = g_mostActors.load(std::memory_order_relaxed);
    while (actors > most && !g_mostActors.compare_exchange_weak(most, actors, std::memory_order_relaxed)) {
    }
}

void EndFrameFigureUpdate() {
    // The release store pairs with the acquire load in IsFrameFigureBattle, so a thread that sees
    // the new state also sees the samples added before it.
    g_battle.store(g_stepMarked.load(std::memory_order_relaxed), std::memory_order_release);
}

bool IsFrameFigureBattle() { return g_battle.load(std::memory_order_acquire); }

void AddFrameFigureBuild(std::uint64_t microseconds) {
    if (IsFrameFigureBattle()) AddFrameFigureSample(FrameFigure::Build, microseconds);
}

void NoteFrameFigurePresent() {
    // Counts presents outside battle too, because LogFrameFigures uses it to tell whether the run
    // drew anything.
    ++g_presents;
    const std::uint64_t now = FrameFigureNowMicroseconds();
    // The first present of the battle has no frame before it to count from.
    if (IsFrameFigureBattle() && g_lastPresent != 0) AddFrameFigureSample(FrameFigure::Total, now - g_lastPresent);
    // Clearing the time outside battle keeps the stay in a menu from being counted as one long
    // frame when the next battle begins.
    g_lastPresent = IsFrameFigureBattle() ? now : 0;
}

void SampleFrameFigureMemory(std::uint64_t presentedFrames) {
    // 0 is also a multiple of 300, so it needs its own test to avoid a reading before the first
    // frame.
    if (presentedFrames == 0 || presentedFrames % kMemoryEveryFrames != 0) return;
    const long long kb = ReadStatusKilobytes("VmRSS:");
    if (kb < 0) return;
    // The first readings are kept: a run reaches its battle within minutes.
    if (g_memory.count == kMemoryReadings) return;
    g_memory.kb[g_memory.count] = kb;
    g_memory.inBattle[g_memory.count] = IsFrameFigureBattle();
    ++g_memory.count;
}

void LogFrameFigures() {
    // A run that never drew (a start-up that failed, a tool) has nothing to tell.
    if (g_logged || g_presents == 0) return;
    g_logged = true;
    const FrameFigurePercentiles build = GetFrameFigure(FrameFigure::Build);
    const FrameFigurePercentiles total = GetFrameFigure(FrameFigure::Total);
    const FrameFigurePercentiles update = GetFrameFigure(FrameFigure::Update);
    const FrameFigurePercentiles stage = GetFrameFigure(FrameFigure::Stage);
    if (update.count == 0) {
        LogPrintf(GetLog(), "Frame Time : no battle frames in this run\n");
    } else {
        // Twelve separate buffers, because all the texts must be alive in the single LogPrintf
        // call below. The largest 32-bit value, "4294967.29 ms", fits easily in 24 bytes.
        char t[12][24];
        FormatMs(t[0], sizeof t[0], build.p50);
        FormatMs(t[1], sizeof t[1], build.p99);
        FormatMs(t[2], sizeof t[2], build.max);
        FormatMs(t[3], sizeof t[3], total.p50);
        FormatMs(t[4], sizeof t[4], total.p99);
        FormatMs(t[5], sizeof t[5], total.max);
        FormatMs(t[6], sizeof t[6], update.p50);
        FormatMs(t[7], sizeof t[7], update.p99);
        FormatMs(t[8], sizeof t[8], update.max);
        FormatMs(t[9], sizeof t[9], stage.p50);
        FormatMs(t[10], sizeof t[10], stage.p99);
        FormatMs(t[11], sizeof t[11], stage.max);
        // A stage sum of 300 against an update sum of 1200 gives a share of 250, printed as 25.0
        // %. The share is capped at 1000, and an empty update sum gives 0 instead of dividing by
        // zero.
        const std::uint64_t updateSum = g_updateMicroseconds.load(), stageSum = g_stageMicroseconds.load();
        // Tenths of a per cent.
        const std::uint64_t share = updateSum > 0 ? std::min<std::uint64_t>(stageSum * 1000 / updateSum, 1000) : 0;
        LogPrintf(GetLog(),
                  "Frame Time : battle %llu updates, %u actors at most; frame build p50 %s p99 %s worst %s (%llu "
                  "frames), total p50 %s p99 %s worst %s (%llu frames), battle update p50 %s p99 %s worst %s, "
                  "the stage's part p50 %s p99 %s worst %s (%llu.%llu %% of the updates' time); budget 16.7 ms\n",
                  static_cast<unsigned long long>(g_battleUpdates.load()), g_mostActors.load(), t[0], t[1], t[2],
                  static_cast<unsigned long long>(build.count), t[3], t[4], t[5],
                  static_cast<unsigned long long>(total.count), t[6], t[7], t[8], t[9], t[10], t[11],
                  static_cast<unsigned long long>(share / 10), static_cast<unsigned long long>(share % 10));
    }
    // Steady: the median of the readings while the battle ran, else of them all.
    long long kept[kMemoryReadings];
    int n = 0;
    for (int i = 0; i < g_memory.count; ++i)
        if (g_memory.inBattle[i]) kept[n++] = g_memory.kb[i];
    const bool battle = n > 0;
    // Runs only when n is still 0, so kept holds at most g_memory.count entries, which
    // SampleFrameFigureMemory bounds to the array's size.
    if (!battle)
        for (int i = 0; i < g_memory.count; ++i) kept[n++] = g_memory.kb[i];
    // kept[n / 2] needs sorted values. With an even number of readings it takes the upper of the
    // middle two: the third of four.
    std::sort(kept, kept + n);
    const long long peak = ReadStatusKilobytes("VmHWM:");
    if (n > 0)
        LogPrintf(GetLog(), "Memory : peak %lld KB, steady %lld KB (median of %d readings %s)\n", peak, kept[n / 2], n,
                  battle ? "in the battle" : "of the run");
    else
        LogPrintf(GetLog(), "Memory : peak %lld KB, no steady reading (fewer than 300 frames)\n", peak);
}

void ResetFrameFigures() {
    for (Histogram& h : g_series) {
        for (auto& b : h.buckets) b.store(0, std::memory_order_relaxed);
        h.count.store(0);
        h.max.store(0);
    }
    // Resetting the count is enough, because entries at or past it are not read.
    g_memory.count = 0;
    g_stepMarked.store(false);
    g_battle.store(false);
    g_mostActors.store(0);
    g_battleUpdates.store(0);
    g_updateMicroseconds.store(0);
    g_stageMicroseconds.store(0);
    g_lastPresent = 0;
    g_presents = 0;
    g_logged = false;
}
