/*
 * Maps the write set's streams for the step, then unmaps them and turns the ring, with the mapped
 * pointers recording which streams still need an Unlock.
 */
#include "game/action/model/StreamSetRing.h"

#include "engine/graphics/VertexStream.h"

namespace {

void UnmapStreamSet(SStreamSetRing::SSet& set) {
    for (std::uint32_t s = 0; s < SStreamSetRing::kStreams; ++s) {
        if (set.mapped[s] != nullptr && set.streams[s] != nullptr) set.streams[s]->Unlock();
        set.mapped[s] = nullptr;
    }
}

} // namespace

bool LockStreamSet(SStreamSetRing* ring) {
    if (ring == nullptr || !ring->enabled || ring->busy || ring->locked || ring->writeIndex >= SStreamSetRing::kSets)
        return false;
    SStreamSetRing::SSet& set = ring->sets[ring->writeIndex];
    for (std::uint32_t s = 0; s < SStreamSetRing::kStreams; ++s) {
        if (set.streams[s] == nullptr) continue;
        void* p = nullptr;
        set.streams[s]->LockAll(&p, 1);
        if (p == nullptr) {
            // Streams mapped before the failing one are unlocked again, and locked stays false, so
            // a later call can try afresh.
            UnmapStreamSet(set);
            return false;
        }
        set.mapped[s] = p;
    }
    ring->locked = true;
    return true;
}

void UnlockStreamSet(SStreamSetRing* ring) {
    if (ring == nullptr || ring->writeIndex >= SStreamSetRing::kSets) return;
    UnmapStreamSet(ring->sets[ring->writeIndex]);
    ring->locked = false;
    ring->readIndex = ring->writeIndex;
    // With lastIndex 2 the index runs 0, 1, 2, 0; an index already beyond lastIndex also returns
    // to 0.
    ring->writeIndex = ring->writeIndex >= ring->lastIndex ? 0 : ring->writeIndex + 1;
}
