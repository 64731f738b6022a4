#pragma once
// The effect system takes its arenas from the system heap: the tests lay one once.
#include "game/effect/EffectSystem.h"
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"

namespace effecttest {

inline bool EnsureSystemHeap() {
    static const bool ready = [] {
        constexpr std::size_t kSize = 128u << 20;
        void* block = plat::AllocateProcessBlock(kSize);
        return block != nullptr && SystemHeap::Instance().InitializeOverZeroedMemory(block, kSize);
    }();
    return ready;
}

// The running game's one effect system, on the device that stands, for the holder's
// length: the play interface and the action-effect manager reach only that one.
struct SRunningEffectSystem {
    SRunningEffectSystem() {
        if (EnsureSystemHeap()) Effect::CreateEffectSystem();
    }
    ~SRunningEffectSystem() { Effect::DestroyEffectSystem(); }
    SRunningEffectSystem(const SRunningEffectSystem&) = delete;
    SRunningEffectSystem& operator=(const SRunningEffectSystem&) = delete;
    Effect::CEffectSystem& Get() const {
        Effect::CEffectSystem* system = Effect::GetEffectSystem();
        if (system == nullptr) __builtin_trap(); // no device or no system heap
        return *system;
    }
};

} // namespace effecttest
