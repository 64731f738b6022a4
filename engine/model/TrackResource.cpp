/*
 * Builds and tears down a fixed table of counted motion references in one aligned allocation, and
 * turns seconds into a track's frame time. Create and Destroy take and give back a reference on
 * the same non-null entries, so the table must not change in between. The queries go through
 * Track, which lets a missing motion read as zero length and frame time 0.
 */
#include "engine/model/TrackResource.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/model/ModelData.h"
#include "engine/model/MotionData.h"

#include <new>

namespace fzgl {

CTrackResource* CTrackResource::Create(CMotionData2* const* motions, std::uint32_t count, IMemoryAllocator* allocator) {
    if (count > kTrackResourceTracks || (count != 0 && motions == nullptr)) return nullptr;
    if (!allocator) {
        CDX11System* system = GetSystem();
        allocator = system ? system->m_allocator : nullptr;
    }
    if (!allocator) return nullptr;
    void* block = allocator->AllocAligned(sizeof(CTrackResource), 16, S_ALLOC_INFO{kModelAllocTag, 0, 0});
    if (!block) return nullptr;
    auto* resource = new (block) CTrackResource();
    resource->m_allocator = allocator;
    resource->m_count = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        resource->m_tracks[i] = motions[i];
        // A null entry keeps its place, so the tracks after it keep their numbers.
        if (motions[i] != nullptr) AddRefLocked(motions[i]);
    }
    resource->m_refCount = 1;
    return resource;
}

void CTrackResource::Destroy() {
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (m_tracks[i] != nullptr) ReleaseRefLocked(m_tracks[i]);
    // Copied out first, because the member is gone once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CTrackResource();
    allocator->Free(this);
}

const CMotionData2* CTrackResource::Track(std::uint32_t track) const {
    return track < m_count ? m_tracks[track] : nullptr;
}

float CTrackResource::Duration(std::uint32_t track) const {
    const CMotionData2* motion = Track(track);
    return motion != nullptr ? static_cast<float>(motion->m_frameCount) / motion->m_frameRate : 0.0f;
}

std::uint32_t CTrackResource::TrackTime16(std::uint32_t track, float seconds) const {
    const CMotionData2* motion = Track(track);
    if (motion == nullptr) return 0;
    // With 60 frames at a rate of 30 the length is 2 seconds, so 3.5 is held to 2.
    const float length = Duration(track);
    // NaN and negative times start the track; the motion's own conversion caps the end.
    const float held = seconds > 0.0f ? (seconds < length ? seconds : length) : 0.0f;
    return motion->TimeToFrame16(held);
}

} // namespace fzgl
