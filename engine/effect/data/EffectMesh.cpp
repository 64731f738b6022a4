/*
 * Builds a mesh container from one forward pass over a stream: header, geometries, then meshes.
 * The container, its geometry table and its mesh table share one block, and each mesh points into
 * the geometry table. For each geometry the callback itself reads the vertex bytes and then the
 * index bytes, so it must take exactly what the descriptions give, or the next record is read from
 * the wrong place. The counts grow only after an entry is complete, which lets Destroy undo a load
 * that stopped halfway.
 */
#include "engine/effect/data/EffectMesh.h"

#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectData.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/VertexStream.h"

#include <new>

namespace fzgl {

// The second number of each row is the byte offset inside one instance: 0, 16, 32, 48 and 56
// within the 64-byte stride. Whatever fills the instance stream must keep to these offsets.
const S_VERTEX_ELEMENT kEffectMeshInstanceLayout[kEffectMeshInstanceElements] = {
    {1, 0, 3, 0, 1, 0}, {1, 16, 3, 0, 2, 0}, {1, 32, 3, 0, 7, 0}, {1, 48, 7, 0, 10, 1}, {1, 56, 7, 0, 5, 3},
};

namespace {

// Draw commands carry the topology in three bits.
constexpr std::uint32_t kMaxEffectMeshTopology = 7;

// Every format other than 1 and 2 counts as 1-byte indices; none is refused here.
std::uint32_t StoredEffectIndexBytes(std::uint32_t format) { return format == 2 ? 4u : (format == 1 ? 2u : 1u); }

// The length comes from the array type, so buffer and request can't disagree. A short read is a
// failure.
template <std::uint32_t N>
bool ReadEffectMeshBytes(IInputStream* stream, std::uint8_t (&bytes)[N]) {
    return stream->Read(bytes, 0, N) == N;
}

// Static GPU buffers filled from the stream. Indices are checked against the vertex
// count (the GPU would read past the vertices), and 1-byte indices, which no index
// buffer format holds, are widened to 16 bits.
class CCreateEffectMeshContainerCallBack final : public ICreateEffectMeshContainerCallBack {
public:
    explicit CCreateEffectMeshContainerCallBack(IMemoryAllocator* allocator) : m_allocator(allocator) {}

    bool CreateVertexBuffer(S_EFFECT_MESH_VERTEX_OUT* out, std::uint64_t* bytesRead, const std::uint32_t desc[2],
                            IInputStream* stream, CDX11GraphicsDevice* device) override {
        *bytesRead = 0;
        // The product needs 64 bits: 65537 vertices of stride 65536 would wrap to 65536 bytes and
        // pass the cap.
        const std::uint64_t size = std::uint64_t{desc[0]} * desc[1];
        if (size == 0 || size > kMaxEffectMeshBufferBytes) return false;
        CDX11VertexStream* vertices = device->CreateVertexStream(nullptr, size, 0);
        if (!vertices) return false;
        void* data = nullptr;
        vertices->LockAll(&data, 1);
        // Without a mapped pointer nothing is read, bytesRead stays 0 and the final comparison
        // reports the failure.
        if (data) {
            *bytesRead = stream->Read(data, 0, size);
            vertices->Unlock();
        }
        *out = {vertices, 0};
        // The stream is already in out, even after a short read, so the caller has to release it
        // on false.
        return *bytesRead == size;
    }

