#pragma once
// An effect data file ("XF1G", version "5200") loaded whole into one reference-counted
// resource. The image is verified once here, so everything built from it later may
// follow its offsets without checking again; it is never written after loading, and
// objects made from it copy what they need, so it may go while they still run.
#include "engine/core/Resource.h"

#include <cstdint>

namespace fzgl {

class IInputStream;
class IMemoryAllocator;

constexpr std::uint32_t kEffectDataMagic = 0x47314658u;   // "XF1G"
constexpr std::uint32_t kEffectDataVersion = 0x30303235u; // "5200"
constexpr std::uint32_t kEffectDataHeaderBytes = 20;
// Larger files are refused before anything is allocated: the biggest effect is far
// below this, and a damaged size word must not ask for gigabytes.
constexpr std::uint32_t kMaxEffectDataBytes = 64u << 20;
// Every effect-engine allocation carries this tag.
constexpr std::uint32_t kEffectAllocTag = 9;

struct S_EFFECT_DATA_HEADER {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t totalSize;
    std::uint16_t reserved;
    std::uint16_t effectFlags; // low 4 bits go to the effect object's flags
    std::uint32_t containerCount;
};

S_EFFECT_DATA_HEADER ReadEffectDataHeader(const std::uint8_t* bytes);

class CEffectData final : public CResource {
public:
    // Null on a short read, a refused header, a size below the header or above the cap,
    // no memory, a short body or an image the verifier refuses; nothing stays allocated.
    static CEffectData* CreateEffectData(IInputStream* stream, IMemoryAllocator* allocator);
    static bool IsValidHeader(const S_EFFECT_DATA_HEADER* header);

    std::uint32_t GetContainerCount() const;
    const std::uint8_t* GetImage() const { return m_image; }
    std::uint32_t GetImageSize() const { return m_imageSize; }

    // Returns the whole block to the allocator it came from.
    void Destroy() override;

    IMemoryAllocator* m_allocator = nullptr;
    std::uint8_t* m_image = nullptr;
    std::uint32_t m_imageSize = 0;
};

// The allocator given, or the system allocator when null (null when neither exists).
IMemoryAllocator* EffectAllocatorOrSystem(IMemoryAllocator* allocator);
// A zero-filled block of the effect tag, 16-byte aligned; null without memory.
void* AllocEffectBlock(IMemoryAllocator* allocator, std::uint64_t size);
// The same, 16-byte aligned, cleared only when asked.
void* AllocEffectBlockAs(IMemoryAllocator* allocator, std::uint64_t size, bool zeroed);

} // namespace fzgl
