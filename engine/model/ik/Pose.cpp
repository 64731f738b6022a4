#include "engine/model/ik/Pose.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/MemoryAllocator.h"
#include "engine/math/MathQuaternion.h"
#include "engine/model/ik/PoseHelpers.h"
#include "platform/Assert.h"

namespace fzgl {

namespace {

constexpr uint32_t kPoseAllocTag = 18;
constexpr uint64_t kPoseBytesPerJoint = 108;

}  // namespace

CPose* CPose::Create(uint32_t jointCount, IMemoryAllocator* allocator) {
    if (allocator == nullptr) return nullptr;
    void* memory = allocator->Alloc(sizeof(CPose), S_ALLOC_INFO{kPoseAllocTag, 0, 0});
    if (memory == nullptr) return nullptr;
    CPose* pose = new (memory) CPose(allocator);
    if (!pose->Reserve(jointCount)) {
        pose->~CPose();
        allocator->Free(memory);
        return nullptr;
    }
    pose->m_refCount = 1;
    return pose;
}

CPose::~CPose() {
    if (m_block != nullptr) m_allocator->Free(m_block);
}

void CPose::Destroy() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CPose();
    allocator->Free(this);
}

bool CPose::Reserve(uint32_t jointCount) {
    const uint64_t bytes = (kPoseBytesPerJoint * jointCount + 15) & ~uint64_t(15);
    void* block = m_allocator->AllocAligned(bytes == 0 ? 16 : bytes, 16, S_ALLOC_INFO{kPoseAllocTag, 0, 0});
    if (block == nullptr) return false;
    if (m_block != nullptr) m_allocator->Free(m_block);
    m_block = block;
    auto* at = static_cast<uint8_t*>(block);
    m_world = reinterpret_cast<Transform*>(at);
    m_local = reinterpret_cast<Transform*>(at + 48ull * jointCount);
    m_worldStale = reinterpret_cast<uint32_t*>(at + 96ull * jointCount);
    m_parent = reinterpret_cast<int32_t*>(at + 100ull * jointCount);
    m_localStale = reinterpret_cast<uint32_t*>(at + 104ull * jointCount);
    m_jointCount = jointCount;
    const Transform identity{Vector4{0, 0, 0, 0}, Quaternion{0, 0, 0, 1}, Vector4{1, 1, 1, 1}};
    for (uint32_t j = 0; j < jointCount; ++j) {
        m_world[j] = m_local[j] = identity;
        m_worldStale[j] = m_localStale[j] = 0;
        m_parent[j] = -1;
    }
    return true;
}

bool CPose::CopyFrom(const CPose& other) {
    if (other.m_jointCount != m_jointCount) return false;
    if (m_jointCount != 0) std::memcpy(m_block, other.m_block, kPoseBytesPerJoint * m_jointCount);
    return true;
}

const Transform* CPose::GetWorldTransform(uint32_t j) {
    OVT_ASSERT(j < m_jointCount);
    UpdateWorldTransform(j);
    return &m_world[j];
}

// A parent outside the pose, or the joint itself, makes a joint a root: a damaged
// parent array must neither read outside the arrays nor recurse for ever.
int32_t CPose::ValidParent(uint32_t j) const {
    const int32_t parent = m_parent[j];
    if (j == 0 || parent < 0 || uint32_t(parent) >= m_jointCount || uint32_t(parent) == j) return -1;
    return parent;
}

// Dirty ancestors first, without recursion: each round climbs (at most n steps) to the
// highest dirty joint of j's chain and makes it current, so n rounds at most. A cycle
// of dirty joints is cut where the climb runs out, and that joint counts as a root.
void CPose::UpdateWorldTransform(uint32_t j) {
    if (j >= m_jointCount) return;
    while (m_worldStale[j] != 0) {
        uint32_t k = j;
        for (uint32_t steps = 0; steps < m_jointCount; ++steps) {
            const int32_t parent = ValidParent(k);
            if (parent < 0 || m_worldStale[parent] == 0) break;
            k = uint32_t(parent);
        }
        const int32_t parent = ValidParent(k);
        if (parent < 0 || m_worldStale[parent] != 0)
            m_world[k] = m_local[k];
        else
            TransformCombine(&m_world[k], &m_world[parent], &m_local[k]);
        m_worldStale[k] = 0;
    }
}