    bool CreateIndexBuffer(S_EFFECT_MESH_INDEX_OUT* out, std::uint64_t* bytesRead, const std::uint32_t desc[2],
                           std::uint32_t vertexCount, IInputStream* stream, CDX11GraphicsDevice* device) override {
        *bytesRead = 0;
        const std::uint32_t stored = StoredEffectIndexBytes(desc[1]);
        // Bytes per index in the finished buffer: 4 stays 4, while 2 and 1 both become 2.
        const std::uint32_t kept = stored == 4 ? 4u : 2u;
        const std::uint64_t size = std::uint64_t{desc[0]} * stored;
        if (size == 0 || size > kMaxEffectMeshBufferBytes) return false;
        auto* bytes = static_cast<std::uint8_t*>(AllocEffectBlock(m_allocator, std::uint64_t{desc[0]} * kept));
        if (!bytes) return false;
        // Read into the tail so that widening can run front to back in place.
        std::uint8_t* read = bytes + std::uint64_t{desc[0]} * kept - size;
        *bytesRead = stream->Read(read, 0, size);
        bool valid = *bytesRead == size;
        // Three 1-byte indices get a 6-byte block and are read into bytes 3 to 5. Index 0 goes
        // from byte 3 to 0-1, index 1 from 4 to 2-3, index 2 from 5 to 4-5, so no write reaches a
        // byte still to be read. Indices of 2 bytes start at the block's front and are written
        // back onto themselves.
        for (std::uint64_t i = 0; valid && i < desc[0]; ++i) {
            const std::uint32_t index = stored == 4 ? EffectU32(read + 4 * i)
                                                    : (stored == 2 ? EffectU16(read + 2 * i) : read[i]);
            if (index >= vertexCount) valid = false;
            else if (kept == 2) SetEffectU16(bytes + 2 * i, static_cast<std::uint16_t>(index));
        }
        // The format passed on uses the file's codes, 2 for 4-byte and 1 for 2-byte indices;
        // widened 1-byte indices therefore go out as 1.
        CDX11IndexStream* indices =
            valid ? device->CreateIndexStream(bytes, std::uint64_t{desc[0]} * kept, kept == 4 ? 2u : 1u, 0) : nullptr;
        m_allocator->Free(bytes);
        *out = {indices, 0};
        return indices != nullptr;
    }

private:
    // Used only for the temporary index block, which is freed before CreateIndexBuffer returns.
    IMemoryAllocator* m_allocator;
};

} // namespace

// The geometry is written only on success, so a failed call leaves the caller's entry as it was.
bool ReadEffectMeshGeometry(S_EFFECT_MESH_GEOMETRY* geometry, CDX11GraphicsDevice* device, IInputStream* stream,
                            ICreateEffectMeshContainerCallBack* callbacks) {
    std::uint8_t word[4];
    if (!ReadEffectMeshBytes(stream, word)) return false;
    const std::uint32_t fileElements = EffectU32(word);
    // This bound keeps the fixed array below large enough: 5 instance elements plus at most 11
    // from the file.
    if (fileElements > kMaxEffectMeshFileElements) return false;
    S_VERTEX_ELEMENT elements[kEffectMeshInstanceElements + kMaxEffectMeshFileElements];
    for (std::uint32_t e = 0; e < kEffectMeshInstanceElements; ++e) elements[e] = kEffectMeshInstanceLayout[e];
    for (std::uint32_t e = 0; e < fileElements; ++e) {
        std::uint8_t b[8];
        if (!ReadEffectMeshBytes(stream, b)) return false;
        // The mesh's own data is always stream 0, whatever the file says.
        elements[kEffectMeshInstanceElements + e] = {0, static_cast<std::int16_t>(EffectU16(b + 2)), b[4], b[5], b[6], b[7]};
    }
    std::uint8_t descs[16];
    if (!ReadEffectMeshBytes(stream, descs)) return false;
    const std::uint32_t vertexDesc[2] = {EffectU32(descs), EffectU32(descs + 4)};
    const std::uint32_t indexDesc[2] = {EffectU32(descs + 8), EffectU32(descs + 12)};
    CDX11VertexDeclaration* declaration =
        device->CreateVertexDeclaration(elements, kEffectMeshInstanceElements + fileElements);
    if (!declaration) return false;
    std::uint64_t scratch = 0;
    S_EFFECT_MESH_VERTEX_OUT vertices{nullptr, 0};
    if (!callbacks->CreateVertexBuffer(&vertices, &scratch, vertexDesc, stream, device)) {
        // A callback may fail and still hand back a stream, as the default one does after a short
        // read.
        if (vertices.stream) ReleaseRefLocked(vertices.stream);
        ReleaseRefLocked(declaration);
        return false;
    }
    S_EFFECT_MESH_INDEX_OUT indices{nullptr, 0};
    // The vertex count goes along as the limit for index values, so the vertex description must be
    // read first.
    if (!callbacks->CreateIndexBuffer(&indices, &scratch, indexDesc, vertexDesc[0], stream, device)) {
        if (indices.stream) ReleaseRefLocked(indices.stream);
        ReleaseRefLocked(vertices.stream);
        ReleaseRefLocked(declaration);
        return false;
    }
    *geometry = {declaration, vertices.stream, indices.stream, vertexDesc[1], vertices.offset, indices.start,
                 vertexDesc[0], indexDesc[0]};
    return true;
}

bool ReadEffectMeshPart(S_EFFECT_MESH_PART* part, const CEffectMeshContainer& container, IInputStream* stream) {
    std::uint8_t b[16];
    if (!ReadEffectMeshBytes(stream, b)) return false;
    const std::uint32_t geometryIndex = EffectU32(b);
    const std::uint32_t topology = EffectU32(b + 4);
    // The container's count must already cover the geometries a mesh may name, which is why all
    // geometries are loaded before the first mesh.
    if (geometryIndex >= container.m_geometryCount || topology > kMaxEffectMeshTopology) return false;
    S_EFFECT_MESH_GEOMETRY* geometry = &container.m_geometries[geometryIndex];
    const std::uint16_t first = EffectU16(b + 12), count = EffectU16(b + 14);
    // The sum is taken in 32 bits: first 65535 with count 2 gives 65537, where 16 bits would give
    // 1 and pass.
    if (std::uint32_t{first} + count > geometry->indexCount) return false;
    *part = {geometry, topology, EffectU16(b + 8), EffectU16(b + 10), first, count};
    return true;
}

// Accepts a partly filled entry. Clearing it afterwards makes a second call do nothing.
void ReleaseEffectMeshGeometry(S_EFFECT_MESH_GEOMETRY* geometry) {
    if (geometry->declaration) ReleaseRefLocked(geometry->declaration);
    if (geometry->vertices) ReleaseRefLocked(geometry->vertices);
    if (geometry->indices) ReleaseRefLocked(geometry->indices);
    *geometry = {};
}

CEffectMeshContainer* CEffectMeshContainer::CreateEffectMeshContainer(CDX11GraphicsDevice* device, IInputStream* stream,
                                                                      IMemoryAllocator* allocator,
                                                                      ICreateEffectMeshContainerCallBack* callback) {
    allocator = EffectAllocatorOrSystem(allocator);
    if (!device || !stream || !allocator) return nullptr;
    std::uint8_t head[16];
    if (!ReadEffectMeshBytes(stream, head)) return nullptr;
    if (EffectU32(head) != kEffectMeshMagic || EffectU32(head + 4) != 0) return nullptr;
    const std::uint32_t geometries = EffectU16(head + 12), meshes = EffectU16(head + 14);
    // Rounding up to 16 keeps the tables behind the object aligned; 40 bytes would become 48.
    const std::uint64_t objectBytes = (sizeof(CEffectMeshContainer) + 15) & ~std::uint64_t{15};
    const std::uint64_t geometryBytes = (geometries * sizeof(S_EFFECT_MESH_GEOMETRY) + 15) & ~std::uint64_t{15};
    auto* block = static_cast<std::uint8_t*>(
        AllocEffectBlock(allocator, objectBytes + geometryBytes + meshes * sizeof(S_EFFECT_MESH_PART)));
    if (!block) return nullptr;
    // The object sits at the very start of the block, so freeing its address frees the tables too.
    auto* container = new (block) CEffectMeshContainer;
    container->m_refCount = 1;
    container->m_allocator = allocator;
    container->m_geometries = reinterpret_cast<S_EFFECT_MESH_GEOMETRY*>(block + objectBytes);
    container->m_meshes = reinterpret_cast<S_EFFECT_MESH_PART*>(block + objectBytes + geometryBytes);
    CCreateEffectMeshContainerCallBack defaultCallback(allocator);
    ICreateEffectMeshContainerCallBack* callbacks = callback ? callback : &defaultCallback;
    bool ok = true;
    for (std::uint32_t g = 0; ok && g < geometries; ++g) {
        ok = ReadEffectMeshGeometry(&container->m_geometries[g], device, stream, callbacks);
        // A geometry that failed has released its own parts and stays uncounted, so Destroy does
        // not touch it.
        if (ok) container->m_geometryCount = g + 1;
    }
    for (std::uint32_t m = 0; ok && m < meshes; ++m) {
        ok = ReadEffectMeshPart(&container->m_meshes[m], *container, stream);
        if (ok) container->m_meshCount = m + 1;
    }
    // Destroy is called directly, whatever the reference count, because nobody else has seen the
    // container yet.
    if (!ok) {
        container->Destroy();
        return nullptr;
    }
    return container;
}

void CEffectMeshContainer::Destroy() {
    for (std::uint32_t g = 0; g < m_geometryCount; ++g) ReleaseEffectMeshGeometry(&m_geometries[g]);
    // The allocator is copied out first because the member is gone once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectMeshContainer();
    allocator->Free(this);
}

} // namespace fzgl
