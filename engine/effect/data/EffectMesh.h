#pragma once
// Effect mesh files ("ME1G", version 0): the small meshes mesh particles draw. Each
// geometry becomes a vertex declaration (five per-instance elements on stream 1, then
// the file's own on stream 0), a vertex buffer and an index buffer; each mesh is a
// range of one geometry's indices with its topology. Buffers come from a callback
// object so that an owner may place them; the default one makes static GPU buffers.
#include "engine/core/Resource.h"
#include "engine/graphics/VertexDeclaration.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11IndexStream;
class CDX11VertexStream;
class IInputStream;
class IMemoryAllocator;

constexpr std::uint32_t kEffectMeshMagic = 0x4731454Du; // "ME1G"
constexpr std::uint32_t kMaxEffectMeshFileElements = 11;
constexpr std::uint32_t kEffectMeshInstanceElements = 5;
constexpr std::uint32_t kEffectMeshInstanceStride = 64;
// One geometry's vertex or index bytes: a damaged count must not ask for gigabytes.
constexpr std::uint64_t kMaxEffectMeshBufferBytes = 64ull << 20;

extern const S_VERTEX_ELEMENT kEffectMeshInstanceLayout[kEffectMeshInstanceElements];

struct S_EFFECT_MESH_VERTEX_OUT {
    CDX11VertexStream* stream;
    std::uint32_t offset;
};
struct S_EFFECT_MESH_INDEX_OUT {
    CDX11IndexStream* stream;
    std::uint32_t start;
};

class ICreateEffectMeshContainerCallBack {
public:
    virtual ~ICreateEffectMeshContainerCallBack() = default;
    // desc {vertex count V, stride S}; reads V x S bytes from the stream.
    virtual bool CreateVertexBuffer(S_EFFECT_MESH_VERTEX_OUT* out, std::uint64_t* bytesRead, const std::uint32_t desc[2],
                                    IInputStream* stream, CDX11GraphicsDevice* device) = 0;
    // desc {index count I, format F (2: 4 bytes, 1: 2 bytes, else 1 byte)}; also given
    // the geometry's vertex count, which no index may reach.
    virtual bool CreateIndexBuffer(S_EFFECT_MESH_INDEX_OUT* out, std::uint64_t* bytesRead, const std::uint32_t desc[2],
                                   std::uint32_t vertexCount, IInputStream* stream, CDX11GraphicsDevice* device) = 0;
};

struct S_EFFECT_MESH_GEOMETRY {
    CDX11VertexDeclaration* declaration;
    CDX11VertexStream* vertices;
    CDX11IndexStream* indices;
    std::uint32_t stride;
    std::uint32_t vertexOffset;
    std::uint32_t indexStart;
    std::uint32_t vertexCount;
    std::uint32_t indexCount;
};

struct S_EFFECT_MESH_PART {
    S_EFFECT_MESH_GEOMETRY* geometry;
    std::uint32_t topology;
    std::uint16_t value0;
    std::uint16_t value1;
    std::uint16_t firstIndex;
    std::uint16_t indexCount;
};

class CEffectMeshContainer final : public CSafeResource {
public:
    // Null on a missing stream, device or allocator, a refused header, no memory or any
    // refused geometry or mesh; nothing stays allocated.
    static CEffectMeshContainer* CreateEffectMeshContainer(CDX11GraphicsDevice* device, IInputStream* stream,
                                                           IMemoryAllocator* allocator,
                                                           ICreateEffectMeshContainerCallBack* callback);
    // Releases every geometry's declaration and buffers, then frees the block.
    void Destroy() override;

    std::uint32_t m_geometryCount = 0;
    std::uint32_t m_meshCount = 0;
    IMemoryAllocator* m_allocator = nullptr;
    S_EFFECT_MESH_GEOMETRY* m_geometries = nullptr;
    S_EFFECT_MESH_PART* m_meshes = nullptr;
};

// A failure releases what this geometry made, in reverse order.
bool ReadEffectMeshGeometry(S_EFFECT_MESH_GEOMETRY* geometry, CDX11GraphicsDevice* device, IInputStream* stream,
                            ICreateEffectMeshContainerCallBack* callbacks);
// False on a short read, a geometry index at or above the count, a range past the
// geometry's indices or a topology the draw command cannot carry.
bool ReadEffectMeshPart(S_EFFECT_MESH_PART* part, const CEffectMeshContainer& container, IInputStream* stream);
void ReleaseEffectMeshGeometry(S_EFFECT_MESH_GEOMETRY* geometry);

} // namespace fzgl
