#pragma once
// The two stream-output passes every hair shares: the first turns a hair's simulated
// particles into the positions and tangents of its tessellated strands, the second
// gives each tessellated vertex its coordinate frame. The compute programs that count
// and expand the hairs of each clump are made with it and wait for their frame path.
#include "engine/core/Resource.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11HLComputeShader;
class CDX11HLGeometryShader;
class CDX11HLVertexShader;
class CDX11SynergisticGraphicsContext;
class CHairObject;
class IMemoryAllocator;

class CHairTessellator final : public CResource {
public:
    enum E_EXPAND_CONSTANT : std::uint32_t { kHairParams, kInvMaxHairLength, kMaxHairVerts, kWCenter, kEye, kExpandConstants };

    // Null when a program cannot be made or lacks a constant. A null allocator is the
    // system's.
    static CHairTessellator* Create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator);
    void Destroy() override;
    void Release();

    // Records both passes over `hair`'s buffers, leaving no geometry program, resource
    // or stream-output target bound.
    void Tessellate(CDX11SynergisticGraphicsContext* context, CHairObject* hair);

    IMemoryAllocator* m_allocator = nullptr;
    CDX11HLVertexShader* m_passThrough = nullptr;
    CDX11HLGeometryShader* m_positionPass = nullptr;
    CDX11HLGeometryShader* m_framePass = nullptr;
    CDX11HLComputeShader* m_count = nullptr;
    CDX11HLComputeShader* m_expand = nullptr;
    std::uint32_t m_clumpRadius = 0;
    std::uint32_t m_instanceCount = 0;
    std::uint32_t m_expandConstants[kExpandConstants] = {};

private:
    CHairTessellator() = default;
    ~CHairTessellator() override;
};

} // namespace fzgl
