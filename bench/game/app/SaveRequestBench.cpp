// A save of the current game from start to done, as the menus ask for it: the pack on
// the calling thread (LZP2 into whole 102,400-byte blocks) and the write with its flush
// on the save-file worker, beside zlib level 6 of the same image written the same way.
// The pack runs on the stepping thread, so its time is a stalled frame step: the goal
// is under one 60 Hz frame. Counters give both sizes and the pack and write times.
#include "bench/BenchScratch.h"
#include "bench/SideBySide.h"
#include "engine/core/System.h"
#include "game/main/SaveDataJob.h"
#include "game/main/SaveRequest.h"
#include "platform/UserFolders.h"
#include "source/system/SaveFile.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "source/system/WorkerThreadMgr.h"
#include "tools/fixtures/ChunkedZlibWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

std::vector<std::uint8_t> g_benchImage;

bool BenchImageWrite(std::uint8_t* buffer, std::uint32_t size) {
    if (size != g_benchImage.size()) return false;
    std::memcpy(buffer, g_benchImage.data(), size);
    return true;
}
bool BenchImageRead(const std::uint8_t* buffer, std::uint32_t size, std::uint32_t) {
    return size == g_benchImage.size() && std::memcmp(buffer, g_benchImage.data(), size) == 0;
}
const SaveImageHooks kBenchImageHooks{BenchImageWrite, BenchImageRead};

// The save-file worker, the job and a documents folder of the run's own.
struct SaveWorld {
    std::string root;
    std::string folder;
    std::vector<std::uint8_t> systemBlock;
    fzgl::CDX11System* system = nullptr;
    bool ready = false;

    SaveWorld() {
        root = benchside::MakeScratchFolder("ovt_savebench");
        folder = root + "/Brenmoor/Orvanthe/Savedata/";
        plat::SetDocumentsFolderOverride(root.c_str());
        g_benchImage = fixtures::MakeGameLikeBytes(kSaveImageBytes, 2026);
        SetSaveImageHooks(&kBenchImageHooks);
        systemBlock.resize(4 << 20);
        const fzgl::S_SYSTEM_CREATE_PARAM param{{0, 0, 0, 0, 0, 0}, nullptr};
        SetLargeMemoryFlag(false);
        system = fzgl::CreateSystemInBlock(systemBlock.data(), systemBlock.size(), &param);
        ready = system && SystemMemoryBlocks() && SystemHeap::Initialize() &&
                SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2) && CreateWorkerThreadMgr();
        if (ready) CSaveDataJob::Create();
        ready = ready && CSaveDataJob::Get();
    }
    ~SaveWorld() {
        CSaveDataJob::Destroy();
        ShutdownWorkerThreadMgr();
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        if (system) fzgl::ReleaseRefLocked(system);
        plat::SetDocumentsFolderOverride(nullptr);
        benchside::RemoveScratchFolder(root);
    }
};


bool Zlib6(std::vector<std::uint8_t>& out, uLongf& size) {
    size = static_cast<uLongf>(out.size());
    return compress2(out.data(), &size, g_benchImage.data(), static_cast<uLong>(g_benchImage.size()), 6) == Z_OK;
}

// Both packed forms are unpacked once and compared with the image before any timing.
void BM_SavePack_VsZlib6(benchmark::State& state) {
    SaveWorld world;
    if (!world.ready) {
        state.SkipWithError("set-up failed");
        return;
    }
    std::vector<std::uint8_t> file(kSaveFileBufferBytes), image(kSaveImageBytes), zlib(compressBound(kSaveImageBytes));
    std::uint32_t packed = 0;
    uLongf zlibSize = 0;
    auto ours = [&] {
        packed = PackSaveImage(g_benchImage.data(), kSaveImageBytes, file.data(), kSaveFileBufferBytes);
        return packed != 0;
    };
    auto peer = [&] { return Zlib6(zlib, zlibSize); };
    uLongf back = kSaveImageBytes;
    if (!ours() || !UnpackSaveFile(file.data(), packed, image.data(), kSaveImageBytes) || image != g_benchImage) {
        state.SkipWithError("the packed save does not unpack to the image");
        return;
    }
    if (!peer() || uncompress(image.data(), &back, zlib.data(), zlibSize) != Z_OK || image != g_benchImage) {
        state.SkipWithError("zlib round trip differs");
        return;
    }
    benchside::RunPair(state, "zlib6", kSaveImageBytes, ours, peer);
    state.counters["file_bytes"] = packed;
    state.counters["zlib6_bytes"] = static_cast<double>(zlibSize);
}

// Start to done of a save request; the peer packs with zlib level 6 and writes through
// the same whole-file replacement with its flush.
void BM_SaveRequest_VsZlib6Write(benchmark::State& state) {
    SaveWorld world;
    if (!world.ready) {
        state.SkipWithError("set-up failed");
        return;
    }
    CSaveDataJob::Start(CSaveDataJob::kWrite); // a loaded image is what a save request needs
    while (CSaveDataJob::IsBusy()) {}
    if (!CSaveDataJob::IsLoaded()) {
        state.SkipWithError("the first save failed");
        return;
    }
    std::vector<std::uint8_t> zlib(compressBound(kSaveImageBytes));
    double packSeconds = 0.0, writeSeconds = 0.0;
    auto ours = [&] {
        CSaveRequest* request = CSaveRequest::Instance();
        const auto t0 = benchside::Clock::now();
        request->Start();
        const auto t1 = benchside::Clock::now();
        while (request->Poll()) {}
        packSeconds += benchside::Seconds(t0, t1);
        writeSeconds += benchside::Seconds(t1, benchside::Clock::now());
        return request->GetResult() == CSaveRequest::kSucceeded;
    };
    auto peer = [&] {
        uLongf size = 0;
        return Zlib6(zlib, size) && WriteSaveFile(world.folder.c_str(), "ZLIB6.BIN", zlib.data(), size);
    };
    benchside::RunPair(state, "zlib6_write", 1, ours, peer);
    // What the last save left on disk loads back as the image.
    CSaveDataJob::Start(CSaveDataJob::kRead);
    while (CSaveDataJob::IsBusy()) {}
    if (!CSaveDataJob::IsLoaded()) state.SkipWithError("the saved file does not load");
    const double n = static_cast<double>(state.iterations());
    state.counters["pack_ms"] = packSeconds * 1e3 / n;
    state.counters["write_ms"] = writeSeconds * 1e3 / n;
    state.counters["file_bytes"] = CSaveDataJob::GetPackedSize();
}

BENCHMARK(BM_SavePack_VsZlib6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRequest_VsZlib6Write)->Unit(benchmark::kMillisecond);

} // namespace
