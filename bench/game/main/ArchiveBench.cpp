// The archive's main data path side by side with its natural peers, over 256 MB of
// game-like data in a scratch folder. Compressed entries (64 KiB and 1 MiB chunks)
// through ReadArchiveFile and from memory are timed beside zlib's uncompress of the
// same chunks on one thread and on every core at once, in the same iteration: the
// row's ratio is our speed-up over one thread divided by what every core gives
// uncompress right now, and its CPU column what our decode burns on every thread.
// The same again with half the cores kept busy by other processes. Raw entries
// through ReadArchiveFile go beside a plain pread loop over the same ranges.
#include "bench/BenchScratch.h"
#include "bench/SideBySide.h"
#include "engine/core/System.h"
#include "game/main/ChunkedZlib.h"
#include "game/main/DataArchive.h"
#include "platform/Drive.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tools/fixtures/ChunkedZlibWriter.h"
#include "tools/fixtures/LinkDataWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t kEntries = 64;
constexpr std::uint32_t kEntryBytes = 4u << 20; // 64 x 4 MiB = 256 MiB per set
constexpr std::uint64_t kSetBytes = std::uint64_t{kEntries} * kEntryBytes;
constexpr std::int32_t kFirst64K = 0;
constexpr std::int32_t kFirst1M = 100;
constexpr std::int32_t kFirstRaw = 200;

std::int32_t FirstId(std::int64_t chunk) { return chunk == 0x10000 ? kFirst64K : kFirst1M; }

struct World {
    std::string root;
    std::vector<std::uint8_t> systemBlock;
    std::vector<std::vector<std::uint8_t>> plain;                // decoded entries
    std::vector<std::vector<std::uint8_t>> blobs64K, blobs1M;    // their stored blobs
    std::vector<std::uint64_t> rawOffsets;
    fzgl::CDX11System* system = nullptr;
    int fd = -1;

    World() {
        root = benchside::MakeScratchFolder("ovt_archivebench");
        fixtures::LinkDataWriter writer;
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            plain.push_back(fixtures::MakeGameLikeBytes(kEntryBytes, i + 1));
            blobs64K.push_back(fixtures::BuildChunkedZlib(plain[i].data(), kEntryBytes, 0x10000));
            blobs1M.push_back(fixtures::BuildChunkedZlib(plain[i].data(), kEntryBytes, 0x100000));
            writer.SetCompressed(kFirst64K + i, plain[i], 0x10000);
            writer.SetCompressed(kFirst1M + i, plain[i], 0x100000);
            writer.SetRaw(kFirstRaw + i, plain[i]);
        }
        if (!writer.Write(root)) std::abort();
        for (std::uint32_t i = 0; i < kEntries; ++i) rawOffsets.push_back(writer.OffsetOf(kFirstRaw + i));
        plat::MapDrive('B', root.c_str(), plat::DriveType::Fixed);
        if (chdir(root.c_str()) != 0) std::abort();
        systemBlock.resize(4 << 20);
        const fzgl::S_SYSTEM_CREATE_PARAM param{{0x220007, 16, 8, 1, 0, 0}, nullptr};
        SetLargeMemoryFlag(false);
        system = fzgl::CreateSystemInBlock(systemBlock.data(), systemBlock.size(), &param);
        if (!system || !SystemMemoryBlocks() ||
            !SystemHeap::Initialize() || !SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2) ||
            !OpenDataArchive()) {
            std::abort();
        }
        fd = open((root + "/LINKDATA.BIN").c_str(), O_RDONLY);
    }
    // In the reverse order of the set-up: the sub-heap's lock and the file system's
    // threads belong to the system, whose block goes with this object.
    ~World() {
        close(fd);
        CloseDataArchive();
        SystemHeap::Terminate();
        FreeSystemMemoryBlocks();
        fzgl::ReleaseRefLocked(system);
        benchside::RemoveScratchFolder(root);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

const std::vector<std::vector<std::uint8_t>>& Blobs(std::int64_t chunk) {
    World& w = TheWorld();
    return chunk == 0x10000 ? w.blobs64K : w.blobs1M;
}

// Every entry of a set, whole, through ReadArchiveFile, into `out`.
bool ReadSet(std::int32_t first, std::vector<std::uint8_t>& out) {
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        if (!ReadArchiveFile(first + static_cast<std::int32_t>(i), out.data(), 0, 0, nullptr)) return false;
    }
    benchmark::DoNotOptimize(out.data());
    return true;
}

// Every entry read once and compared with its bytes, before anything is timed.
bool SetReadsBack(std::int32_t first) {
    World& w = TheWorld();
    std::vector<std::uint8_t> out(kEntryBytes);
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        if (!ReadArchiveFile(first + static_cast<std::int32_t>(i), out.data(), 0, 0, nullptr) || out != w.plain[i])
            return false;
    }
    return true;
}

bool DecodeSetInMemory(const std::vector<std::vector<std::uint8_t>>& blobs, std::vector<std::uint8_t>& out) {
    for (const auto& blob : blobs) {
        if (!DecodeChunkedZlibSized(blob.data(), blob.size(), out.data(), kEntryBytes)) return false;
    }
    benchmark::DoNotOptimize(out.data());
    return true;
}