void CPose::UpdateLocalTransform(uint32_t j) {
    if (m_localStale[j] == 0) return;
    const int32_t parent = ValidParent(j);
    m_local[j] = m_world[j];
    if (parent >= 0) {
        UpdateWorldTransform(uint32_t(parent));
        TransformToLocal(&m_local[j], &m_world[parent]);
    }
    m_localStale[j] = 0;
}

const Transform* CPose::GetLocalTransform(uint32_t j) {
    UpdateLocalTransform(j);
    return &m_local[j];
}

// At most n steps up, through valid parents only, so a cyclic or damaged parent array
// ends the walk instead of looping or reading past the arrays.
bool CPose::IsAncestor(int32_t a, uint32_t j) const {
    if (a < 0 || j >= m_jointCount) return false;
    int32_t at = ValidParent(j);
    for (uint32_t steps = 0; at >= a && steps < m_jointCount; ++steps) {
        if (at == a) return true;
        at = ValidParent(uint32_t(at));
    }
    return false;
}

void CPose::MarkDescendantsWorldStale(uint32_t j) {
    for (uint32_t k = j + 1; k < m_jointCount; ++k)
        if (IsAncestor(int32_t(j), k)) m_worldStale[k] = 1;
}

void CPose::PrepareSubtreeEdit(uint32_t i) {
    for (uint32_t k = i + 1; k < m_jointCount; ++k)
        if (m_localStale[k] != 0 && IsAncestor(int32_t(i), k)) UpdateLocalTransform(k);
}

void CPose::SetLocalTransform(uint32_t j, const Transform& t) {
    PrepareSubtreeEdit(j);
    m_local[j] = t;
    m_localStale[j] = 0;
    m_worldStale[j] = 1;
    MarkDescendantsWorldStale(j);
}

void CPose::SetLocalTransformOnly(uint32_t j, const Transform& t) {
    m_local[j] = t;
    m_localStale[j] = 0;
    m_worldStale[j] = 1;
}

void CPose::MarkAllWorldDirty() {
    for (uint32_t j = 0; j < m_jointCount; ++j) m_worldStale[j] = 1;
}

void CPose::SetWorldTransform(uint32_t j, const Transform& t) {
    PrepareSubtreeEdit(j);
    m_world[j] = t;
    m_worldStale[j] = 0;
    m_localStale[j] = 1;
    MarkDescendantsWorldStale(j);
}

void CPose::SetWorldRotation(uint32_t j, const Quaternion& q) {
    UpdateWorldTransform(j);
    Transform t = m_world[j];
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len >= mathconst::kEpsilon) t.rotation = Quaternion{q.x / len, q.y / len, q.z / len, q.w / len};
    SetWorldTransform(j, t);
}

bool CPose::Reparent(uint32_t j, int32_t newParent) {
    if (newParent == int32_t(j)) return false;
    // Walk up from the new parent: meeting j means the new parent lies below it.
    int32_t a = newParent;
    while (a >= int32_t(j)) {
        if (a == int32_t(j)) return false;
        a = m_parent[a];
    }
    UpdateWorldTransform(j);
    m_parent[j] = newParent;
    m_localStale[j] = 1;
    return true;
}

void CPose::LoadTransforms(const Transform* transforms, const int32_t* parents, bool asWorld) {
    for (uint32_t j = 0; j < m_jointCount; ++j) {
        if (asWorld) {
            m_world[j] = transforms[j];
            m_worldStale[j] = 0;
            m_localStale[j] = 1;
        } else {
            m_local[j] = transforms[j];
            m_worldStale[j] = 1;
            m_localStale[j] = 0;
        }
    }
    // The root's local side is its world side, so it is current either way.
    if (m_jointCount > 0) {
        if (asWorld) m_local[0] = transforms[0];
        m_localStale[0] = 0;
    }
    if (parents != nullptr)
        for (uint32_t j = 0; j < m_jointCount; ++j) m_parent[j] = parents[j];
}

}  // namespace fzgl
