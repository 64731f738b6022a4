/*
 * Decides whether a requested sound may start, starts it in the library and records it in the
 * entry table. Plain and positioned plays take the same path: repeat and count checks, id lookup,
 * a limit check that may push out a lesser sound, then the library call and TrackPlay. A request
 * turned down by the repeat, count or culling rules still returns true, with the caller's handle
 * left at 0. So the handle, not the result, tells whether a sound began.
 */
#include "game/sound/SEManager.h"

#include "game/sound/SoundIds.h"
#include "game/sound/SoundManager.h"
#include "sound/SoundEffectManager.h"
#include "sound/fzsl/se/FzslSe.h"

#include <cfloat>
#include <cmath>

namespace {

std::uint32_t SERoute(std::uint32_t id) { return id > 383 ? 3 : 1; }

bool SEFinite(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

} // namespace

// A voice id may sound once at a time and other ids ten times, so the eleventh is refused.
// kSERepeatOk lifts only the repeat timer, while kSEForce lifts the count as well. Priority ids
// ignore the timer when positioned.
bool CSEManager::CanPlay(const SEPlayRequest& request, bool positioned) const {
    const std::uint32_t id = request.id;
    if (!(request.flags & kSEForce)) {
        const std::uint32_t same = CountOfId(id);
        if (IsVoiceSoundId(id) ? same >= 1 : same >= 10) return false;
    }
    const bool passes = (request.flags & (kSEForce | kSERepeatOk)) != 0;
    if (id < kFirstVoiceId && IsPriorityId(id)) {
        if (positioned || passes) return true;
        return !WasRecentlyPlayed(id);
    }
    return passes || !WasRecentlyPlayed(id);
}

// Both play forms record a started sound the same way once the library took it.
void CSEManager::TrackPlay(SEEntry& e, std::uint32_t handle, const SEPlayRequest& request, std::uint32_t flags) {
    e.handle = handle;
    e.id = request.id;
    e.volume = request.volume;
    e.categoryVolume = request.categoryVolume;
    // Overwrites the whole word, so a reused entry starts with no fade and no hold.
    e.flags = flags;
    if (request.handle) *request.handle = handle;
    MarkPlayed(request.id);
}

// A sound is protected either by its id or by the priority flag it was started with, so a forced
// play cannot be pushed out later.
bool CSEManager::IsDisplaceable(const SEEntry& e, bool positioned) const {
    return e.handle && ((e.flags & kEntryPositioned) != 0) == positioned && !IsPriorityId(e.id) &&
           !(e.flags & kEntryPriority);
}

// Frees one place for a priority sound: the first ordinary plain sound, or the farthest
// ordinary positioned one when at least two exist.
bool CSEManager::Displace(bool positioned) {
    std::uint32_t chosen = kEntries;
    if (!positioned) {
        for (std::uint32_t i = 0; i < kEntries && chosen == kEntries; ++i)
            if (IsDisplaceable(m_entries[i], false)) chosen = i;
    } else {
        Vector4 listener;
        GetListenerPosition(&listener);
        std::uint32_t candidates = 0;
        float farthest = 0.0f;
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            if (!IsDisplaceable(m_entries[i], true)) continue;
            ++candidates;
            const float dx = m_entries[i].position.x - listener.x;
            const float dz = m_entries[i].position.z - listener.z;
            // Squared distance is enough for comparing, and height is ignored: offsets of 3 and 4
            // give 25. On a tie the lower index stays chosen.
            const float d = dx * dx + dz * dz;
            if (d > farthest) {
                farthest = d;
                chosen = i;
            }
        }
        if (candidates < 2) chosen = kEntries;
    }
    if (chosen == kEntries) return false;
    StopAndRelease(m_entries[chosen].handle);
    // The counts look at handles, so the caller sees the free place only once this row is cleared.
    ResetEntry(m_entries[chosen]);
    // The library's record limits equal ours and a stopped record returns to its free
    // list only with a device update: without one the priority play would be refused.
    CommitSound();
    return true;
}

bool CSEManager::Play(const SEPlayRequest& request) {
    if (request.handle) *request.handle = 0;
    if (!m_effects) return false;
    if (!CanPlay(request, false)) return true;
    SoundSlotRef where;
    if (!ResolveSoundId(request.id, &where)) return false;
    fzsl::SFzslSePlayParams params{};
    params.slot = static_cast<std::uint8_t>(where.slot);
    params.bank = static_cast<std::uint8_t>(where.bank);
    params.sound = static_cast<std::uint8_t>(where.index);
    params.note = static_cast<std::uint8_t>(request.note);
    params.volume = request.volume * request.categoryVolume;
    params.pitch = request.pitch;
    params.route = SERoute(request.id);
    params.pan = request.pan;
    const bool priority = (request.flags & kSEForce) || IsPriorityId(request.id);
    if (Count2D() >= kPlainLimit && priority) Displace(false);
    // Counted again because Displace may have found nothing to remove.
    if (Count2D() >= kPlainLimit) return false;
    // The place is found before the library call, so no voice starts that the table could not
    // track.
    const std::uint32_t slot = FindFreeEntry();
    if (slot == kEntries) return false;
    std::uint32_t handle = 0;
    if (!m_effects->Play(&params, &handle)) return false;
    TrackPlay(m_entries[slot], handle, request, priority ? kEntryPriority : 0);
    return true;
}

bool CSEManager::PlayAt(const SEPlayRequest& request) {
    if (request.handle) *request.handle = 0;
    if (!m_effects) return false;
    if (!CanPlay(request, true)) return true;
    if (m_culling && (!GetSoundManager() || !IsPositionAudible(request.position))) return true;
    SoundSlotRef where;
    if (!ResolveSoundId(request.id, &where)) return false;
    const bool follow = (request.flags & kSEAtListener) != 0;
    Vector4 position = request.position;
    // With kSEAtListener the listener's position replaces the request's, and UpdateEntries keeps
    // it there afterwards.
    if (follow) GetListenerPosition(&position);
    // NaN or infinite coordinates are refused before they reach the library or the distance
    // comparison in Displace.
    if (!SEFinite(position) || !SEFinite(request.velocity)) return false;
    fzsl::SFzslSePlay3DParams params{};
    params.slot = static_cast<std::uint8_t>(where.slot);
    params.bank = static_cast<std::uint8_t>(where.bank);
    params.sound = static_cast<std::uint8_t>(where.index);
    params.note = static_cast<std::uint8_t>(request.note);
    params.volume = request.volume * request.categoryVolume;
    params.pitch = request.pitch;
    params.position = position;
    params.velocity = request.velocity;
    params.minDistance = 1.17549e-37f;
    params.maxDistance = FLT_MAX;
    const bool priority = (request.flags & kSEForce) || IsPriorityId(request.id);
    if (Count3D() >= kPositionedLimit && priority) Displace(true);
    if (Count3D() >= kPositionedLimit) return false;
    const std::uint32_t slot = FindFreeEntry();
    if (slot == kEntries) return false;
    std::uint32_t handle = 0;
    if (!m_effects->Play3D(&params, &handle)) return false;
    // TrackPlay does not write the position, so it is stored here, and only once the library has
    // accepted the sound.
    m_entries[slot].position = position;
    // A forced sound at the listener gets 0x1 | 0x2 | 0x8 = 0xB.
    TrackPlay(m_entries[slot], handle, request,
              kEntryPositioned | (priority ? kEntryPriority : 0) | (follow ? kEntryFollow : 0));
    return true;
}
