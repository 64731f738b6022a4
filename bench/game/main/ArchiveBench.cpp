// The archive's main data path beside its natural peers, over 256 MB of game-like data
// written to /tmp: compressed entries (64 KiB and 1 MiB chunks) through ReadArchiveFile
// against single-threaded zlib uncompress of the same chunks and against memcpy of the
// decoded bytes (the ceiling); raw entries through ReadArchiveFile against a plain
// pread loop over the same ranges. The speed-up of the decoders is the first ratio;
// it is bounded by the machine's cores and by one group of chunks (1 MiB) in flight.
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

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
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
    int fd = -1;

    World() {
        char tmpl[] = "/tmp/ovt_archivebench_XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        root = tmpl;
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
        if (!fzgl::CreateSystemInBlock(systemBlock.data(), systemBlock.size(), &param) || !SystemMemoryBlocks() ||
            !SystemHeap::Initialize() || !SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2) ||
            !OpenDataArchive()) {
            std::abort();
        }
        fd = open((root + "/LINKDATA.BIN").c_str(), O_RDONLY);
    }
    ~World() {
        close(fd);
        CloseDataArchive();
        std::system(("rm -rf " + root).c_str());
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void SetRate(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSetBytes));
    state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
}

// Every entry of a set, whole, through ReadArchiveFile.
void ReadSet(benchmark::State& state, std::int32_t first) {
    TheWorld();
    std::vector<std::uint8_t> out(kEntryBytes);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            if (!ReadArchiveFile(first + static_cast<std::int32_t>(i), out.data(), 0, 0, nullptr)) {
                state.SkipWithError("read failed");
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetRate(state);
}

void BM_Decode_ReadArchiveFile(benchmark::State& state) { ReadSet(state, FirstId(state.range(0))); }
BENCHMARK(BM_Decode_ReadArchiveFile)->Arg(0x10000)->Arg(0x100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decoder tasks alone, over blobs already in memory.
void BM_Decode_InMemory(benchmark::State& state) {
    World& w = TheWorld();
    const auto& blobs = state.range(0) == 0x10000 ? w.blobs64K : w.blobs1M;
    std::vector<std::uint8_t> out(kEntryBytes);
    for (auto _ : state) {
        for (const auto& blob : blobs) {
            if (!DecodeChunkedZlibSized(blob.data(), blob.size(), out.data(), kEntryBytes)) state.SkipWithError("decode");
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetRate(state);
}
BENCHMARK(BM_Decode_InMemory)->Arg(0x10000)->Arg(0x100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One thread, the same chunks, already in memory: zlib's uncompress for packed chunks,
// memcpy for plain ones.
void BM_Decode_UncompressOneThread(benchmark::State& state) {
    World& w = TheWorld();
    const auto& blobs = state.range(0) == 0x10000 ? w.blobs64K : w.blobs1M;
    std::vector<std::uint8_t> out(kEntryBytes);
    std::vector<ChunkedZlibHeader> headerStore(1);
    ChunkedZlibHeader& header = headerStore[0];
    for (auto _ : state) {
        for (const auto& blob : blobs) {
            if (!ParseChunkedZlibHeader(blob.data(), blob.size(), &header)) state.SkipWithError("header");
            const std::uint8_t* stored = blob.data() + ChunkedZlibHeaderBytes(header);
            for (std::uint32_t c = 0; c < header.chunkCount; ++c) {
                const std::uint32_t size = ChunkedZlibChunkSize(header, c);
                std::uint8_t* dst = out.data() + std::uint64_t{c} * header.chunkSize;
                if (header.storedSizes[c] == size) {
                    std::memcpy(dst, stored, size);
                } else {
                    std::uint32_t length;
                    std::memcpy(&length, stored, 4);
                    uLongf produced = size;
                    if (uncompress(dst, &produced, stored + 4, length) != Z_OK) state.SkipWithError("inflate");
                }
                stored += (header.storedSizes[c] + 127) & ~127u;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetRate(state);
}
BENCHMARK(BM_Decode_UncompressOneThread)->Arg(0x10000)->Arg(0x100000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same on every core at once: what the machine gives to parallel inflation right
// now (a shared or loaded machine gives less than its core count).
BENCHMARK(BM_Decode_UncompressOneThread)
    ->Name("BM_Decode_UncompressEveryCore")
    ->Arg(0x10000)
    ->Threads(static_cast<int>(std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Decode_MemcpyCeiling(benchmark::State& state) {
    World& w = TheWorld();
    std::vector<std::uint8_t> out(kEntryBytes);
    for (auto _ : state) {
        for (const auto& entry : w.plain) std::memcpy(out.data(), entry.data(), kEntryBytes);
        benchmark::DoNotOptimize(out.data());
    }
    SetRate(state);
}
BENCHMARK(BM_Decode_MemcpyCeiling)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Raw_ReadArchiveFile(benchmark::State& state) { ReadSet(state, kFirstRaw); }
BENCHMARK(BM_Raw_ReadArchiveFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same ranges in the same 1 MiB pieces, straight from the system.
void BM_Raw_Pread(benchmark::State& state) {
    World& w = TheWorld();
    std::vector<std::uint8_t> out(kEntryBytes);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            for (std::uint64_t done = 0; done < kEntryBytes; done += 1u << 20) {
                if (pread(w.fd, out.data() + done, 1u << 20, static_cast<off_t>(w.rawOffsets[i] + done)) !=
                    (1 << 20)) {
                    state.SkipWithError("pread");
                }
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetRate(state);
}
BENCHMARK(BM_Raw_Pread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
