#pragma once
// The engine's input stream interface: close, skip, read one byte, read a run.
#include <cstdint>

namespace fzgl {

class IInputStream {
public:
    virtual ~IInputStream() = default;
    virtual void Close() {}
    // Bytes actually skipped; the base reads byte by byte until a read fails.
    virtual std::uint64_t Skip(std::uint64_t count);
    // 1 when a byte was read, 0 at the end or on error.
    virtual std::uint32_t ReadByte(std::uint8_t* destination) = 0;
    // Bytes read into destination + offset; the base stops at the first failed byte.
    virtual std::uint64_t Read(void* destination, std::uint64_t offset, std::uint64_t size);
};

} // namespace fzgl
