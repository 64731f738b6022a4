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

// The shared layout; BodyAlignment is the boundary the body starts on.
template <class Self, std::uint64_t BodyAlignment>
class CSoundBankBody : public CResource {
public:
    CSoundBankBody(CSoundDevice* owner, IMemoryAllocator* allocator, std::uint32_t bodySize)
        : m_owner(owner), m_allocator(allocator), m_body(reinterpret_cast<std::uint8_t*>(this) + FixedBytes()),
          m_bodySize(bodySize) {}
    void Destroy() override;

    const std::uint8_t* GetBody() const { return m_body; }
    std::uint32_t GetBodySize() const { return m_bodySize; }
    CSoundDevice* GetDevice() const { return m_owner; }
    // The object whose body starts at `body` (a pointer this class handed out).
    static Self* FromBody(const void* body) {
        return reinterpret_cast<Self*>(const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(body)) -
                                       FixedBytes());
    }
    static constexpr std::uint64_t FixedBytes() {
        return (sizeof(Self) + BodyAlignment - 1) & ~(BodyAlignment - 1);
    }

private:
    CSoundDevice* m_owner;
    IMemoryAllocator* m_allocator;
    std::uint8_t* m_body;
    std::uint32_t m_bodySize;
};

class CSoundBankHeaderData final : public CSoundBankBody<CSoundBankHeaderData, 1> {
public:
    using CSoundBankBody::CSoundBankBody;
};

class CSoundBankData final : public CSoundBankBody<CSoundBankData, 16> {
public:
    using CSoundBankBody::CSoundBankBody;
};

} // namespace fzgl
