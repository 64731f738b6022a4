// Writing and reading the whole save image beside a plain copy of as many bytes. A save
// also packs the image within the same frame, so each direction should stay well under
// 2 ms. The ratio is the copy's time over ours.
#include "bench/SideBySide.h"
#include "game/data/SaveDataManager.h"
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kImageBenchBuffer = 642716;

// A heap for the manager, which lives in the system heap like the game's.
struct ImageBenchHeap {
    static constexpr std::size_t kSize = 32u << 20;
    void* block = plat::AllocateProcessBlock(kSize);
    ImageBenchHeap() { SystemHeap::Instance().InitializeOverZeroedMemory(block, kSize); }
    ~ImageBenchHeap() {
        SystemHeap::Reset();
        plat::FreeProcessBlock(block, kSize);
    }
};

CSaveDataManager* PlayedManager() {
    CSaveDataManager::Create();
    CSaveDataManager* m = CSaveDataManager::GetInstance();
    if (m == nullptr) return nullptr;
    m->Reset();
    for (std::uint32_t s = 0; s < 10; ++s) {
        m->LoadSlot(s, false);
        GetCurrentGameData()->gold = 100 * s;
        for (std::uint32_t i = 0; i < 200; ++i) GetCurrentGameData()->AddWeaponById(i % 150);
        m->SaveSlot(s);
    }
    return m;
}

void BM_WriteSaveImage(benchmark::State& state) {
    ImageBenchHeap heap;
    CSaveDataManager* m = PlayedManager();
    std::vector<std::uint8_t> out(kImageBenchBuffer), source(CSaveDataManager::kImageSize, 0x5A), copy(kImageBenchBuffer);
    benchside::RunPair(
        state, "memcpy", 1.0,
        [&] { return m != nullptr && m->WriteSaveImage(out.data(), kImageBenchBuffer) && out[642228] == 9; },
        [&] {
            std::memcpy(copy.data(), source.data(), source.size());
            benchmark::DoNotOptimize(copy.data());
            return copy[100] == 0x5A;
        });
    CSaveDataManager::Destroy();
}
BENCHMARK(BM_WriteSaveImage)->Unit(benchmark::kMicrosecond);

void BM_ReadSaveImage(benchmark::State& state) {
    ImageBenchHeap heap;
    CSaveDataManager* m = PlayedManager();
    std::vector<std::uint8_t> image(kImageBenchBuffer), copy(kImageBenchBuffer);
    const bool written = m != nullptr && m->WriteSaveImage(image.data(), kImageBenchBuffer);
    benchside::RunPair(
        state, "memcpy", 1.0,
        [&] { return written && m->ReadSaveImage(image.data(), kImageBenchBuffer, 0) && m->GetBlock(7).gold == 700; },
        [&] {
            std::memcpy(copy.data(), image.data(), CSaveDataManager::kImageSize);
            benchmark::DoNotOptimize(copy.data());
            return copy[0] == 0x03;
        });
    CSaveDataManager::Destroy();
}
BENCHMARK(BM_ReadSaveImage)->Unit(benchmark::kMicrosecond);

} // namespace
