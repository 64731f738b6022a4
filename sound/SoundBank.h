#pragma once
// The two halves of a sound bank as read from "_HBW" and "_DBW" files: each object
// carries its body (the wave bank header, or the wave data its records point into)
// in the same allocation, so the library is handed body pointers and the owner is
// found again by stepping back over the object.
#include "engine/core/Resource.h"

#include <cstdint>

namespace fzgl {

class CSoundDevice;
class IMemoryAllocator;

inline constexpr std::uint32_t kSoundBankFileHeaderBytes = 12;

class CSoundBankHeaderData final : public CResource {
public:
    CSoundBankHeaderData(CSoundDevice* owner, IMemoryAllocator* allocator, std::uint32_t bodySize);
    void Destroy() override;

    const std::uint8_t* GetBody() const { return m_body; }
    std::uint32_t GetBodySize() const { return m_bodySize; }
    CSoundDevice* GetDevice() const { return m_owner; }
    // The object whose body starts at `body` (a pointer this class handed out).
    static CSoundBankHeaderData* FromBody(const void* body);
    static std::uint64_t FixedBytes();

private:
    CSoundDevice* m_owner;
    IMemoryAllocator* m_allocator;
    std::uint8_t* m_body;
    std::uint32_t m_bodySize;
};

class CSoundBankData final : public CResource {
public:
    CSoundBankData(CSoundDevice* owner, IMemoryAllocator* allocator, std::uint32_t bodySize);
    void Destroy() override;

    const std::uint8_t* GetBody() const { return m_body; }
    std::uint32_t GetBodySize() const { return m_bodySize; }
    CSoundDevice* GetDevice() const { return m_owner; }
    static CSoundBankData* FromBody(const void* body);
    // A multiple of 16: the body starts on a 16-byte boundary.
    static std::uint64_t FixedBytes();

private:
    CSoundDevice* m_owner;
    IMemoryAllocator* m_allocator;
    std::uint8_t* m_body;
    std::uint32_t m_bodySize;
};

} // namespace fzgl
