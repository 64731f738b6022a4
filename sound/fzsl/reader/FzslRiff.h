#pragma once
// Little-endian fields and RIFF chunk headers, read byte by byte.
#include "platform/snd/WaveFormat.h"

#include <cstdint>

namespace fzsl {

inline std::uint16_t RiffU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t RiffU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline bool RiffTag(const std::uint8_t* p, const char* tag) {
    return p[0] == static_cast<std::uint8_t>(tag[0]) && p[1] == static_cast<std::uint8_t>(tag[1]) &&
           p[2] == static_cast<std::uint8_t>(tag[2]) && p[3] == static_cast<std::uint8_t>(tag[3]);
}

// Whether a 12-byte head is "RIFF" with the given form type.
inline bool IsRiffForm(const std::uint8_t* head, const char* form) { return RiffTag(head, "RIFF") && RiffTag(head + 8, form); }

// A chunk's whole size: its header and its data padded to even, in 64 bits so that a
// size near 2^32 cannot wrap the scan back.
inline std::uint64_t RiffChunkSpan(std::uint32_t size) { return 8ull + size + (size & 1u); }

// The "fmt " record (at most 40 bytes, zero-filled past size) as a format. The
// sub-format of an extensible format is kept as its tag when the other twelve bytes
// are the standard suffix, else as 0 so no tag check accepts it.
plat::snd::WaveFormat ParseRiffFormat(const std::uint8_t* bytes40);

} // namespace fzsl
