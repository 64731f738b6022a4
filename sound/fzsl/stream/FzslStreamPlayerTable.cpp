/*
 * Shares a fixed set of stream players among many sounds. A play call picks a player, records the
 * start in its request and returns a handle, and later calls find the request by handle or address
 * several through a bit mask. Requests in use form a list, ordered by when they were last chosen,
 * which the first update phase passes to the slot table. The second phase flushes the table,
 * copies the slot states back and drops requests that are finished. One lock guards requests, list
 * and slot table.
 */
#include "sound/fzsl/stream/FzslStreamPlayerTable.h"

#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/device/FzslStrFile.h"

#include <cmath>
#include <new>

namespace fzsl {

namespace {
constexpr std::uint32_t kPlayerMaxFade = 30000;
// A small positive floor, so that zero and negative distances are refused.
constexpr float kPlayerMinDistance = 1.17549e-37f;

bool PlayerIn(float v, float lo, float hi) { return v >= lo && v <= hi; }
// The w component is not looked at.
bool PlayerFinite(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Checks all of these values whatever the record's flags say, so a caller must leave even unused
// ones in range.
bool PlayerStartValid(const SStreamStartRecord& s) {
    return s.fadeInMs <= kPlayerMaxFade && PlayerIn(s.volume, 0.0f, 1.0f) && PlayerIn(s.pitch, -2.0f, 1.0f) &&
           PlayerIn(s.sendLevel, 0.0f, 1.0f) && s.lowPassHz <= 24000;
}

// Players accept only files that are already open and held in memory; a null file is refused.
bool PlayerFileValid(const CFzslStrFile* file) { return file && file->IsOpen() && file->IsMemory(); }

// The parts of a 3D block named by the mask, checked as a positional play checks them.
bool Player3DValid(const SStream3DBlock& b, std::uint32_t parts) {
    if ((parts & SStreamRequest::kPosition) && !PlayerFinite(b.position)) return false;
    if ((parts & SStreamRequest::kVelocity) && !PlayerFinite(b.velocity)) return false;
    if ((parts & SStreamRequest::kMinDistance) && !(std::isfinite(b.minDistance) && b.minDistance >= kPlayerMinDistance))
        return false;
    if (parts & SStreamRequest::kMaxDistance) {
        // The maximum is compared with the minimum only when both are being set. A maximum of 3
        // with a minimum of 5 is refused together, but a maximum of 3 alone is accepted, because
        // the minimum set earlier is not known here.
        const float floor = (parts & SStreamRequest::kMinDistance) ? b.minDistance : kPlayerMinDistance;
        if (!(std::isfinite(b.maxDistance) && b.maxDistance >= floor)) return false;
    }
    return true;
}

std::uint32_t PlayerRequestBytes(std::uint32_t count) {
    // Rounds up to a multiple of 16: 100 bytes become 115, and clearing the low four bits leaves
    // 112.
    return static_cast<std::uint32_t>((count * sizeof(SStreamRequest) + 15) & ~std::size_t{15});
}
} // namespace

CFzslStreamPlayerTable::CFzslStreamPlayerTable(CFzslDeviceCore* device) : m_device(device), m_slotTable(device) {
    m_lock.Initialize();
}

CFzslStreamPlayerTable::~CFzslStreamPlayerTable() {
    // Destroy takes the lock, so the lock is deleted after it.
    Destroy();
    m_lock.Delete();
}

// The work memory holds the slot table's part first and the requests behind it. Create finds the
// requests by the same sum, so the two must change together.
std::uint32_t CFzslStreamPlayerTable::GetWorkSize(const SStreamSlotConfig& config) {
    return CStreamSlotTable::GetWorkSize(config) + PlayerRequestBytes(config.slotCount);
}

// Builds the table in the caller's work memory, which has to stay valid until Destroy because the
// requests live in it. It needs at least the bytes GetWorkSize gives for the same config.
std::int32_t CFzslStreamPlayerTable::Create(const SStreamSlotConfig& config, void* work) {
    plat::Lock guard(m_lock);
    if (config.slotCount < 1 || config.slotCount > kMaxPlayers || !work || !m_device) return kFzslBadArgument;
    std::int32_t r = m_slotTable.Initialize(config, work);
    if (r != 0) {
        m_slotTable.Terminate();
        return r;
    }
    auto* requests = static_cast<std::uint8_t*>(work) + CStreamSlotTable::GetWorkSize(config);
    m_requests = reinterpret_cast<SStreamRequest*>(requests);
    m_playerCount = config.slotCount;
    for (std::uint32_t i = 0; i < m_playerCount; ++i) {
        // Constructed in place, as the memory is not owned here; Destroy runs the matching
        // destructors by hand.
        new (&m_requests[i]) SStreamRequest();
        // A request's slot equals its index for its whole life; the list flags, the handle lookup
        // and the slot table queries rely on it.
        m_requests[i].slot = i;
        m_inList[i] = false;
    }
    m_head = nullptr;
    m_listCount = 0;
    // The device's main lock comes before this table's lock (its update takes it
    // under it), so registration happens outside it.
    m_lock.Leave();
    r = m_device->RegisterPlayer(this);
    if (r < 0) {
        // Destroy takes the lock itself, so it is called while the lock is released. The lock is
        // then entered again because the guard leaves it once more on return.
        Destroy();
        m_lock.Enter();
        return r;
    }
    m_lock.Enter();
    m_deviceSlot = r;
    return kFzslOk;
}

std::int32_t CFzslStreamPlayerTable::Destroy() {
    // Unregistering comes before the lock is taken, for the same lock order as in Create.
    if (m_deviceSlot >= 0 && m_device) m_device->UnregisterPlayer(this);
    plat::Lock guard(m_lock);
    m_deviceSlot = -1;
    m_slotTable.Terminate();
    for (std::uint32_t i = 0; i < m_playerCount; ++i) {
        // The request is set to no source before its destructor runs, and the memory itself stays
        // with the caller.
        m_requests[i].RequestSource(nullptr);
        m_requests[i].~SStreamRequest();
    }
    m_requests = nullptr;
    // With no players left, a second Destroy has nothing to walk through and lookups by handle
    // find nothing.
    m_playerCount = 0;
    m_head = nullptr;
    m_listCount = 0;
    return kFzslOk;
}

// Takes a request out of the list, or does nothing if it is not in it. The walk goes over the
// links rather than the nodes, so the head needs no special case. The caller holds the lock.
void CFzslStreamPlayerTable::Unlink(SStreamRequest* r) {
    if (!m_inList[r->slot]) return;
    for (SStreamRequest** at = &m_head; *at; at = &(*at)->next) {
        if (*at == r) {
            *at = r->next;
            break;
        }
    }
    r->next = nullptr;
    m_inList[r->slot] = false;
    --m_listCount;
}

// Unlinking first keeps a request from being in the list twice, which would turn it into a loop.
// The head is therefore the request chosen longest ago.
void CFzslStreamPlayerTable::MoveToTail(SStreamRequest* r) {
    Unlink(r);
    SStreamRequest** at = &m_head;
    while (*at) at = &(*at)->next;
    *at = r;
    r->next = nullptr;
    m_inList[r->slot] = true;
    ++m_listCount;
}

// Picks the player for a new sound: the lowest allowed index that is not active, otherwise the
// allowed one chosen longest ago, whose sound is then replaced. A mask of 0 allows every player.
// If all are active and the list runs 2, 0, 1, a mask of 5 (players 0 and 2) takes 2 and leaves 0,
// 1, 2. Null comes back only when the mask names no existing player.
SStreamRequest* CFzslStreamPlayerTable::Choose(std::uint32_t mask) {
    const auto allowed = [mask](std::uint32_t slot) { return mask == 0 || (mask & (1u << slot)) != 0; };
    for (std::uint32_t i = 0; i < m_playerCount; ++i) {
        if (allowed(i) && !(m_requests[i].state & SStreamRequest::kActive)) {
            MoveToTail(&m_requests[i]);
            return &m_requests[i];
        }
    }
    for (SStreamRequest* r = m_head; r; r = r->next) {
        if (allowed(r->slot)) {
            MoveToTail(r);
            return r;
        }
    }
    return nullptr;
}

SStreamRequest* CFzslStreamPlayerTable::Find(std::uint32_t handle) {
    // The low byte of a handle is the slot, and the whole handle must match the request's current
    // one. 0x0305 looks at slot 5 and is found only if that request still carries 0x0305, so a
    // handle the slot has moved on from is refused.
    const std::uint32_t slot = handle & 0xFF;
    return slot < m_playerCount && m_requests[slot].handle == handle ? &m_requests[slot] : nullptr;
}

template <class Action> std::int32_t CFzslStreamPlayerTable::ForHandle(std::uint32_t handle, Action action) {
    plat::Lock guard(m_lock);
    SStreamRequest* r = Find(handle);
    if (!r) return kFzslBadArgument;
    // A known handle whose sound is no longer active is not an error: the change is skipped and
    // the call succeeds, so callers need not race against the end of a sound.
    if (!(r->state & SStreamRequest::kActive)) return kFzslOk;
    return action(*r);
}

template <class Action> std::int32_t CFzslStreamPlayerTable::ForMask(std::uint32_t mask, Action action) {
    plat::Lock guard(m_lock);
    // A mask of 0 means all players. Idle ones are passed over, and the result is success even if
    // nothing matched.
    for (std::uint32_t i = 0; i < m_playerCount; ++i)
        if ((mask == 0 || (mask & (1u << i))) && (m_requests[i].state & SStreamRequest::kActive)) action(m_requests[i]);
    return kFzslOk;
}

std::int32_t CFzslStreamPlayerTable::Play(std::uint32_t mask, CFzslStrFile* file, std::uint32_t openArgument,
                                          const SStreamStartRecord& start, float pan, std::uint32_t* outHandle) {
    // Arguments are checked before a player is chosen, so a bad call cannot take one away from a
    // running sound.
    if (!PlayerStartValid(start) || !PlayerIn(pan, -1.0f, 1.0f) || !PlayerFileValid(file)) return kFzslBadArgument;
    plat::Lock guard(m_lock);
    SStreamRequest* r = Choose(mask);
    if (!r) return kFzslBadArgument;
    r->RequestStart2D(file, openArgument, start, pan);
    // Read after the start was recorded and still under the lock, so no other play can have taken
    // the player in between.
    if (outHandle) *outHandle = r->handle;
    return kFzslOk;
}

std::int32_t CFzslStreamPlayerTable::Play3D(std::uint32_t mask, CFzslStrFile* file, std::uint32_t openArgument,
                                            const SStreamStartRecord& start, const SStream3DBlock& where,
                                            std::uint32_t* outHandle) {
    // All parts of the 3D block must be valid for a start, whereas Set3D checks only the parts it
    // is given.
    if (!PlayerStartValid(start) || !Player3DValid(where, 0xF) || !PlayerFileValid(file)) return kFzslBadArgument;
    plat::Lock guard(m_lock);
    SStreamRequest* r = Choose(mask);
    if (!r) return kFzslBadArgument;
    r->RequestStart3D(file, openArgument, start, where);
    if (outHandle) *outHandle = r->handle;
    return kFzslOk;
}

std::int32_t CFzslStreamPlayerTable::Stop(std::uint32_t handle, std::uint32_t fadeMs, std::uint32_t curve) {
    if (fadeMs > kPlayerMaxFade) return kFzslBadArgument;
    plat::Lock guard(m_lock);
    SStreamRequest* r = Find(handle);
    if (!r) return kFzslBadArgument;
    // Goes to the request even when it is not active, unlike the setters built on ForHandle; the
    // mask version stops active requests only.
    r->RequestStop(fadeMs, curve);
    return kFzslOk;
}

std::int32_t CFzslStreamPlayerTable::StopMask(std::uint32_t mask, std::uint32_t fadeMs, std::uint32_t curve) {
    if (fadeMs > kPlayerMaxFade) return kFzslBadArgument;
    return ForMask(mask, [&](SStreamRequest& r) { r.RequestStop(fadeMs, curve); });
}

std::int32_t CFzslStreamPlayerTable::SetVolume(std::uint32_t handle, float value, std::uint32_t fadeMs) {
    if (!PlayerIn(value, 0.0f, 1.0f) || fadeMs > kPlayerMaxFade) return kFzslBadArgument;
    // The comma discards what the request call yields and gives ForHandle its result code.
    return ForHandle(handle, [&](SStreamRequest& r) { return r.RequestVolume(value, fadeMs), kFzslOk; });
}

std::int32_t CFzslStreamPlayerTable::SetVolumeMask(std::uint32_t mask, float value, std::uint32_t fadeMs) {
    if (!PlayerIn(value, 0.0f, 1.0f) || fadeMs > kPlayerMaxFade) return kFzslBadArgument;
    return ForMask(mask, [&](SStreamRequest& r) { r.RequestVolume(value, fadeMs); });
}

std::int32_t CFzslStreamPlayerTable::SetPitch(std::uint32_t handle, float value, std::uint32_t fadeMs) {
    if (!PlayerIn(value, -2.0f, 1.0f) || fadeMs > kPlayerMaxFade) return kFzslBadArgument;
    return ForHandle(handle, [&](SStreamRequest& r) { return r.RequestPitch(value, fadeMs), kFzslOk; });
}

std::int32_t CFzslStreamPlayerTable::SetPitchMask(std::uint32_t mask, float value, std::uint32_t fadeMs) {
    if (!PlayerIn(value, -2.0f, 1.0f) || fadeMs > kPlayerMaxFade) return kFzslBadArgument;
    return ForMask(mask, [&](SStreamRequest& r) { r.RequestPitch(value, fadeMs); });
}

std::int32_t CFzslStreamPlayerTable::SetPan(std::uint32_t handle, float value) {
    if (!PlayerIn(value, -1.0f, 1.0f)) return kFzslBadArgument;
    plat::Lock guard(m_lock);
    SStreamRequest* r = Find(handle);
    // Pan applies to 2D sounds only. A handle to a 3D sound is an error even when it is idle,
    // while SetPanMask silently skips such players.
    if (!r || r->is3D) return kFzslBadArgument;
    if (r->state & SStreamRequest::kActive) r->RequestPan(value);
    return kFzslOk;
}

std::int32_t CFzslStreamPlayerTable::SetPanMask(std::uint32_t mask, float value) {
    if (!PlayerIn(value, -1.0f, 1.0f)) return kFzslBadArgument;
    return ForMask(mask, [&](SStreamRequest& r) {
        if (!r.is3D) r.RequestPan(value);
    });
}

std::int32_t CFzslStreamPlayerTable::SetFloatParam(std::uint32_t handle, float value) {
    if (!PlayerIn(value, 0.0f, 1.0f)) return kFzslBadArgument;
    return ForHandle(handle, [&](SStreamRequest& r) { return r.RequestFloatParam(value), kFzslOk; });
}

std::int32_t CFzslStreamPlayerTable::SetFloatParamMask(std::uint32_t mask, float value) {
    if (!PlayerIn(value, 0.0f, 1.0f)) return kFzslBadArgument;
    return ForMask(mask, [&](SStreamRequest& r) { r.RequestFloatParam(value); });
}

std::int32_t CFzslStreamPlayerTable::Pause(std::uint32_t handle, bool pause, std::uint32_t fadeMs) {
    if (fadeMs > kPlayerMaxFade) return kFzslBadArgument;
    return ForHandle(handle, [&](SStreamRequest& r) { return r.RequestPause(pause, fadeMs), kFzslOk; });
}

std::int32_t CFzslStreamPlayerTable::PauseMask(std::uint32_t mask, bool pause, std::uint32_t fadeMs) {
    if (fadeMs > kPlayerMaxFade) return kFzslBadArgument;
    return ForMask(mask, [&](SStreamRequest& r) { r.RequestPause(pause, fadeMs); });
}

std::int32_t CFzslStreamPlayerTable::Set3D(std::uint32_t handle, const SStream3DBlock& where, std::uint32_t parts) {
    if (!Player3DValid(where, parts)) return kFzslBadArgument;
    plat::Lock guard(m_lock);
    SStreamRequest* r = Find(handle);
    // The counterpart of SetPan: a handle to a 2D sound is refused here, and Set3DMask skips it.
    if (!r || !r->is3D) return kFzslBadArgument;
    if (r->state & SStreamRequest::kActive) r->Request3D(where, parts);
    return kFzslOk;
}

std::int32_t CFzslStreamPlayerTable::Set3DMask(std::uint32_t mask, const SStream3DBlock& where, std::uint32_t parts) {
    if (!Player3DValid(where, parts)) return kFzslBadArgument;
    return ForMask(mask, [&](SStreamRequest& r) {
        if (r.is3D) r.Request3D(where, parts);
    });
}

std::int32_t CFzslStreamPlayerTable::SetFilter(std::uint32_t handle, std::uint32_t index,
                                               const SFzslFilterParams& description) {
    // Each player has two filter places, 0 and 1.
    if (index >= 2 || !FzslFilterParamsValid(description)) return kFzslBadArgument;
    return ForHandle(handle, [&](SStreamRequest& r) { return r.RequestFilter(index, description), kFzslOk; });
}

std::int32_t CFzslStreamPlayerTable::SetFilterMask(std::uint32_t mask, std::uint32_t index,
                                                   const SFzslFilterParams& description) {
    if (index >= 2 || !FzslFilterParamsValid(description)) return kFzslBadArgument;
    return ForMask(mask, [&](SStreamRequest& r) { r.RequestFilter(index, description); });
}

namespace {
bool PlayerFiltersValid(std::uint32_t count, const SFzslFilterParams* descriptions) {
    // Up to two filters are allowed, and the pointer must be non-null even for a count of 0.
    if (count >= 3 || !descriptions) return false;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!FzslFilterParamsValid(descriptions[i])) return false;
    return true;
}
} // namespace

std::int32_t CFzslStreamPlayerTable::SetFilters(std::uint32_t handle, std::uint32_t count,
                                                const SFzslFilterParams* descriptions) {
    if (!PlayerFiltersValid(count, descriptions)) return kFzslBadArgument;
    return ForHandle(handle, [&](SStreamRequest& r) {
        // Entry i goes to filter place i, so a shorter list leaves the later place unrequested.
        for (std::uint32_t i = 0; i < count; ++i) r.RequestFilter(i, descriptions[i]);
        return kFzslOk;
    });
}

std::int32_t CFzslStreamPlayerTable::SetFiltersMask(std::uint32_t mask, std::uint32_t count,
                                                    const SFzslFilterParams* descriptions) {
    if (!PlayerFiltersValid(count, descriptions)) return kFzslBadArgument;
    // The same list is applied to every matching player; it was checked once beforehand, so no
    // player is left with half of a bad list.
    return ForMask(mask, [&](SStreamRequest& r) {
        for (std::uint32_t i = 0; i < count; ++i) r.RequestFilter(i, descriptions[i]);
    });
}

std::int32_t CFzslStreamPlayerTable::SetLowPassMask(std::uint32_t mask, std::uint32_t hz) {
    if (hz > 24000) return kFzslBadArgument;
    return ForMask(mask, [&](SStreamRequest& r) { r.RequestLowPass(hz); });
}

std::int32_t CFzslStreamPlayerTable::SetHighPassMask(std::uint32_t mask, std::uint32_t hz) {
    if (hz > 24000) return kFzslBadArgument;
    return ForMask(mask, [&](SStreamRequest& r) { r.RequestHighPass(hz); });
}

std::int32_t CFzslStreamPlayerTable::SetLowPass(std::uint32_t handle, std::uint32_t hz) {
    if (hz > 24000) return kFzslBadArgument;
    return ForHandle(handle, [&](SStreamRequest& r) { return r.RequestLowPass(hz), kFzslOk; });
}

std::int32_t CFzslStreamPlayerTable::SetHighPass(std::uint32_t handle, std::uint32_t hz) {
    if (hz > 24000) return kFzslBadArgument;
    return ForHandle(handle, [&](SStreamRequest& r) { return r.RequestHighPass(hz), kFzslOk; });
}

std::int32_t CFzslStreamPlayerTable::SetMasterFade(float volume, std::uint32_t fadeMs) {
    if (!PlayerIn(volume, 0.0f, 1.0f) || fadeMs > kPlayerMaxFade) return kFzslBadArgument;
    plat::Lock guard(m_lock);
    // The master volume belongs to the slot table as a whole, so no request or handle is involved.
    return m_slotTable.SetMasterVolume(volume, fadeMs);
}

std::int32_t CFzslStreamPlayerTable::SetMute(bool on) {
    plat::Lock guard(m_lock);
    return m_slotTable.SetMute(on);
}

// Shared by both queries, with the lock held by the caller. A null request clears the outputs, so
// a caller that ignores the error still reads defined values. The level pointer may be null.
std::int32_t CFzslStreamPlayerTable::Info(SStreamRequest* r, SStreamChannelStatus* out, float* level) {
    if (!r) {
        *out = SStreamChannelStatus{};
        if (level) *level = 0.0f;
        return kFzslBadArgument;
    }
    // A query also refreshes the request's state, which Choose and the setters go by. The status
    // reported is the request's state after this step, not the raw slot status.
    r->RequestSetState(m_slotTable.GetSlotStatus(r->slot, out, level));
    out->status = r->state;
    return kFzslOk;
}

std::int32_t CFzslStreamPlayerTable::GetInfo(std::uint32_t handle, SStreamChannelStatus* out, float* level) {
    if (!out) return kFzslBadArgument;
    plat::Lock guard(m_lock);
    return Info(Find(handle), out, level);
}

std::int32_t CFzslStreamPlayerTable::GetInfoByIndex(std::uint32_t slot, SStreamChannelStatus* out, float* level) {
    if (!out) return kFzslBadArgument;
    plat::Lock guard(m_lock);
    // An index needs no handle, so it also reaches a player whose handle the caller does not have.
    return Info(slot < m_playerCount ? &m_requests[slot] : nullptr, out, level);
}

void CFzslStreamPlayerTable::UpdateFirstPhase() {
    plat::Lock guard(m_lock);
    // The table walks the list from its head, so requests are handled in the order in which they
    // were chosen; with an empty list there is nothing to do.
    if (m_head) m_slotTable.Tick(m_head, false);
}

void CFzslStreamPlayerTable::UpdateSecondPhase() {
    plat::Lock guard(m_lock);
    // The flush comes first, so the states read below are those after it.
    m_slotTable.FlushAll(false);
    for (SStreamRequest* r = m_head; r;) {
        // Taken before Unlink, which clears the request's own next pointer and would end the walk
        // early.
        SStreamRequest* next = r->next;
        r->RequestSetState(m_slotTable.GetSlotStatus(r->slot, nullptr, nullptr));
        // An inactive request with something still pending stays in the list, so the next first
        // phase passes it to the slot table again.
        if (!(r->state & SStreamRequest::kActive) && r->pending == 0) Unlink(r);
        r = next;
    }
}

} // namespace fzsl
