/*
 * Loads the two kinds of sound bank file, each into a single allocation with the object first and
 * the file body behind it. Both creators take the same path: check the header, pick an allocator,
 * allocate for the size the header gives, construct in place, then read the body. A failure at any
 * step yields null, and a success carries one reference that the caller must release.
 */
#include "sound/SoundBank.h"

#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "sound/SoundDevice.h"

#include <cstring>
#include <new>

namespace fzgl {

namespace {

// The 12-byte file header: magic, "0000", total size (at least the header itself).
bool SoundBankReadFileHeader(IInputStream* stream, const char* magic, std::uint64_t* bodySize) {
    std::uint8_t head[kSoundBankFileHeaderBytes];
    if (!stream || stream->Read(head, 0, sizeof head) != sizeof head) return false;
    if (std::memcmp(head, magic, 4) != 0 || std::memcmp(head + 4, "0000", 4) != 0) return false;
    // Assembled byte by byte as little-endian, so 2C 01 00 00 gives 300 and a body of 288 bytes.
    const std::uint32_t size = std::uint32_t(head[8]) | std::uint32_t(head[9]) << 8 | std::uint32_t(head[10]) << 16 |
                               std::uint32_t(head[11]) << 24;
    if (size < kSoundBankFileHeaderBytes) return false;
    *bodySize = std::uint64_t(size) - kSoundBankFileHeaderBytes;
    return true;
}

} // namespace

template <class Self, std::uint64_t BodyAlignment>
void CSoundBankBody<Self, BodyAlignment>::Destroy() {
    // The allocator pointer lives inside the object, so it is copied out before the destructor
    // ends that object's lifetime.
    IMemoryAllocator* allocator = m_allocator;
    static_cast<Self*>(this)->~Self();
    allocator->Free(this);
}

template class CSoundBankBody<CSoundBankHeaderData, 1>;
template class CSoundBankBody<CSoundBankData, 16>;

CSoundBankHeaderData* CSoundDevice::CreateBankHeaderData(IInputStream* stream, IMemoryAllocator* allocator) {
    std::uint64_t bodySize = 0;
    if (!SoundBankReadFileHeader(stream, "_HBW", &bodySize)) return nullptr;
    allocator = Choose(allocator);
    // 64-bit sums: a size field near 2^32 must not wrap to a small block.
    void* block = allocator->Alloc(CSoundBankHeaderData::FixedBytes() + bodySize, S_ALLOC_INFO{kSoundAllocTag, 0, 0});
    if (!block) return nullptr;
    auto* bank = new (block) CSoundBankHeaderData(this, allocator, static_cast<std::uint32_t>(bodySize));
    // A short read discards the whole bank; Destroy is called directly because no reference has
    // been counted yet.
    if (stream->Read(const_cast<std::uint8_t*>(bank->GetBody()), 0, bodySize) != bodySize) {
        bank->Destroy();
        return nullptr;
    }
    bank->m_refCount = 1;
    return bank;
}

CSoundBankData* CSoundDevice::CreateBankData(IInputStream* stream, IMemoryAllocator* allocator) {
    std::uint64_t bodySize = 0;
    if (!SoundBankReadFileHeader(stream, "_DBW", &bodySize)) return nullptr;
    allocator = Choose(allocator);
    // Only the allocation is rounded up to a multiple of 8: a 20-byte body reserves 24, while the
    // object records 20 and the read asks for 20.
    const std::uint64_t space = (bodySize + 7) & ~std::uint64_t{7};
    void* block = allocator->AllocAligned(CSoundBankData::FixedBytes() + space, 16, S_ALLOC_INFO{kSoundAllocTag, 0, 0});
    if (!block) return nullptr;
    auto* bank = new (block) CSoundBankData(this, allocator, static_cast<std::uint32_t>(bodySize));
    if (stream->Read(const_cast<std::uint8_t*>(bank->GetBody()), 0, bodySize) != bodySize) {
        bank->Destroy();
        return nullptr;
    }
    bank->m_refCount = 1;
    return bank;
}

} // namespace fzgl
