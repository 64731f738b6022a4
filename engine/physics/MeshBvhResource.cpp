/*
 * Turns a mesh image, read from a stream or copied from memory, into a collision resource held in
 * one allocation: the object at the front, the image behind it and, if asked for, triangle planes
 * after that. Both routes end in Adopt, which validates the image before the object is built. The
 * queries then read through the view that validation filled in, so the image must live as long as
 * the object does.
 */
#include "engine/physics/MeshBvhResource.h"

#include <cstring>
#include <new>

#include "engine/core/MemoryAllocator.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionDataImage.h"

namespace fzgl {

namespace {

// Byte position in the image of a 32-bit field giving where the planes start, counted from the
// image's first byte; 0 means there are none.
constexpr uint32_t kMeshPlaneOffsetField = 40;

// Rounds up to the next multiple of 16: 100 becomes 112, and 112 stays.
uint64_t MeshPlaneStart(uint64_t total) { return (total + 15u) & ~uint64_t(15); }

}  // namespace

// Reads the first eight bytes, so the caller must have at least that many.
bool CMeshBvhResource::IsHeader(const uint8_t* h) {
    return h[0] == 'H' && h[1] == 'V' && h[2] == 'B' && h[3] == '_' && ReadImageU32(h + 4) >= kMeshImageMinVersion;
}

// Takes over the block: on failure it is freed here and the caller must not use it again. With
// computePlanes set, the block must already have room behind the image for the padding and the
// planes.
CMeshBvhResource* CMeshBvhResource::Adopt(uint8_t* block, uint64_t length, IMemoryAllocator* allocator,
                                          bool computePlanes) {
    uint8_t* image = block + GetHeadSize();
    S_MESH_VIEW view;
    if (ValidateMeshImage(image, length, &view) != MeshImageError::None) {
        allocator->Free(block);
        return nullptr;
    }
    // The object is built at the very start of the block, so its address is the one Destroy hands
    // back to the allocator.
    auto* mesh = new (block) CMeshBvhResource();
    mesh->m_refCount = 1;
    mesh->m_allocator = allocator;
    mesh->m_view = view;
    // A plane offset in a file names nothing this program wrote: it is cleared.
    WriteImageU32(image + kMeshPlaneOffsetField, 0);
    if (computePlanes) {
        const uint64_t at = MeshPlaneStart(view.length);
        auto* planes = reinterpret_cast<S_PLANE*>(image + at);
        ComputeMeshPlanes(view, planes);
        mesh->m_view.planes = planes;
        WriteImageU32(image + kMeshPlaneOffsetField, uint32_t(at));
    }
    return mesh;
}

CMeshBvhResource* CMeshBvhResource::Load(IInputStream* stream, IMemoryAllocator* allocator) {
    allocator = ChooseCollisionAllocator(allocator);
    uint64_t total = 0;
    uint8_t* block = ReadCollisionImage(stream, allocator, GetHeadSize(), kMeshImageHeaderSize, 12, 0xFFFFFFFFu,
                                        &CMeshBvhResource::IsHeader, &total);
    if (block == nullptr) return nullptr;
    // No planes are computed on this route, so the plane offset stays cleared.
    return Adopt(block, total, allocator, false);
}

CMeshBvhResource* CMeshBvhResource::Load(IInputStream* stream, CCollisionContext* context) {
    IMemoryAllocator* allocator = ContextAllocator(context);
    return allocator != nullptr ? Load(stream, allocator) : nullptr;
}

// The caller's image is only read and copied, and remains the caller's.
CMeshBvhResource* CMeshBvhResource::CreateFromImage(const uint8_t* image, uint64_t length,
                                                    IMemoryAllocator* allocator, bool computePlanes) {
    allocator = ChooseCollisionAllocator(allocator);
    if (allocator == nullptr || image == nullptr || length < kMeshImageHeaderSize || !IsHeader(image)) return nullptr;
    // Checked before the size of anything is taken from it.
    S_MESH_VIEW source;
    if (ValidateMeshImage(image, length, &source) != MeshImageError::None) return nullptr;
    const uint64_t total = source.length;
    // Padding up to the aligned start plus 16 bytes a triangle. An image of 100 bytes with 10
    // triangles needs 12 + 160 = 172 more.
    const uint64_t planes = computePlanes ? MeshPlaneStart(total) - total + 16u * uint64_t(source.triangleCount) : 0;
    const S_ALLOC_INFO info{kCollisionDataTag, 0, 0};
    auto* block = static_cast<uint8_t*>(allocator->AllocAligned(GetHeadSize() + total + planes, 16, info));
    if (block == nullptr) return nullptr;
    std::memcpy(block + GetHeadSize(), image, total);
    return Adopt(block, total, allocator, computePlanes);
}

void CMeshBvhResource::Destroy() {
    // Copied out first, because the member may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CMeshBvhResource();
    allocator->Free(this);
}

uint32_t CMeshBvhResource::GetPlaneOffset() const { return ReadImageU32(m_view.image + kMeshPlaneOffsetField); }

void CMeshBvhResource::GetLocalBounds(S_AABB* out) const { *out = ReadMeshNode(m_view, m_view.root).box; }

void CMeshBvhResource::GetTriangle(uint32_t triangle, bool mirrored, S_TRIANGLE* out) const {
    GetMeshTriangle(m_view, triangle, mirrored, out);
}

}  // namespace fzgl
