/*
 * Creates a model's vertex and index streams from a file stream, makes empty and cloned model
 * records, prepares a model for instanced drawing and frees it all again. Ownership runs on
 * reference counts: each model holds one reference to every stream and declaration its records
 * name, and the destructor gives them back. A clone shares its source's arrays, so it also holds
 * the source itself. Instancing swaps the layout list for an extended one only after every step
 * has succeeded.
 */
#include "engine/model/ModelData.h"

#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/IndexStream.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"

#include <cstring>
#include <new>

namespace fzgl {

// Makes a stream of stride * vertexCount bytes and reads the file straight into its locked memory.
// On failure the record is untouched and *bytesRead stays 0.
bool ICreateModelDataCallBack::CreateVertexBuffer(S_MODEL_VERTEX_BUFFER* record, std::uint32_t* bytesRead,
                                                  const S_MODEL_VERTEX_BUFFER_HEADER& header, IInputStream* stream,
                                                  CDX11GraphicsDevice* device) {
    *bytesRead = 0;
    // Multiplied in 64 bits, so that a product too large for the 32-bit *bytesRead is refused
    // below instead of wrapping to a small size.
    const std::uint64_t size = std::uint64_t{header.stride} * header.vertexCount;
    if (!device || size == 0 || size > 0xFFFFFFFFu) return false;
    CDX11VertexStream* vertices = device->CreateVertexStream(nullptr, size, header.usage ? 1u : 0u);
    if (!vertices) return false;
    void* data = nullptr;
    LockVertexBuffer(&data, 1, vertices);
    const bool read = data && stream->Read(data, 0, size) == size;
    // Unlocked even after a short read, because the stream must not stay locked when it is
    // released or handed to the record.
    if (data) UnlockVertexBuffer(vertices);
    if (!read) {
        ReleaseRefLocked(vertices);
        return false;
    }
    record->stride = header.stride;
    record->offset = 0;
    // The reference from the stream's creation passes to the record, and ReleaseGpuObjects gives
    // it back later.
    record->stream = vertices;
    *bytesRead = static_cast<std::uint32_t>(size);
    return true;
}

// Works as CreateVertexBuffer does, for indices of 16 or 32 bits: 300 indices of width 16 are 600
// bytes. Any other width is refused before a stream is made.
bool ICreateModelDataCallBack::CreateIndexBuffer(S_MODEL_INDEX_BUFFER* record, std::uint32_t* bytesRead,
                                                 const S_MODEL_INDEX_BUFFER_HEADER& header, IInputStream* stream,
                                                 CDX11GraphicsDevice* device) {
    *bytesRead = 0;
    const std::uint64_t size = std::uint64_t{header.width / 8} * header.indexCount;
    if (!device || (header.width != 16 && header.width != 32) || size == 0 || size > 0xFFFFFFFFu) return false;
    // The third argument is the width in 16-bit units: 1 for 16-bit indices, 2 for 32-bit ones.
    CDX11IndexStream* indices = device->CreateIndexStream(nullptr, size, header.width / 16, header.usage ? 1u : 0u);
    if (!indices) return false;
    void* data = nullptr;
    indices->LockAll(&data, 1);
    // A short read would leave indices the file never held: the buffer is refused.
    const bool read = data && stream->Read(data, 0, size) == size;
    if (data) indices->Unlock();
    if (!read) {
        ReleaseRefLocked(indices);
        return false;
    }
    record->firstIndex = 0;
    record->stream = indices;
    *bytesRead = static_cast<std::uint32_t>(size);
    return true;
}

// CreateVertexBuffer locks through this method and UnlockVertexBuffer, while CreateIndexBuffer
// locks its stream directly.
void ICreateModelDataCallBack::LockVertexBuffer(void** data, std::uint32_t flags, CDX11VertexStream* stream) {
    stream->LockAll(data, flags);
}

void ICreateModelDataCallBack::UnlockVertexBuffer(CDX11VertexStream* stream) { stream->Unlock(); }

std::uint32_t ICreateModelDataCallBack::HashName(const char* name, std::uint32_t limit) {
    // The qualifier is needed: the plain name would find this method first and call itself without
    // end.
    return fzgl::HashName(name, limit);
}

bool ICreateModelDataCallBack::NamesEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

namespace {

// Null comes back only when no allocator was given and the system is missing or has none;
// CreateEmpty then fails.
IMemoryAllocator* ModelAllocatorOrSystem(IMemoryAllocator* allocator) {
    if (allocator) return allocator;
    CDX11System* system = GetSystem();
    return system ? system->m_allocator : nullptr;
}

} // namespace

// Builds a model in a zeroed block, with a single reference that belongs to the caller. The
// allocator is remembered because Destroy returns the block to it.
CModelData* CModelData::CreateEmpty(IMemoryAllocator* allocator) {
    allocator = ModelAllocatorOrSystem(allocator);
    if (!allocator) return nullptr;
    void* block = allocator->AllocAlignedZeroed(sizeof(CModelData), 16, S_ALLOC_INFO{kModelAllocTag, 0, 0});
    if (!block) return nullptr;
    CModelData* model = new (block) CModelData();
    model->m_refCount = 1;
    model->m_allocator = allocator;
    return model;
}

// Copies counts and array pointers, not the arrays, so the clone reads the same records as its
// source. Every shared stream and declaration gets one more reference, to match the one the
// clone's destructor releases.
CModelData* CModelData::Clone(CModelData* source) {
    if (!source) return nullptr;
    CModelData* clone = CreateEmpty(source->m_allocator);
    if (!clone) return nullptr;
    clone->m_boxMin = source->m_boxMin;
    clone->m_boxMax = source->m_boxMax;
    clone->m_meshGroupCount = source->m_meshGroupCount;
    clone->m_meshGroups = source->m_meshGroups;
    std::memcpy(clone->m_groupCount, source->m_groupCount, sizeof(clone->m_groupCount));
    std::memcpy(clone->m_firstGroup, source->m_firstGroup, sizeof(clone->m_firstGroup));
    clone->m_indexBufferCount = source->m_indexBufferCount;
    clone->m_indexBuffers = source->m_indexBuffers;
    clone->m_vertexBufferCount = source->m_vertexBufferCount;
    clone->m_vertexBuffers = source->m_vertexBuffers;
    clone->m_layoutCount = source->m_layoutCount;
    clone->m_layouts = source->m_layouts;
    clone->m_matrixCount = source->m_matrixCount;
    clone->m_matrices = source->m_matrices;
    clone->m_paletteCount = source->m_paletteCount;
    clone->m_palettes = source->m_palettes;
    clone->m_formatCount = source->m_formatCount;
    clone->m_formats = source->m_formats;
    clone->m_paramSetCount = source->m_paramSetCount;
    clone->m_paramSets = source->m_paramSets;
    clone->m_materialCount = source->m_materialCount;
    clone->m_materials = source->m_materials;
    clone->m_submeshCount = source->m_submeshCount;
    clone->m_submeshes = source->m_submeshes;
    clone->m_collision = source->m_collision;
    clone->m_nuno2 = source->m_nuno2;
    clone->m_nuno1 = source->m_nuno1;
    clone->m_nunv = source->m_nunv;
    clone->m_extra = source->m_extra;
    clone->m_nuns = source->m_nuns;
    clone->m_geometryVersion = source->m_geometryVersion;
    clone->m_skeletonCount = source->m_skeletonCount;
    std::memcpy(clone->m_skeletons, source->m_skeletons, sizeof(clone->m_skeletons));
    std::memcpy(clone->m_skeletonJoints, source->m_skeletonJoints, sizeof(clone->m_skeletonJoints));
    for (std::uint32_t i = 0; i < clone->m_indexBufferCount; ++i) {
        if (clone->m_indexBuffers[i].stream) AddRefLocked(clone->m_indexBuffers[i].stream);
    }
    for (std::uint32_t i = 0; i < clone->m_vertexBufferCount; ++i) {
        if (clone->m_vertexBuffers[i].stream) AddRefLocked(clone->m_vertexBuffers[i].stream);
    }
    for (std::uint32_t i = 0; i < clone->m_layoutCount; ++i) {
        if (clone->m_layouts[i].declaration) AddRefLocked(clone->m_layouts[i].declaration);
    }
    // The shared arrays are not the clone's to free, so it keeps the source alive until its own
    // destructor has finished with them.
    AddRefLocked(source);
    clone->m_source = source;
    return clone;
}

// The smallest repeat limit among the index streams decides: limits of 64 and 32 give 32. A model
// without index streams has no limit and returns 0xFFFFFFFF.
std::uint32_t CModelData::GetMaxInstanceCount() const {
    std::uint32_t most = 0xFFFFFFFFu;
    for (std::uint32_t i = 0; i < m_indexBufferCount; ++i) {
        const CDX11IndexStream* stream = m_indexBuffers[i].stream;
        if (!stream) continue;
        const std::uint32_t limit = stream->GetRepeatLimit();
        if (limit < most) most = limit;
    }
    return most;
}

namespace {

// Bytes of each vertex element type, by the element's type number.
constexpr std::uint8_t kElementTypeBytes[31] = {4, 8, 12, 16, 2, 4, 4, 8, 8, 16, 4, 8, 4, 4, 4, 1,
                                                2, 2, 4, 3, 6, 2, 2, 2, 3, 6, 3, 6, 9, 6, 4};
constexpr std::uint32_t kMaxInstanceStreams = 4;
constexpr std::uint32_t kStreamNumbers = 32;

} // namespace

// A stream count of zero is also what lets SetUpInstancing run again. The layout list is not
// touched here.
void CModelData::UnsetInstancing() {
    std::memset(m_instanceStreams, 0xFF, sizeof(m_instanceStreams));
    std::memset(m_instanceStrides, 0, sizeof(m_instanceStrides));
    m_instanceStreamCount = 0;
}

// Derives instance streams and strides from the elements, replicates the index streams for the
// capacity, then extends every layout's declaration. A false result leaves m_layouts as it was.
bool CModelData::SetUpInstancing(const S_VERTEX_ELEMENT* elements, std::uint32_t count, std::uint32_t capacity,
                                 std::uint32_t usage) {
    // A model already set up is refused with its state kept. The capacity limit comes from the
    // 16-bit field that stores it.
    if (m_instanceStreamCount != 0 || !elements || count == 0 || count > kMaxVertexElements || capacity == 0 ||
        capacity > 0xFFFFu) {
        return false;
    }
    std::uint32_t strides[kStreamNumbers] = {};
    bool marked[kStreamNumbers] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        const S_VERTEX_ELEMENT& e = elements[i];
        // Stream and type are used as array indices below, so both are checked first.
        if (e.stream < 0 || static_cast<std::uint32_t>(e.stream) >= kStreamNumbers || e.offset < 0 ||
            e.type >= sizeof(kElementTypeBytes)) {
            return false;
        }
        marked[e.stream] = true;
        // A stream's stride is the furthest end of its elements, in whatever order they come:
        // three 16-byte elements at offsets 0, 16 and 32 give 48.
        const std::uint32_t end = static_cast<std::uint32_t>(e.offset) + kElementTypeBytes[e.type];
        if (end > strides[e.stream]) strides[e.stream] = end;
    }
    std::uint32_t streams = 0;
    for (std::uint32_t s = 0; s < kStreamNumbers; ++s) {
        if (!marked[s]) continue;
        // A fifth distinct stream does not fit. Four entries are already written by then, so they
        // are cleared before the refusal.
        if (streams == kMaxInstanceStreams) {
            UnsetInstancing();
            return false;
        }
        // Streams are packed in ascending number: elements on streams 5 and 2 fill entry 0 with 2
        // and entry 1 with 5.
        m_instanceStreams[streams] = static_cast<std::uint8_t>(s);
        m_instanceStrides[streams] = static_cast<std::uint16_t>(strides[s]);
        ++streams;
    }
    m_instanceStreamCount = static_cast<std::uint8_t>(streams);
    for (std::uint32_t i = 0; i < m_indexBufferCount; ++i) {
        CDX11IndexStream* stream = m_indexBuffers[i].stream;
        // A stream that already holds enough copies is left alone: 100 copies serve a capacity of
        // 64.
        if (stream && stream->m_copies < capacity && !ReplicateIndexStream(stream, capacity, usage)) {
            UnsetInstancing();
            return false;
        }
    }
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (m_layoutCount && !device) {
        UnsetInstancing();
        return false;
    }
    S_MODEL_VERTEX_LAYOUT* layouts = nullptr;
    if (m_layoutCount) {
        layouts = static_cast<S_MODEL_VERTEX_LAYOUT*>(m_allocator->AllocAlignedZeroed(
            sizeof(S_MODEL_VERTEX_LAYOUT) * m_layoutCount, 16, S_ALLOC_INFO{kModelAllocTag, 0, 0}));
        if (!layouts) {
            UnsetInstancing();
            return false;
        }
    }
    // Frees the list an earlier failed attempt left behind.
    if (m_extraLayouts) m_allocator->Free(m_extraLayouts);
    m_extraLayouts = layouts;
    bool made = true;
    for (std::uint32_t i = 0; i < m_layoutCount; ++i) {
        layouts[i] = m_layouts[i];
        // The copied pointer carries no reference of its own. Clearing it means that the cleanup
        // after a failure releases only declarations made in this loop.
        layouts[i].declaration = nullptr;
        const CDX11VertexDeclaration* own = m_layouts[i].declaration;
        if (!own) continue;
        S_VERTEX_ELEMENT ownElements[kMaxVertexElements];
        const std::uint32_t ownCount = own->GetElements(ownElements);
        for (std::uint32_t k = 0; k < ownCount; ++k) {
            // An instance stream may not share a number with a stream of the layout itself: a
            // layout that uses streams 0 and 1 fails against an instance stream 1. Once made is
            // false, no further declaration is created.
            for (std::uint32_t s = 0; s < streams; ++s) made = made && ownElements[k].stream != m_instanceStreams[s];
        }
        if (made) layouts[i].declaration = device->ExtendVertexDeclaration(own, elements, count);
        made = made && layouts[i].declaration;
    }
    if (!made) {
        // The list stays allocated until the model goes; the declarations made go now.
        for (std::uint32_t i = 0; i < m_layoutCount; ++i) {
            if (layouts[i].declaration) ReleaseRefLocked(layouts[i].declaration);
            layouts[i].declaration = nullptr;
        }
        UnsetInstancing();
        return false;
    }
    // The new declarations come with their creator's reference, which the list keeps.
    for (std::uint32_t i = 0; i < m_layoutCount; ++i) {
        // The old references are dropped only now, when no step can fail any more; until here
        // m_layouts has stayed usable.
        if (m_layouts[i].declaration) ReleaseRefLocked(m_layouts[i].declaration);
    }
    m_layouts = layouts;
    m_instanceCapacity = static_cast<std::uint16_t>(capacity);
    return true;
}

