#pragma once
// One collision context over a locked heap for a whole fuzz run, a leak check around
// each input, and the single-shape queries run on every shape a load produced.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionShape.h"

namespace physicsfuzz {

struct FuzzContext {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(256u << 20);
    fzgl::CSafeMemoryAllocator heap;
    fzgl::CCollisionContext* context = nullptr;
    FuzzContext() {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 24);
        context = fzgl::CCollisionContext::Create(&heap, 1, nullptr, 64, false);
        if (context == nullptr) std::abort();
    }
};

inline FuzzContext& GetFuzzContext() {
    static FuzzContext* fuzz = new FuzzContext();  // lives for the whole run
    return *fuzz;
}

// Aborts when an input left blocks behind.
class LeakCheck {
public:
    LeakCheck() : m_before(Outside()) {}
    ~LeakCheck() {
        if (Outside() != m_before) {
            std::fprintf(stderr, "an input left memory behind\n");
            std::abort();
        }
    }

private:
    // Slots go back to the pool, whose blocks stay: those are not counted.
    static std::uint32_t Outside() {
        FuzzContext& fuzz = GetFuzzContext();
        return fuzz.heap.CountUsedBlocks() - fuzz.context->GetShapeBlockCount();
    }
    std::uint32_t m_before;
};

inline fzgl::CByteArrayInputStream StreamOver(const std::uint8_t* data, std::size_t size) {
    fzgl::CByteArrayInputStream stream;
    stream.Attach(data != nullptr ? data : reinterpret_cast<const std::uint8_t*>(""), 0, size);
    return stream;
}

inline void ExerciseShape(const fzgl::CCollisionShape* shape) {
    if (shape == nullptr) return;
    fzgl::S_AABB box;
    shape->GetAabb(&box);
    Vector4 centre, half, point, normal;
    shape->GetCentre(&centre);
    shape->GetHalfExtents(&half);
    const Vector4 probes[] = {centre, {0, 0, 0, 0}, {0.3f, -0.2f, 0.9f, 0}, box.maximum, box.minimum};
    for (const Vector4& p : probes) {
        volatile bool inside = shape->ContainsPoint(p);
        (void)inside;
    }
    const fzgl::S_RAY rays[] = {{Vector4{0, 10, 0, 0}, Vector4{0, -1, 0, 0}},
                                {Vector4{-10, 0.2f, 0.1f, 0}, Vector4{1, 0, 0, 0}},
                                {Vector4{3, 4, -5, 0}, Vector4{-0.424264f, -0.565685f, 0.707107f, 0}}};
    for (const fzgl::S_RAY& ray : rays) {
        volatile bool hit = shape->RayCast(&point, &normal, ray, nullptr);
        (void)hit;
    }
}

}  // namespace physicsfuzz
