#pragma once
// What the battle frame's benchmarks share: the engine system and the system heap they
// run over, made once for the process (the frame's locks and its AI worker's thread
// come from the system; the battle world and its managers allocate from the heap), a
// frame host that keeps nothing, and the percentiles of their step times.
#include "engine/core/System.h"
#include "game/battle/scene/BattleMain.h"
#include "platform/Memory.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"

#include <algorithm>
#include <cstdint>
#include <vector>

inline bool StartBattleBenchSystem() {
    static const bool started = [] {
        static const fzgl::S_SYSTEM_CREATE_PARAM kNoFileSystem = {{0, 0, 0, 0, 0, 0}, nullptr};
        constexpr std::uint64_t kBlock = 8 << 20;
        void* block = plat::AllocateProcessBlock(kBlock);
        if (block == nullptr || fzgl::CreateSystemInBlock(block, kBlock, &kNoFileSystem) == nullptr) return false;
        SetLargeMemoryFlag(false);
        return SystemMemoryBlocks() && SystemHeap::Initialize();
    }();
    return started;
}

// Finishes the step benchmarks' battle frame if they made one: the benchmarks after them
// make frames of their own, and two frames may not hold the battle's world at once.
void FinishBattleStepBenchScene();

class CBenchFrameHost final : public IBattleFrameHost {
public:
    std::int32_t GetEndState() const override { return 0; }
    void SetEndState(std::int32_t) override {}
    void SetSceneFlag(bool) override {}
    void ResetFreeWindows() override {}
    void QueueFrame2D() override {}
};

inline double BenchPercentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}
