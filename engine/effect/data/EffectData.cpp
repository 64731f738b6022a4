#include "engine/effect/data/EffectData.h"

#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectImageVerify.h"

#include <new>

namespace fzgl {

namespace {
// The object sits in front of the image in one block.
constexpr std::uint64_t kEffectDataObjectBytes = (sizeof(CEffectData) + 15) & ~std::uint64_t{15};
} // namespace

IMemoryAllocator* EffectAllocatorOrSystem(IMemoryAllocator* allocator) {
    if (allocator) return allocator;
    return GetSystem() ? GetSystem()->m_allocator : nullptr;
}

void* AllocEffectBlockAs(IMemoryAllocator* allocator, std::uint64_t size, bool zeroed) {
    // A plain block first: an effect may be built by bump allocation in an arena that
    // serves no aligned asks, and 16-byte heaps answer it aligned anyway. Only a heap
    // whose blocks fall short of 16 bytes is asked again, aligned.
    const S_ALLOC_INFO info{kEffectAllocTag, 0, 0};
    void* block = zeroed ? allocator->AllocZeroed(size, info) : allocator->Alloc(size, info);
    if (block != nullptr && (reinterpret_cast<std::uintptr_t>(block) & 15u) == 0) return block;
    if (block != nullptr) allocator->Free(block);
    return zeroed ? allocator->AllocAlignedZeroed(size, 16, info) : allocator->AllocAligned(size, 16, info);
}

void* AllocEffectBlock(IMemoryAllocator* allocator, std::uint64_t size) { return AllocEffectBlockAs(allocator, size, true); }

S_EFFECT_DATA_HEADER ReadEffectDataHeader(const std::uint8_t* bytes) {
    return {EffectU32(bytes), EffectU32(bytes + 4), EffectU32(bytes + 8), EffectU16(bytes + 12),
            EffectU16(bytes + 14), EffectU32(bytes + 16)};
}

bool CEffectData::IsValidHeader(const S_EFFECT_DATA_HEADER* header) {
    return header && header->magic == kEffectDataMagic && header->version == kEffectDataVersion;
}

CEffectData* CEffectData::CreateEffectData(IInputStream* stream, IMemoryAllocator* allocator) {
    allocator = EffectAllocatorOrSystem(allocator);
    if (!stream || !allocator) return nullptr;
    std::uint8_t head[kEffectDataHeaderBytes];
    if (stream->Read(head, 0, sizeof head) != sizeof head) return nullptr;
    const S_EFFECT_DATA_HEADER header = ReadEffectDataHeader(head);
    if (!IsValidHeader(&header)) return nullptr;
    // 64-bit sizes: a total near 4 GiB must not wrap into a small block.
    const std::uint64_t total = header.totalSize;
    if (total < kEffectDataHeaderBytes || total > kMaxEffectDataBytes) return nullptr;
    auto* block = static_cast<std::uint8_t*>(AllocEffectBlock(allocator, kEffectDataObjectBytes + total));
    if (!block) return nullptr;
    std::uint8_t* image = block + kEffectDataObjectBytes;
    for (std::uint32_t i = 0; i < kEffectDataHeaderBytes; ++i) image[i] = head[i];
    const std::uint64_t rest = total - kEffectDataHeaderBytes;
    if (stream->Read(image, kEffectDataHeaderBytes, rest) != rest || !VerifyEffectImage(image, total)) {
        allocator->Free(block);
        return nullptr;
    }
    auto* data = new (block) CEffectData;
    data->m_refCount = 1;
    data->m_allocator = allocator;
    data->m_image = image;
    data->m_imageSize = static_cast<std::uint32_t>(total);
    return data;
}

std::uint32_t CEffectData::GetContainerCount() const { return m_image ? EffectU32(m_image + 16) : 0; }

void CEffectData::Destroy() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectData();
    allocator->Free(this);
}

} // namespace fzgl
