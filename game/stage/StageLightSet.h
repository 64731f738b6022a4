#pragma once
// The light set a draw hands its shader: up to 16 entries indexing the light buffer, the
// first `lightCount` of them one part, the rest the other. A shader that tracks changes
// binds its lights again only when a new set describes other lights than the one it holds.
#include <cstdint>

struct SStageLightSet {
    static constexpr std::uint32_t kEntries = 16;
    struct SEntry {
        // Field 0 is the light's index in the buffer (the shader adds its base to it).
        std::uint16_t fields[6];
    };
    std::uint16_t entryCount;
    std::uint16_t lightCount;
    std::int16_t entryIndex;
    std::uint16_t headerValue;
    SEntry entries[kEntries];
};
static_assert(sizeof(SStageLightSet) == 8 + 16 * 12);

// True when both describe the same lights: the counts and the entry index equal; entry 0
// by its field 3; the first part's other entries by fields 1, 3, 4 and 5; the second
// part's by fields 1, 2 and 3. Field 0 and the header value are never compared. A count
// above 16 makes the sets unequal: nothing past the 16 entries is read.
bool AreLightSetsEqual(const SStageLightSet& a, const SStageLightSet& b);
