#pragma once
// The effect system takes its arenas from the system heap: the benchmarks lay one once.
#include "game/effect/EffectSystem.h"
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace effectbench {

inline bool EnsureSystemHeap() {
    static const bool ready = [] {
        constexpr std::size_t kSize = 128u << 20;
        void* block = plat::AllocateProcessBlock(kSize);
        return block != nullptr && SystemHeap::Instance().InitializeOverZeroedMemory(block, kSize);
    }();
    return ready;
}

// The game's one effect system on the device that stands, `load` run on it; null (the
// benchmark skipped with `why`, the system gone) when the heap, the system or the load
// is missing.
template <class Load>
Effect::CEffectSystem* StartEffectSystem(benchmark::State& state, Load load, const char* why) {
    if (!EnsureSystemHeap()) {
        state.SkipWithError("no system heap");
        return nullptr;
    }
    Effect::CreateEffectSystem();
    Effect::CEffectSystem* system = Effect::GetEffectSystem();
    if (system != nullptr && load(*system)) return system;
    Effect::DestroyEffectSystem();
    state.SkipWithError(why);
    return nullptr;
}

} // namespace effectbench
