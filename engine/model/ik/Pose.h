#pragma once
// A skeleton's posture: per joint a world and a local transform, kept in step lazily.
// A stale world transform is rebuilt from the parent chain when asked for; a stale local
// one from the world transforms. Parents are stored before their children.
#include <cstdint>

#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"

namespace fzgl {

class IMemoryAllocator;

class CPose final : public CResource {
public:
    // One reference, or null when the object or its arrays cannot be had (a null
    // allocator has none to take them from).
    static CPose* Create(uint32_t jointCount, IMemoryAllocator* allocator);
    void Destroy() override;

    // Resizes the arrays (contents not cleared); false keeps the old ones.
    bool Reserve(uint32_t jointCount);
    // False, and nothing copied, when the joint counts differ.
    bool CopyFrom(const CPose& other);

    uint32_t GetJointCount() const { return m_jointCount; }
    int32_t GetParent(uint32_t j) const { return m_parent[j]; }
    void SetParent(uint32_t j, int32_t parent) { m_parent[j] = parent; }
    bool IsWorldStale(uint32_t j) const { return m_worldStale[j] != 0; }
    bool IsLocalStale(uint32_t j) const { return m_localStale[j] != 0; }

    const Transform* GetWorldTransform(uint32_t j);
    const Transform* GetLocalTransform(uint32_t j) const { return &m_local[j]; }
    void UpdateWorldTransform(uint32_t j);
    void UpdateLocalTransform(uint32_t j);
    void SetLocalTransform(uint32_t j, const Transform& t);
    void SetWorldTransform(uint32_t j, const Transform& t);
    void SetWorldRotation(uint32_t j, const Quaternion& q);
    // Marks every joint below j world-stale.
    void MarkDescendantsWorldStale(uint32_t j);
    // Whether k's parent chain meets j (parents come before children, so the walk stops
    // below j).
    bool IsDescendant(uint32_t k, uint32_t j) const;

private:
    CPose(IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~CPose() override;

    IMemoryAllocator* m_allocator;
    uint32_t m_jointCount = 0;
    void* m_block = nullptr;
    Transform* m_world = nullptr;
    Transform* m_local = nullptr;
    uint32_t* m_worldStale = nullptr;
    int32_t* m_parent = nullptr;
    uint32_t* m_localStale = nullptr;
};

}  // namespace fzgl