// Gives back one reference per stream and declaration. The pointers are not cleared, so it may run
// only once for a model, from the destructor.
void CModelData::ReleaseGpuObjects() {
    for (std::uint32_t i = 0; i < m_indexBufferCount; ++i) {
        if (m_indexBuffers[i].stream) ReleaseRefLocked(m_indexBuffers[i].stream);
    }
    for (std::uint32_t i = 0; i < m_layoutCount; ++i) {
        if (m_layouts[i].declaration) ReleaseRefLocked(m_layouts[i].declaration);
    }
    for (std::uint32_t i = 0; i < m_vertexBufferCount; ++i) {
        if (m_vertexBuffers[i].stream) ReleaseRefLocked(m_vertexBuffers[i].stream);
    }
}

CModelData::~CModelData() {
    // Must come first. The layouts it walks may lie in m_extraLayouts, and a clone's arrays belong
    // to m_source, so freeing either earlier would leave it reading released memory.
    ReleaseGpuObjects();
    if (m_extraLayouts) m_allocator->Free(m_extraLayouts);
    if (m_source) ReleaseRefLocked(m_source);
}

void CModelData::Destroy() {
    // Read before the destructor runs, because the member may not be used once the object's
    // lifetime has ended.
    IMemoryAllocator* allocator = m_allocator;
    this->~CModelData();
    // Both a loaded model and a bare record start their allocator block.
    allocator->Free(this);
}

} // namespace fzgl
