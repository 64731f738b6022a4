/*
 * Reads a collision image in two steps, so that a bad header costs no allocation. The header goes
 * into a stack buffer, must pass accept and gives the total size; after the range check the block
 * is allocated and the remaining bytes are read. Two small helpers pick an allocator or return
 * null.
 */
#include "engine/physics/CollisionDataImage.h"

#include "engine/collision/CollisionData.h"
#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/physics/CollisionContext.h"

namespace fzgl {

IMemoryAllocator* ChooseCollisionAllocator(IMemoryAllocator* allocator) {
    if (allocator != nullptr) return allocator;
    CDX11System* system = GetSystem();
    return system != nullptr ? system->m_allocator : nullptr;
}

IMemoryAllocator* ContextAllocator(CCollisionContext* context) {
    return context != nullptr ? context->GetAllocator() : nullptr;
}

// headerSize may be at most 128, and the size field must lie inside the header. With reserve 32,
// headerSize 64 and a total of 200, 232 bytes are allocated, the image starts at byte 32 and 136
// bytes remain to be read. The caller frees the returned block, not the image address; totalSize
// is written only on success.
uint8_t* ReadCollisionImage(IInputStream* stream, IMemoryAllocator* allocator, uint64_t reserve, uint32_t headerSize,
                            uint32_t totalSizeOffset, uint64_t limit, bool (*accept)(const uint8_t* header),
                            uint64_t* totalSize) {
    uint8_t header[128];
    if (stream == nullptr || allocator == nullptr || headerSize > sizeof header) return nullptr;
    if (stream->Read(header, 0, headerSize) != headerSize) return nullptr;
    if (!accept(header)) return nullptr;
    const uint64_t total = ReadImageU32(header + totalSizeOffset);
    if (total < headerSize || total > limit) return nullptr;
    const S_ALLOC_INFO info{kCollisionDataTag, 0, 0};
    auto* block = static_cast<uint8_t*>(allocator->AllocAligned(reserve + total, 16, info));
    if (block == nullptr) return nullptr;
    uint8_t* image = block + reserve;
    for (uint32_t i = 0; i < headerSize; ++i) image[i] = header[i];
    const uint64_t rest = total - headerSize;
    if (rest > 0 && stream->Read(image, headerSize, rest) != rest) {
        allocator->Free(block);
        return nullptr;
    }
    *totalSize = total;
    return block;
}

}  // namespace fzgl
