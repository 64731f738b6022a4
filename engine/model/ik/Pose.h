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
    // allocator has none to take them from). Every joint starts as a root (parent -1)
    // with identity transforms, both sides current.
    static CPose* Create(uint32_t jointCount, IMemoryAllocator* allocator);
    void Destroy() override;

    // Resizes the arrays (every joint reset as in Create); false keeps the old ones.
    bool Reserve(uint32_t jointCount);
    // False, and nothing copied, when the joint counts differ.
    bool CopyFrom(const CPose& other);

    uint32_t GetJointCount() const { return m_jointCount; }
    int32_t GetParent(uint32_t j) const { return m_parent[j]; }
    void SetParent(uint32_t j, int32_t parent) { m_parent[j] = parent; }
    bool IsWorldStale(uint32_t j) const { return m_worldStale[j] != 0; }
    bool IsLocalStale(uint32_t j) const { return m_localStale[j] != 0; }

    // Made current first, every dirty ancestor before it.
    const Transform* GetWorldTransform(uint32_t j);
    // Made current first.
    const Transform* GetLocalTransform(uint32_t j);
    void UpdateWorldTransform(uint32_t j);
    void UpdateLocalTransform(uint32_t j);

    // Captures the current local transform of every stale joint below i, so that the
    // subtree follows i when it moves instead of staying put in world space.
    void PrepareSubtreeEdit(uint32_t i);
    void SetWorldTransform(uint32_t j, const Transform& t);
    // A rotation shorter than the near-zero length keeps the old one.
    void SetWorldRotation(uint32_t j, const Quaternion& q);
    void SetLocalTransform(uint32_t j, const Transform& t);
    // Descendants are not visited: the caller marks them (MarkAllWorldDirty).
    void SetLocalTransformOnly(uint32_t j, const Transform& t);
    void MarkAllWorldDirty();

    // Moves j under newParent keeping its world transform; false (nothing changed)
    // when newParent is j or lies below it.
    bool Reparent(uint32_t j, int32_t newParent);
    // Whether a is j's parent or an ancestor of it (parents come before children, so the
    // walk stops below a).
    bool IsAncestor(int32_t a, uint32_t j) const;
    // n transforms into the world (asWorld) or the local side; parents copied when given.
    void LoadTransforms(const Transform* transforms, const int32_t* parents, bool asWorld);

private:
    CPose(IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~CPose() override;
    void MarkDescendantsWorldStale(uint32_t j);
    int32_t ValidParent(uint32_t j) const;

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
