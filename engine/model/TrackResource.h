#pragma once
// A track resource: a small table of motions addressed by track number, each sampled by
// seconds held within its own length. The model commands that blend two tracks (one
// body's upper and lower halves, say) name two resources and a track in each, so a
// command carries no motion pointers of its own.
#include "engine/core/Resource.h"

#include <cstdint>

namespace fzgl {

class CMotionData2;
class IMemoryAllocator;

constexpr std::uint32_t kTrackResourceTracks = 16;

class CTrackResource final : public CResource {
public:
    // A resource with one reference holding a reference on each non-null motion, or null
    // when count exceeds kTrackResourceTracks or the memory cannot be had. Null
    // allocator: the system's.
    static CTrackResource* Create(CMotionData2* const* motions, std::uint32_t count, IMemoryAllocator* allocator);
    void Destroy() override;

    // The motion of a track; null beyond the table or for an empty track.
    const CMotionData2* Track(std::uint32_t track) const;
    // The track's length in seconds (its frame count over its rate); 0 without a motion.
    float Duration(std::uint32_t track) const;
    // Seconds held within 0 .. the track's length, as the track's 16.16 frame time.
    std::uint32_t TrackTime16(std::uint32_t track, float seconds) const;

private:
    CTrackResource() = default;
    ~CTrackResource() override = default;

    IMemoryAllocator* m_allocator = nullptr;
    std::uint32_t m_count = 0;
    CMotionData2* m_tracks[kTrackResourceTracks] = {};
};

} // namespace fzgl
