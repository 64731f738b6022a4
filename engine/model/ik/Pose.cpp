#include "engine/model/ik/Pose.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/MemoryAllocator.h"
#include "engine/math/MathQuaternion.h"
#include "engine/model/ik/PoseHelpers.h"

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
    return true;
}

bool CPose::CopyFrom(const CPose& other) {
    if (other.m_jointCount != m_jointCount) return false;
    if (m_jointCount != 0) std::memcpy(m_block, other.m_block, kPoseBytesPerJoint * m_jointCount);
    return true;
}

const Transform* CPose::GetWorldTransform(uint32_t j) {
    UpdateWorldTransform(j);
    return &m_world[j];
}

void CPose::UpdateWorldTransform(uint32_t j) {
    if (m_worldStale[j] == 0) return;
    const int32_t parent = m_parent[j];
    if (parent < 0) {
        m_world[j] = m_local[j];
    } else {
        UpdateWorldTransform(uint32_t(parent));
        TransformCombine(&m_world[j], &m_world[parent], &m_local[j]);
    }
    m_worldStale[j] = 0;
}

void CPose::UpdateLocalTransform(uint32_t j) {
    if (m_localStale[j] == 0) return;
    const int32_t parent = m_parent[j];
    m_local[j] = m_world[j];
    if (j != 0 && parent >= 0) {
        UpdateWorldTransform(uint32_t(parent));
        TransformRelative(&m_local[j], &m_world[parent]);
    }
    m_localStale[j] = 0;
}

bool CPose::IsDescendant(uint32_t k, uint32_t j) const {
    int32_t at = m_parent[k];
    while (at >= 0 && uint32_t(at) >= j) {
        if (uint32_t(at) == j) return true;
        at = m_parent[at];
    }
    return false;
}

void CPose::MarkDescendantsWorldStale(uint32_t j) {
    for (uint32_t k = j + 1; k < m_jointCount; ++k)
        if (IsDescendant(k, j)) m_worldStale[k] = 1;
}

void CPose::SetLocalTransform(uint32_t j, const Transform& t) {
    m_local[j] = t;
    m_localStale[j] = 0;
    m_worldStale[j] = 1;
    MarkDescendantsWorldStale(j);
}

void CPose::SetWorldTransform(uint32_t j, const Transform& t) {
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

}  // namespace fzgl
