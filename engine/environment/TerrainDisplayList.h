#pragma once
// One view's choice of terrain patches: the view it was chosen for, the horizontal depth
// plane the levels were chosen by, and the entries front to back. One allocation of a
// fixed capacity (the terrain's leaf count): nothing grows per frame.
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"
#include "engine/shader/SceneInputs.h"

#include <cstdint>

namespace fzgl {

class IMemoryAllocator;
class COccluder;
struct S_TERRAIN_NODE;
struct S_TERRAIN_PATCH;

struct S_TERRAIN_ENTRY {
    const S_TERRAIN_NODE* node;
    const S_TERRAIN_PATCH* patch;
    float minDepth, maxDepth;
};

class CTerrainDisplayList final : public CResource {
public:
    static CTerrainDisplayList* Create(std::uint32_t capacity, IMemoryAllocator* allocator);
    void Release();
    void Destroy() override;

    void SetMorphRatio(float ratio);  // clamped to 0..1
    float GetMorphRatio() const { return m_morphRatio; }
    void Clear() { m_count = 0; }
    float GetMinDepth(std::uint32_t i) const { return m_entries[i].minDepth; }
    float GetMaxDepth(std::uint32_t i) const { return m_entries[i].maxDepth; }
    const S_TERRAIN_PATCH* GetEntryPatch(std::uint32_t i) const { return m_entries[i].patch; }
    std::uint32_t GetQuadrant() const { return m_quadrant; }
    bool Append(const S_TERRAIN_ENTRY& entry);

    // Drops the entries the occlusion set hides (none without a set), keeping the order;
    // true while the list is below its capacity.
    bool CullOccluded(const COccluder* occluders);

    // The draw's distance class of entry i at patch level `level` (1 near, 2 morphing,
    // 3 far) and the morph constants whose dot with a terrain point, less nothing, gives
    // (depth - S) x k.
    std::uint32_t GetMorphConstants(std::uint32_t i, Vector4* constants) const;

    IMemoryAllocator* m_allocator = nullptr;
    S_CAMERA m_camera{};
    Matrix44 m_world{};
    Vector4 m_depthPlane{};     // horizontal view direction, w = -(direction . eye)
    Vector4 m_absDepthPlane{};
    std::uint32_t m_capacity = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_quadrant = 0;  // bit 0 direction x negative, bit 1 direction z negative
    float m_rootRange = 0.0f;
    float m_morphRatio = 2.0f / 3.0f;
    std::uint32_t m_flags = 0;  // bit 0 the world matrix is not the identity
    S_TERRAIN_ENTRY* m_entries = nullptr;

private:
    CTerrainDisplayList() = default;
    ~CTerrainDisplayList() override = default;
};

}  // namespace fzgl
