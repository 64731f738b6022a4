#pragma once
// The engine name hash of mesh names, scene slot names and every post-effect lookup:
// h starts at the first byte and each byte i, the first included, adds byte x 31^(i+1),
// bytes taken as signed, wrapping in 32 bits. constexpr, so that tables of hashes
// (the functor creators') exist at build time and no start-up order matters.
#include <cstdint>

namespace fzgl {

// At most `limit` bytes, the terminating zero included when reached; a null name and
// the empty name hash to 0.
constexpr std::uint32_t HashName(const char* name, std::uint32_t limit = 0xFFFFFFFFu) {
    if (!name || limit == 0) return 0;
    std::uint32_t h = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(name[0])));
    std::uint32_t power = 31;
    for (std::uint32_t i = 0; i < limit; ++i) {
        const signed char c = static_cast<signed char>(name[i]);
        h += static_cast<std::uint32_t>(static_cast<std::int32_t>(c)) * power;
        power *= 31;
        if (c == 0) break;
    }
    return h;
}

} // namespace fzgl
