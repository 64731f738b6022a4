#pragma once
// A ring of vertex-stream sets the step writes while the draw reads the set written
// before: the write set is mapped whole or not at all, and unmapping it makes it the
// read set and moves the write index on.
#include <cstdint>

namespace fzgl {
class CDX11VertexStream;
}

struct SStreamSetRing {
    static constexpr std::uint32_t kSets = 3;
    static constexpr std::uint32_t kStreams = 4;
    struct SSet {
        fzgl::CDX11VertexStream* streams[kStreams] = {};
        void* mapped[kStreams] = {};
    };
    SSet sets[kSets];
    std::uint32_t writeIndex = 0;
    std::uint32_t readIndex = 0;
    // The last set in use (0..kSets - 1): the write index comes back to 0 after it.
    std::uint32_t lastIndex = 0;
    bool enabled = false;
    bool busy = false;
    bool locked = false;
};

// Maps every present stream of the write set. False, nothing left mapped, when the ring
// is disabled, busy or locked already, or a stream cannot be mapped.
bool LockStreamSet(SStreamSetRing* ring);
// Unmaps the write set; it becomes the read set and the write index moves on.
void UnlockStreamSet(SStreamSetRing* ring);
