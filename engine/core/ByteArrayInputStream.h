#pragma once
// An input stream over bytes already in memory; it never owns them.
#include "engine/core/InputStream.h"

namespace fzgl {

class CByteArrayInputStream : public IInputStream {
public:
    // False for null bytes; otherwise reads start at bytes + offset.
    bool Attach(const void* bytes, std::uint64_t offset, std::uint64_t size);
    void Close() override;
    std::uint64_t Skip(std::uint64_t count) override;
    std::uint32_t ReadByte(std::uint8_t* destination) override;
    std::uint64_t Read(void* destination, std::uint64_t offset, std::uint64_t size) override;
    // Moves to position, or to the end when it lies beyond; answers the new position.
    std::uint64_t SetPosition(std::uint64_t position);

    const std::uint8_t* m_data = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
};

} // namespace fzgl
