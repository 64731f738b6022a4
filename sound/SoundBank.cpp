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
    const std::uint32_t size = std::uint32_t(head[8]) | std::uint32_t(head[9]) << 8 | std::uint32_t(head[10]) << 16 |
                               std::uint32_t(head[11]) << 24;
    if (size < kSoundBankFileHeaderBytes) return false;
    *bodySize = std::uint64_t(size) - kSoundBankFileHeaderBytes;
    return true;
}

} // namespace

CSoundBankHeaderData::CSoundBankHeaderData(CSoundDevice* owner, IMemoryAllocator* allocator, std::uint32_t bodySize)
    : m_owner(owner), m_allocator(allocator), m_body(reinterpret_cast<std::uint8_t*>(this) + FixedBytes()),
      m_bodySize(bodySize) {}

std::uint64_t CSoundBankHeaderData::FixedBytes() { return sizeof(CSoundBankHeaderData); }

CSoundBankHeaderData* CSoundBankHeaderData::FromBody(const void* body) {
    return reinterpret_cast<CSoundBankHeaderData*>(const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(body)) -
                                                   FixedBytes());
}

void CSoundBankHeaderData::Destroy() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundBankHeaderData();
    allocator->Free(this);
}

CSoundBankData::CSoundBankData(CSoundDevice* owner, IMemoryAllocator* allocator, std::uint32_t bodySize)
    : m_owner(owner), m_allocator(allocator), m_body(reinterpret_cast<std::uint8_t*>(this) + FixedBytes()),
      m_bodySize(bodySize) {}

std::uint64_t CSoundBankData::FixedBytes() { return (sizeof(CSoundBankData) + 15) & ~std::uint64_t{15}; }

CSoundBankData* CSoundBankData::FromBody(const void* body) {
    return reinterpret_cast<CSoundBankData*>(const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(body)) -
                                             FixedBytes());
}

void CSoundBankData::Destroy() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundBankData();
    allocator->Free(this);
}

CSoundBankHeaderData* CSoundDevice::CreateBankHeaderData(IInputStream* stream, IMemoryAllocator* allocator) {
    std::uint64_t bodySize = 0;
    if (!SoundBankReadFileHeader(stream, "_HBW", &bodySize)) return nullptr;
    allocator = Choose(allocator);
    // 64-bit sums: a size field near 2^32 must not wrap to a small block.
    void* block = allocator->Alloc(CSoundBankHeaderData::FixedBytes() + bodySize, S_ALLOC_INFO{kSoundAllocTag, 0, 0});
    if (!block) return nullptr;
    auto* bank = new (block) CSoundBankHeaderData(this, allocator, static_cast<std::uint32_t>(bodySize));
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
