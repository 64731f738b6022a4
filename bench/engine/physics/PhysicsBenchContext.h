#pragma once
// The process has one collision context: every physics benchmark shares this one, a
// parallel context over a heap of its own, made on first use and kept.
#include <cstdint>
#include <vector>

#include "engine/core/SafeMemoryAllocator.h"
#include "engine/physics/CollisionContext.h"

namespace physicsbench {

inline fzgl::CCollisionContext* PhysicsBenchContext() {
    struct Holder {
        std::vector<uint8_t> memory = std::vector<uint8_t>(size_t(512) << 20);
        fzgl::CSafeMemoryAllocator heap;
        fzgl::CCollisionContext* context = nullptr;
        Holder() {
            heap.Initialize(memory.data(), memory.size(), 4, 4, 24);
            context = fzgl::CCollisionContext::Create(&heap, 4, nullptr, 1024, true);
        }
    };
    static Holder* holder = new Holder();
    return holder->context;
}

}  // namespace physicsbench
