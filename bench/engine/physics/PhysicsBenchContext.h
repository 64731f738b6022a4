#pragma once
// The process has one collision context: every physics benchmark shares this one, a
// parallel context over a heap of its own, made on first use and kept.
#include <cstdint>
#include <vector>

#include "engine/core/SafeMemoryAllocator.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/PhysicsScene.h"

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

// An upright box of mass 1 (the inertia of a solid box of those half sizes), friction
// 0.5, of the given body kind; null when the shape or the body cannot be made.
inline fzgl::CPhysEntity* AddBenchBox(fzgl::CPhysScene* scene, fzgl::CCollisionContext* context, int32_t kind,
                                      const Vector4& at, const Vector4& half) {
    fzgl::S_ORIENTED_BOX b{};
    b.centre = Vector4{at.x, at.y, at.z, 0};
    b.axis[0] = Vector4{1, 0, 0, 0};
    b.axis[1] = Vector4{0, 1, 0, 0};
    b.axis[2] = Vector4{0, 0, 1, 0};
    b.halfExtents = half;
    fzgl::CCollisionShape* shape = fzgl::CCollisionShape::CreateBox(context, b);
    if (shape == nullptr) return nullptr;
    fzgl::S_PHYS_ENTITY_DESC desc{};
    desc.position = Vector4{at.x, at.y, at.z, 1};
    desc.rotation = Quaternion{0, 0, 0, 1};
    desc.centreOfMass = Vector4{0, 0, 0, 1};
    desc.principalRotation = Quaternion{0, 0, 0, 1};
    const float i = (half.x * half.x + half.y * half.y) / 3.0f;
    desc.inertia = Vector4{i, i, i, 1};
    desc.mass = 1.0f;
    desc.friction = 0.5f;
    desc.kind = kind;
    desc.shape = shape;
    desc.localFrame = 1;
    fzgl::CPhysEntity* body = scene->AddEntity(desc, 1);
    fzgl::ReleaseRefLocked(shape);
    return body;
}

}  // namespace physicsbench