// One blob by zlib's uncompress on the calling thread: the peer of our decoder.
bool UncompressBlob(const std::vector<std::uint8_t>& blob, std::uint8_t* out) {
    ChunkedZlibHeader header;
    if (!ParseChunkedZlibHeader(blob.data(), blob.size(), &header) || header.totalSize != kEntryBytes) return false;
    const std::uint8_t* stored = blob.data() + ChunkedZlibHeaderBytes(header);
    for (std::uint32_t c = 0; c < header.chunkCount; ++c) {
        const std::uint32_t size = ChunkedZlibChunkSize(header, c);
        std::uint8_t* dst = out + std::uint64_t{c} * header.chunkSize;
        if (header.storedSizes[c] == size) {
            std::memcpy(dst, stored, size);
        } else {
            std::uint32_t length;
            std::memcpy(&length, stored, 4);
            uLongf produced = size;
            if (uncompress(dst, &produced, stored + 4, length) != Z_OK || produced != size) return false;
        }
        stored += (header.storedSizes[c] + 127) & ~127u;
    }
    return true;
}

bool UncompressSetOneThread(const std::vector<std::vector<std::uint8_t>>& blobs, std::vector<std::uint8_t>& out) {
    for (const auto& blob : blobs) {
        if (!UncompressBlob(blob, out.data())) return false;
    }
    benchmark::DoNotOptimize(out.data());
    return true;
}

// The same blobs shared out among one thread per core, each with its own output.
bool UncompressSetEveryCore(const std::vector<std::vector<std::uint8_t>>& blobs,
                            std::vector<std::vector<std::uint8_t>>& outs) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> threads;
    for (auto& out : outs) {
        threads.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(1)) < blobs.size();) {
                if (!UncompressBlob(blobs[i], out.data())) ok = false;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    return ok;
}

// Processes that keep `count` cores busy while they live: other programs' load, not
// this process's, so that the CPU column stays ours.
struct BackgroundLoad {
    std::vector<pid_t> children;
    explicit BackgroundLoad(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                // Never outlives the benchmark, even one that is killed.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                alarm(600);
                for (std::uint64_t spin = 0;; ++spin) benchmark::DoNotOptimize(spin);
            }
            if (pid > 0) children.push_back(pid);
        }
    }
    ~BackgroundLoad() {
        for (pid_t pid : children) kill(pid, SIGKILL);
        for (pid_t pid : children) waitpid(pid, nullptr, 0);
    }
};

// Args: chunk size, busy cores (0 or half of them), whether our side reads the archive
// (1) or decodes blobs already in memory (0).
void BM_Decode_SpeedUpVsUncompress(benchmark::State& state) {
    const std::int64_t chunk = state.range(0);
    const bool fromArchive = state.range(2) != 0;
    const auto& blobs = Blobs(chunk);
    if (fromArchive && !SetReadsBack(FirstId(chunk))) {
        state.SkipWithError("the archive gives other bytes");
        return;
    }
    const BackgroundLoad load(static_cast<int>(state.range(1)));
    std::vector<std::uint8_t> out(kEntryBytes);
    std::vector<std::vector<std::uint8_t>> outs(static_cast<std::size_t>(benchside::CoreCount()),
                                                std::vector<std::uint8_t>(kEntryBytes));
    double ours = 0.0, oursCpu = 0.0, one = 0.0, every = 0.0;
    for (auto _ : state) {
        const auto t0 = benchside::Clock::now();
        const double c0 = benchside::ProcessCpuSeconds();
        const bool decoded = fromArchive ? ReadSet(FirstId(chunk), out) : DecodeSetInMemory(blobs, out);
        const double c1 = benchside::ProcessCpuSeconds();
        const auto t1 = benchside::Clock::now();
        const bool single = UncompressSetOneThread(blobs, out);
        const auto t2 = benchside::Clock::now();
        const bool all = UncompressSetEveryCore(blobs, outs);
        const auto t3 = benchside::Clock::now();
        if (!decoded || !single || !all) {
            state.SkipWithError(!decoded ? "our decode failed" : "uncompress failed");
            break;
        }
        ours += benchside::Seconds(t0, t1);
        oursCpu += c1 - c0;
        one += benchside::Seconds(t1, t2);
        every += benchside::Seconds(t2, t3);
    }
    if (state.error_occurred()) return;
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_MBps"] = n * kSetBytes / ours / 1e6;
    state.counters["ours_speedup"] = one / ours;
    state.counters["cores_speedup"] = one / every;
    state.counters["ratio"] = every / ours; // goal: at least 0.7
    state.counters["ours_cpu_ms"] = oursCpu / n * 1e3;
    state.counters["one_thread_ms"] = one / n * 1e3;
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_Decode_SpeedUpVsUncompress)
    ->ArgNames({"chunk", "busy", "archive"})
    ->Args({0x10000, 0, 1})
    ->Args({0x10000, static_cast<std::int64_t>(benchside::CoreCount() / 2), 1})
    ->Args({0x100000, 0, 1})
    ->Args({0x10000, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Raw entries: the archive reader against the same ranges in the same 1 MiB pieces
// straight from the system.
void BM_Raw_ReadArchiveFileVsPread(benchmark::State& state) {
    World& w = TheWorld();
    if (!SetReadsBack(kFirstRaw)) {
        state.SkipWithError("the archive gives other bytes");
        return;
    }
    std::vector<std::uint8_t> out(kEntryBytes);
    auto pread1M = [&] {
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            for (std::uint64_t done = 0; done < kEntryBytes; done += 1u << 20) {
                if (pread(w.fd, out.data() + done, 1u << 20, static_cast<off_t>(w.rawOffsets[i] + done)) != (1 << 20))
                    return false;
            }
        }
        benchmark::DoNotOptimize(out.data());
        return true;
    };
    benchside::RunPair(
        state, "pread", static_cast<double>(kSetBytes), [&] { return ReadSet(kFirstRaw, out); }, pread1M);
}
BENCHMARK(BM_Raw_ReadArchiveFileVsPread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
