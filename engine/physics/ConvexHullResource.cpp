/*
 * Turns hull images from a stream or from memory into reference-counted resources. Both paths copy
 * the image into a block that has room for the object in front, and Adopt then validates the image
 * and constructs the object there. Object and image share that one allocation, so Destroy frees
 * both at once.
 */
#include "engine/physics/ConvexHullResource.h"

#include <cstring>
#include <new>

#include "engine/collision/HullQueries.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionDataImage.h"

namespace fzgl {

// A version above kHullImageVersion is accepted too.
bool CConvexHullResource::IsHeader(const uint8_t* h) {
    return h[0] == 'H' && h[1] == 'L' && h[2] == 'P' && h[3] == '_' && ReadImageU32(h + 4) >= kHullImageVersion;
}

bool CConvexHullResource::IsValidImage(const uint8_t* h) {
    return IsHeader(h) && ReadImageU32(h + 12) <= kHullImageMaxSize;
}

void CConvexHullResource::InitHeader(uint8_t* h) {
    h[0] = 'H';
    h[1] = 'L';
    h[2] = 'P';
    h[3] = '_';
    WriteImageU32(h + 4, kHullImageVersion);
}

// Takes ownership of the block: a refused image frees it here, so callers must not touch the block
// after a null result. On success the caller holds the first reference.
CConvexHullResource* CConvexHullResource::Adopt(uint8_t* block, uint64_t length, IMemoryAllocator* allocator) {
    uint8_t* image = block + GetHeadSize();
    S_HULL_VIEW view;
    if (ValidateHullImage(image, length, &view) != HullImageError::None) {
        allocator->Free(block);
        return nullptr;
    }
    // Whatever version the source had, the image kept is marked as this program's.
    InitHeader(image);
    auto* hull = new (block) CConvexHullResource();
    hull->m_refCount = 1;
    hull->m_allocator = allocator;
    hull->m_view = view;
    return hull;
}

CConvexHullResource* CConvexHullResource::Load(IInputStream* stream, IMemoryAllocator* allocator) {
    allocator = ChooseCollisionAllocator(allocator);
    uint64_t total = 0;
    uint8_t* block = ReadCollisionImage(stream, allocator, GetHeadSize(), kHullImageHeaderSize, 12, kHullImageMaxSize,
                                        &CConvexHullResource::IsHeader, &total);
    if (block == nullptr) return nullptr;
    return Adopt(block, total, allocator);
}

CConvexHullResource* CConvexHullResource::Load(IInputStream* stream, CCollisionContext* context) {
    IMemoryAllocator* allocator = ContextAllocator(context);
    // A null allocator must stop here, since the other Load would take it as a request for the
    // default one.
    return allocator != nullptr ? Load(stream, allocator) : nullptr;
}

CConvexHullResource* CConvexHullResource::CreateFromImage(const uint8_t* image, uint64_t length,
                                                          IMemoryAllocator* allocator) {
    allocator = ChooseCollisionAllocator(allocator);
    if (allocator == nullptr || image == nullptr || length < kHullImageHeaderSize || !IsValidImage(image)) {
        return nullptr;
    }
    // The size comes from the image, not from the caller: with a length of 500 and a size field of
    // 400, 400 bytes are copied and the rest is ignored.
    const uint64_t total = ReadImageU32(image + 12);
    if (total < kHullImageHeaderSize || total > length) return nullptr;
    const S_ALLOC_INFO info{kCollisionDataTag, 0, 0};
    auto* block = static_cast<uint8_t*>(allocator->AllocAligned(GetHeadSize() + total, 16, info));
    if (block == nullptr) return nullptr;
    std::memcpy(block + GetHeadSize(), image, total);
    return Adopt(block, total, allocator);
}

void CConvexHullResource::Destroy() {
    // The allocator is a member, so it is read before the destructor ends the object's life.
    IMemoryAllocator* allocator = m_allocator;
    this->~CConvexHullResource();
    allocator->Free(this);
}

void CConvexHullResource::GetLocalBounds(S_AABB* out) const { ConvexMeshLocalBounds(m_view, out); }

}  // namespace fzgl
