/*
 * Builds skipping and block reads out of ReadByte, so a stream need supply nothing else; a count
 * below the one asked for means a read failed.
 */
#include "engine/core/InputStream.h"

namespace fzgl {

std::uint64_t IInputStream::Skip(std::uint64_t count) {
    std::uint64_t skipped = 0;
    std::uint8_t byte;
    while (skipped < count && ReadByte(&byte) == 1) ++skipped;
    return skipped;
}

std::uint64_t IInputStream::Read(void* destination, std::uint64_t offset, std::uint64_t size) {
    auto* out = static_cast<std::uint8_t*>(destination) + offset;
    std::uint64_t done = 0;
    while (done < size && ReadByte(out + done) == 1) ++done;
    return done;
}

} // namespace fzgl
