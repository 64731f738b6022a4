// The flat sound-effect calls: every check before any entry changes, then the entry's
// request fields and change bits; the frame update hands them to the engine.
#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/se/FzslSe.h"

#include <cmath>
#include <cstring>
#include <new>

namespace fzsl {

using impl::se::SSeRequestEntry;
namespace se = impl::se;

namespace {

// The w component is ignored on purpose of the three-component test; a non-finite w passes.
bool SeCallFinite3(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Both ends are included. A NaN fails both comparisons, so callers need no separate isfinite test
// for a value checked here.
bool SeCallIn(float v, float lo, float hi) { return v >= lo && v <= hi; }
constexpr float kSeMinDistance = 1.17549e-37f;

// The lower bound is a tiny positive number, which rejects zero and negative minimums. Equal
// distances pass.
bool SeCallDistancesOk(float minDistance, float maxDistance) {
    return std::isfinite(minDistance) && minDistance >= kSeMinDistance && std::isfinite(maxDistance) &&
           maxDistance >= minDistance;
}

// Final step of both play calls, run once the request is filled in. Pause, resume and stop bits
// are cleared so that nothing left from earlier can act on the new sound.
void SeCallStart(SSeRequestEntry* e, std::uint32_t* outHandle) {
    e->changes = static_cast<std::uint16_t>(
        (e->changes | se::kChangeStart) & ~(se::kChangePause | se::kChangeResume | se::kChangeStop));
    if (outHandle) {
        *outHandle = e->handle;
        // Held is set only when the caller receives the handle, because only then can anyone
        // release the entry again.
        e->state |= se::kEntryHeld;
    }
}

// The fields both play records share, over a fresh request keeping the entry's id.
template <class Params>
se::SSePlayRequest& SeCallFill(SSeRequestEntry* e, std::uint32_t flags, const Params& p) {
    se::SSePlayRequest& r = e->params;
    // The id is saved across the reset because it belongs to the entry, not to the play
    // parameters. The reset itself keeps values of an earlier sound from leaking into fields that
    // the current record lacks, such as pan for a positional sound.
    const std::uint32_t id = r.requestId;
    r = se::SSePlayRequest{};
    r.requestId = id;
    r.slot = p.slot;
    r.bank = p.bank;
    r.sound = p.sound;
    r.note = p.note;
    r.flags = flags;
    r.volume = p.volume;
    r.pitch = p.pitch;
    r.sendLevel = p.sendLevel;
    r.cutoff = p.cutoff;
    r.categories = p.categories;
    return r;
}

// The paused state is set at once, so FzslSeGetVoiceState reports it before the frame update has
// run. Pause and resume bits exclude each other: the last call wins, and a pause followed by a
// resume within one frame leaves only the resume bit. A pending start is kept.
void SeCallPause(SSeRequestEntry* e) {
    e->state |= se::kEntryPaused;
    e->changes = static_cast<std::uint16_t>((e->changes & ~se::kChangeResume) | se::kChangePause);
}

void SeCallResume(SSeRequestEntry* e) {
    e->changes = static_cast<std::uint16_t>((e->changes & ~se::kChangePause) | se::kChangeResume);
    e->state &= static_cast<std::uint16_t>(~se::kEntryPaused);
}

// Removing the start bit makes a play followed by a stop before the next update leave only the
// stop. The two parameters are stored as given and not checked; a second stop overwrites those of
// the first.
void SeCallStop(SSeRequestEntry* e, std::uint32_t p0, std::uint32_t p1) {
    e->stopParam0 = p0;
    e->stopParam1 = p1;
    e->changes = static_cast<std::uint16_t>((e->changes & ~(se::kChangeStart | se::kChangeStop)) | se::kChangeStop);
}

// Fills the 24-word record shared by FzslSeGetVoiceInfo and the enumeration. Words not assigned
// below stay 0 from the memset, so the caller's array must always have room for all 24. The values
// are those of the request, not readings from the mixer.
void SeCallInfo(const SSeRequestEntry* e, std::uint32_t* out) {
    std::memset(out, 0, 24 * sizeof(std::uint32_t));
    const se::SSePlayRequest& p = e->params;
    const bool positional = (e->state & se::kEntryPositional) != 0;
    // Carries a float through an integer word bit for bit: 1.0f becomes 0x3F800000, not 1. The
    // reader must copy the bits back the same way.
    auto bits = [](float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    out[0] = e->handle;
    out[1] = positional ? 2 : 1;
    out[2] = p.requestId;
    out[3] = e->age;
    // One byte each, slot lowest: slot 1, bank 2, sound 3 and note 60 give 0x3C030201.
    out[4] = std::uint32_t(p.slot) | (std::uint32_t(p.bank) << 8) | (std::uint32_t(p.sound) << 16) |
             (std::uint32_t(p.note) << 24);
    out[5] = bits(p.volume);
    out[6] = bits(p.pitch);
    out[8] = p.cutoff;
    out[10] = p.route;
    // From word 12 on the layout depends on word 1: a non-positional sound has its pan there and
    // zeros after it, a positional one has ten floats in words 12 to 21.
    if (!positional) {
        out[12] = bits(p.pan);
        return;
    }
    const float block[10] = {p.position.x, p.position.y, p.position.z, p.position.w,
                             p.velocity.x, p.velocity.y, p.velocity.z, p.velocity.w,
                             p.minDistance, p.maxDistance};
    for (int i = 0; i < 10; ++i) out[12 + i] = bits(block[i]);
}

// Runs fn(entry) on the entry of a held handle under the lock; -6 for any other.
template <class Fn>
std::int32_t SeCallOnHandle(CFzslSeManager* m, std::uint32_t handle, Fn&& fn) {
    if (!m) return kFzslBadArgument;
    plat::Lock hold(m->Lock());
    SSeRequestEntry* e = m->FindHandle(handle);
    if (!e) return kFzslBadHandle;
    return fn(e);
}

// One shared bit is enough: an entry with categories 0x6 matches mask 0x4, and mask 0 matches
// nothing. The result is kFzslOk even if no entry matched. fn must not unlink the entry, since
// e->next is read after it returns.
template <class Fn>
std::int32_t SeCallOnCategory(CFzslSeManager* m, std::uint32_t mask, Fn&& fn) {
    if (!m) return kFzslBadArgument;
    plat::Lock hold(m->Lock());
    for (SSeRequestEntry* e = m->ActiveHead(); e; e = e->next)
        if (e->params.categories & mask) fn(e);
    return kFzslOk;
}

// Visits each entry on the active list whether or not it is held, so sounds started without a
// handle are reached as well.
template <class Fn>
std::int32_t SeCallOnAll(CFzslSeManager* m, Fn&& fn) {
    if (!m) return kFzslBadArgument;
    plat::Lock hold(m->Lock());
    for (SSeRequestEntry* e = m->ActiveHead(); e; e = e->next) fn(e);
    return kFzslOk;
}

// Bank calls and the engine's master state run on the COM worker: the worker lock
// first, then the manager's.
template <class Fn>
std::int32_t SeCallOnWorker(CFzslSeManager* m, Fn&& fn) {
    // The device is reached through m, so the null test has to come before either lock. Both locks
    // stay held while fn runs and are released in the opposite order; code that already holds the
    // manager's lock must not enter here, as that would reverse the order.
    if (!m) return kFzslBadArgument;
    plat::Lock worker(m->Device()->WorkerLock());
    plat::Lock hold(m->Lock());
    return fn();
}

// For engine calls that need the manager's lock but not the worker's.
template <class Fn>
std::int32_t SeCallLocked(CFzslSeManager* m, Fn&& fn) {
    if (!m) return kFzslBadArgument;
    plat::Lock hold(m->Lock());
    return fn();
}

} // namespace

std::uint32_t FzslSeGetWorkSize(const SFzslSeConfig* config) { return config ? CFzslSeManager::WorkSize(*config) : 0; }

// The caller's block holds the manager first and its work area behind it. On failure the out
// pointer stays null and the block is the caller's to reuse.
std::int32_t FzslSeCreate(CFzslSeManager** outObject, CFzslDeviceCore* device, const SFzslSeConfig* config,
                          void* memory, std::uint32_t memorySize) {
    if (!outObject) return kFzslBadArgument;
    *outObject = nullptr;
    if (!memory || !device || !config || !FzslIsAlignedFor<CFzslSeManager>(memory)) return kFzslBadArgument;
    if (memorySize < CFzslSeManager::WorkSize(*config)) return kFzslBadArgument;
    auto* m = new (memory) CFzslSeManager;
    // The work area starts at the manager's size rounded up to a multiple of 16: a size of 200
    // would put it at offset 208. FzslSeGetWorkSize must go on covering this rounding if the
    // layout changes.
    unsigned char* work = static_cast<unsigned char*>(memory) + ((sizeof(CFzslSeManager) + 15) & ~std::size_t(15));
    const std::int32_t rc = m->Initialize(device, *config, work);
    if (rc != kFzslOk) {
        // Terminate also runs after an Initialize that failed, so it has to cope with a manager
        // that is only partly set up.
        m->Terminate();
        m->~CFzslSeManager();
        return rc;
    }
    *outObject = m;
    return kFzslOk;
}

// Placement new built the object, so the destructor is called by hand and no memory is freed. Null
// is accepted and returned. No lock is taken here: the caller must make sure no other thread is
// still inside a call on this manager.
CFzslSeManager* FzslSeDestroy(CFzslSeManager* m) {
    if (m) {
        m->Terminate();
        m->~CFzslSeManager();
    }
    return m;
}

std::int32_t FzslSePlay(CFzslSeManager* m, std::uint32_t flags, const SFzslSePlayParams* p, std::uint32_t* outHandle) {
    if (!m || !p) return kFzslBadArgument;
    // Values that are not numbers would reach the mixer as such; finite ones pass as
    // written and the mixer clamps them.
    if (!std::isfinite(p->volume) || !std::isfinite(p->pitch) || !std::isfinite(p->pan)) return kFzslBadArgument;
    // The send level is range-checked only if its flag says it counts, so callers that leave the
    // flag off need not fill the field.
    if ((flags & kFzslSePlaySendLevel) && !SeCallIn(p->sendLevel, 0.0f, 10.0f)) return kFzslBadArgument;
    plat::Lock hold(m->Lock());
    // An entry is taken only after every check has passed, so a rejected call uses none up. From
    // here the sole failure is having no free entry.
    SSeRequestEntry* e = m->TakeEntry(false);
    if (!e) return kFzslNoFreeEntry;
    se::SSePlayRequest& r = SeCallFill(e, flags, *p);
    // Only the low byte is kept: 0x101 becomes 1.
    r.route = static_cast<std::uint8_t>(p->route);
    r.startMs = p->startMs;
    r.pan = p->pan;
    SeCallStart(e, outHandle);
    return kFzslOk;
}

// Follows the same path as FzslSePlay but takes a positional entry and fills the vectors and
// distances in place of route, start time and pan. The distances are copied even without their
// flag; the flags travel in the request along with them.
std::int32_t FzslSePlay3D(CFzslSeManager* m, std::uint32_t flags, const SFzslSePlay3DParams* p,
                          std::uint32_t* outHandle) {
    if (!m || !p) return kFzslBadArgument;
    if (!std::isfinite(p->volume) || !std::isfinite(p->pitch)) return kFzslBadArgument;
    if (!SeCallFinite3(p->position) || !SeCallFinite3(p->velocity)) return kFzslBadArgument;
    if ((flags & kFzslSePlayDistances) && !SeCallDistancesOk(p->minDistance, p->maxDistance)) return kFzslBadArgument;
    if ((flags & kFzslSePlaySendLevel) && !SeCallIn(p->sendLevel, 0.0f, 10.0f)) return kFzslBadArgument;
    plat::Lock hold(m->Lock());
    SSeRequestEntry* e = m->TakeEntry(true);
    if (!e) return kFzslNoFreeEntry;
    se::SSePlayRequest& r = SeCallFill(e, flags, *p);
    r.position = p->position;
    r.velocity = p->velocity;
    r.minDistance = p->minDistance;
    r.maxDistance = p->maxDistance;
    // This mark decides later which setters accept the handle: pan refuses a marked entry, while
    // the 3D setters refuse an unmarked one.
    e->state |= se::kEntryPositional;
    SeCallStart(e, outHandle);
    return kFzslOk;
}

// The stop is only noted here, and the handle remains held; letting go of it is a separate call to
// FzslSeRelease.
std::int32_t FzslSeStop(CFzslSeManager* m, std::uint32_t handle, std::uint32_t p0, std::uint32_t p1) {
    return SeCallOnHandle(m, handle, [&](SSeRequestEntry* e) {
        SeCallStop(e, p0, p1);
        return kFzslOk;
    });
}

std::int32_t FzslSePause(CFzslSeManager* m, std::uint32_t handle) {
    return SeCallOnHandle(m, handle, [](SSeRequestEntry* e) {
        SeCallPause(e);
        return kFzslOk;
    });
}

std::int32_t FzslSeResume(CFzslSeManager* m, std::uint32_t handle) {
    return SeCallOnHandle(m, handle, [](SSeRequestEntry* e) {
        SeCallResume(e);
        return kFzslOk;
    });
}

// Drops the caller's claim and nothing else: no change bit is set, so a playing sound is not told
// to stop.
std::int32_t FzslSeRelease(CFzslSeManager* m, std::uint32_t handle) {
    return SeCallOnHandle(m, handle, [](SSeRequestEntry* e) {
        e->state &= static_cast<std::uint16_t>(~se::kEntryHeld);
        return kFzslOk;
    });
}

// Value first, then its change bit, both under the lock. Several calls before an update simply
// overwrite the value, so the last one counts. The other single-value setters work the same way.
std::int32_t FzslSeSetVolume(CFzslSeManager* m, std::uint32_t handle, float volume) {
    if (!SeCallIn(volume, 0.0f, 1.0f)) return kFzslBadArgument;
    return SeCallOnHandle(m, handle, [&](SSeRequestEntry* e) {
        e->params.volume = volume;
        e->changes |= se::kChangeVolume;
        return kFzslOk;
    });
}

std::int32_t FzslSeSetPitch(CFzslSeManager* m, std::uint32_t handle, float pitch) {
    if (!SeCallIn(pitch, -2.0f, 1.0f)) return kFzslBadArgument;
    return SeCallOnHandle(m, handle, [&](SSeRequestEntry* e) {
        e->params.pitch = pitch;
        e->changes |= se::kChangePitch;
        return kFzslOk;
    });
}

std::int32_t FzslSeSetPan(CFzslSeManager* m, std::uint32_t handle, float pan) {
    if (!SeCallIn(pan, -1.0f, 1.0f)) return kFzslBadArgument;
    return SeCallOnHandle(m, handle, [&](SSeRequestEntry* e) {
        // A positional entry has no pan of its own to set, and the call answers with the same code
        // as for an unknown handle.
        if (e->state & se::kEntryPositional) return kFzslBadHandle;
        e->params.pan = pan;
        e->changes |= se::kChangePan;
        return kFzslOk;
    });
}

std::int32_t FzslSeSetSendLevel(CFzslSeManager* m, std::uint32_t handle, float level) {
    if (!SeCallIn(level, 0.0f, 10.0f)) return kFzslBadArgument;
    return SeCallOnHandle(m, handle, [&](SSeRequestEntry* e) {
        e->params.sendLevel = level;
        e->changes |= se::kChangeSend;
        return kFzslOk;
    });
}

std::int32_t FzslSeSetFilter(CFzslSeManager* m, std::uint32_t handle, std::uint32_t cutoff) {
    // Being unsigned, the cutoff needs only the upper bound; 0 and 24000 are both accepted.
    if (cutoff > 24000) return kFzslBadArgument;
    return SeCallOnHandle(m, handle, [&](SSeRequestEntry* e) {
        e->params.cutoff = cutoff;
        e->changes |= se::kChangeCutoff;
        return kFzslOk;
    });
}

std::int32_t FzslSeSet3DPosition(CFzslSeManager* m, std::uint32_t handle, float x, float y, float z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return kFzslBadArgument;
    return SeCallOnHandle(m, handle, [&](SSeRequestEntry* e) {
        if (!(e->state & se::kEntryPositional)) return kFzslBadHandle;
        const Vector4 p{x, y, z, 0.0f};
        // Mask 1 selects the position alone; the null velocity and the zero distances only fill
        // the argument list.
        se::CSeEngine::SetRequest3D(e, &p, nullptr, 0, 0, 1);
        return kFzslOk;
    });
}

std::int32_t FzslSeSet3DPositionVelocity(CFzslSeManager* m, std::uint32_t handle, float x, float y, float z,
                                         float vx, float vy, float vz) {
    const Vector4 p{x, y, z, 0.0f}, v{vx, vy, vz, 0.0f};
    if (!SeCallFinite3(p) || !SeCallFinite3(v)) return kFzslBadArgument;
    return SeCallOnHandle(m, handle, [&](SSeRequestEntry* e) {
        if (!(e->state & se::kEntryPositional)) return kFzslBadHandle;
        // Mask 3 is position 1 plus velocity 2, so the distances are left out here as well.
        se::CSeEngine::SetRequest3D(e, &p, &v, 0, 0, 3);
        return kFzslOk;
    });
}

// Only the parts named in the mask are checked, yet vectors[2] is read for the distances in every
// successful case, so the array must hold three vectors even for mask 1.
std::int32_t FzslSeSet3DParams(CFzslSeManager* m, std::uint32_t handle, const Vector4* vectors, std::uint32_t mask) {
    if (!vectors) return kFzslBadArgument;
    if ((mask & 1) && !SeCallFinite3(vectors[0])) return kFzslBadArgument;
    if ((mask & 2) && !SeCallFinite3(vectors[1])) return kFzslBadArgument;
    // The distances get the same checks as at play.
    if ((mask & 0xC) && !SeCallDistancesOk(vectors[2].x, vectors[2].y)) return kFzslBadArgument;
    return SeCallOnHandle(m, handle, [&](SSeRequestEntry* e) {
        if (!(e->state & se::kEntryPositional)) return kFzslBadHandle;
        se::CSeEngine::SetRequest3D(e, &vectors[0], &vectors[1], vectors[2].x, vectors[2].y, mask);
        return kFzslOk;
    });
}

// A pending start outranks the playing state: a new sound gives 3 until the update takes the
// start, then 1 while it plays. Being paused adds 4, giving 7 and 5. 0 means neither, even if the
// entry is paused.
std::int32_t FzslSeGetVoiceState(CFzslSeManager* m, std::uint32_t handle, std::uint32_t* out) {
    if (!out) return kFzslBadArgument;
    return SeCallOnHandle(m, handle, [&](SSeRequestEntry* e) {
        const bool paused = (e->state & se::kEntryPaused) != 0;
        if (e->changes & se::kChangeStart)
            *out = paused ? 7 : 3;
        else if (e->state & se::kEntryPlaying)
            *out = paused ? 5 : 1;
        else
            *out = 0;
        return kFzslOk;
    });
}

std::int32_t FzslSeGetVoiceInfo(CFzslSeManager* m, std::uint32_t handle, std::uint32_t* out24) {
    if (!out24) return kFzslBadArgument;
    return SeCallOnHandle(m, handle, [&](SSeRequestEntry* e) {
        SeCallInfo(e, out24);
        return kFzslOk;
    });
}

std::int32_t FzslSePauseCategory(CFzslSeManager* m, std::uint32_t mask) { return SeCallOnCategory(m, mask, SeCallPause); }
std::int32_t FzslSeResumeCategory(CFzslSeManager* m, std::uint32_t mask) {
    return SeCallOnCategory(m, mask, SeCallResume);
}

std::int32_t FzslSeSetCategoryVolume(CFzslSeManager* m, std::uint32_t mask, float volume) {
    if (!SeCallIn(volume, 0.0f, 1.0f)) return kFzslBadArgument;
    return SeCallOnCategory(m, mask, [&](SSeRequestEntry* e) {
        e->params.volume = volume;
        e->changes |= se::kChangeVolume;
    });
}

std::int32_t FzslSeSetCategoryPitch(CFzslSeManager* m, std::uint32_t mask, float pitch) {
    if (!SeCallIn(pitch, -2.0f, 1.0f)) return kFzslBadArgument;
    return SeCallOnCategory(m, mask, [&](SSeRequestEntry* e) {
        e->params.pitch = pitch;
        e->changes |= se::kChangePitch;
    });
}

std::int32_t FzslSeSetCategorySendLevel(CFzslSeManager* m, std::uint32_t mask, float level) {
    if (!SeCallIn(level, 0.0f, 10.0f)) return kFzslBadArgument;
    return SeCallOnCategory(m, mask, [&](SSeRequestEntry* e) {
        e->params.sendLevel = level;
        e->changes |= se::kChangeSend;
    });
}

std::int32_t FzslSeSetCategoryFilter(CFzslSeManager* m, std::uint32_t mask, std::uint32_t cutoff) {
    if (cutoff > 24000) return kFzslBadArgument;
    return SeCallOnCategory(m, mask, [&](SSeRequestEntry* e) {
        e->params.cutoff = cutoff;
        e->changes |= se::kChangeCutoff;
    });
}

// The comparison uses the full 32-bit slot against the entry's byte, so slot 256 matches no entry
// instead of wrapping to slot 0. An unmatched slot still returns kFzslOk.
std::int32_t FzslSeStopSlot(CFzslSeManager* m, std::uint32_t slot, std::uint32_t p0, std::uint32_t p1) {
    return SeCallOnAll(m, [&](SSeRequestEntry* e) {
        if (e->params.slot == slot) SeCallStop(e, p0, p1);
    });
}

std::int32_t FzslSePauseAll(CFzslSeManager* m) { return SeCallOnAll(m, SeCallPause); }
std::int32_t FzslSeResumeAll(CFzslSeManager* m) { return SeCallOnAll(m, SeCallResume); }
std::int32_t FzslSeStopAll(CFzslSeManager* m, std::uint32_t p0, std::uint32_t p1) {
    return SeCallOnAll(m, [&](SSeRequestEntry* e) { SeCallStop(e, p0, p1); });
}
// Gives up the handles but leaves the sounds as they are; use FzslSeStopAll to silence them too.
std::int32_t FzslSeReleaseAll(CFzslSeManager* m) {
    return SeCallOnAll(m, [](SSeRequestEntry* e) { e->state &= static_cast<std::uint16_t>(~se::kEntryHeld); });
}

bool FzslSeBeginEnumeration(CFzslSeManager* m) {
    if (!m) return false;
    // The manager's lock before the enumeration lock, as in every other call: taking
    // them the other way round here would deadlock against a thread calling
    // FzslSeEnumerateNext while a second thread begins.
    m->Lock().Enter();
    {
        plat::Lock inner(m->EnumLock());
        // An empty active list is not an enumeration: the lock is given back and false returned,
        // so no matching end call is needed.
        m->m_enumCursor = m->ActiveHead();
        if (m->m_enumCursor) {
            m->m_enumerating = true;
            return true;
        }
    }
    m->Lock().Leave();
    return false;
}

// Takes only the enumeration lock, relying on the manager's lock that FzslSeBeginEnumeration still
// holds to keep the list and the cursor in place. Reaching the end returns false but does not end
// the enumeration.
bool FzslSeEnumerateNext(CFzslSeManager* m, std::uint32_t* out24) {
    if (!m || !out24) return false;
    plat::Lock outer(m->EnumLock());
    if (!m->m_enumerating || !m->m_enumCursor) return false;
    SeCallInfo(m->m_enumCursor, out24);
    m->m_enumCursor = m->m_enumCursor->next;
    return true;
}

// Does nothing when no enumeration is open, which keeps the manager's lock from being left once
// too often. The lock was entered by FzslSeBeginEnumeration, so the same thread should make both
// calls.
void FzslSeEndEnumeration(CFzslSeManager* m) {
    if (!m) return;
    plat::Lock outer(m->EnumLock());
    if (!m->m_enumerating) return;
    m->m_enumerating = false;
    m->m_enumCursor = nullptr;
    m->Lock().Leave();
}

std::int32_t FzslSeGetConfig(CFzslSeManager* m, SFzslSeConfig* out) {
    if (!m || !out) return kFzslBadArgument;
    plat::Lock hold(m->Lock());
    *out = m->Config();
    return kFzslOk;
}

std::int32_t FzslSeGetDeviceSlot(CFzslSeManager* m) { return m ? m->DeviceSlot() : -1; }

std::int32_t FzslSeLoadBank(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, const SFzslSeBankData* data) {
    if (!data) return kFzslBadArgument;
    return SeCallOnWorker(m, [&] {
        // Pending requests on this slot and bank, starts and stops alike, are dropped before the
        // bank changes, so the next update cannot apply them to different images. This happens
        // even if attaching then fails.
        for (SSeRequestEntry* e = m->ActiveHead(); e; e = e->next)
            if (e->params.slot == slot && e->params.bank == bank) e->changes = 0;
        se::SBankImages images;
        images.header = static_cast<const std::uint8_t*>(data->header);
        images.data = static_cast<const std::uint8_t*>(data->data);
        images.headerSize = data->headerSize;
        images.dataSize = data->dataSize;
        const std::int32_t rc = m->Engine().AttachBank(slot, bank, images);
        // Runs after the engine call and whatever its result, while both locks are still held.
        m->Reclaim();
        return rc;
    });
}

// Same order as loading: clear the pending bits, change the bank, reclaim. The caller should keep
// the images alive until this has returned.
std::int32_t FzslSeUnloadBank(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank) {
    return SeCallOnWorker(m, [&] {
        for (SSeRequestEntry* e = m->ActiveHead(); e; e = e->next)
            if (e->params.slot == slot && e->params.bank == bank) e->changes = 0;
        const std::int32_t rc = m->Engine().DetachBank(slot, bank);
        m->Reclaim();
        return rc;
    });
}

std::int32_t FzslSeGetBank(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, SFzslSeBankData* out) {
    if (!out) return kFzslBadArgument;
    return SeCallLocked(m, [&] {
        se::SBankImages images;
        const std::int32_t rc = m->Engine().GetBankData(slot, bank, &images);
        // The output is written only on success; after a failure the caller's record keeps its old
        // contents.
        if (rc == kFzslOk) *out = SFzslSeBankData{images.header, images.data, images.headerSize, images.dataSize};
        return rc;
    });
}

std::int32_t FzslSeGetBankHeader(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, const void** out) {
    if (!out) return kFzslBadArgument;
    return SeCallLocked(m, [&] {
        const std::uint8_t* header = nullptr;
        const std::int32_t rc = m->Engine().GetBankHeader(slot, bank, &header);
        if (rc == kFzslOk) *out = header;
        return rc;
    });
}

std::int32_t FzslSeGetBankRoute(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, std::uint8_t* out) {
    return SeCallLocked(m, [&] { return m->Engine().GetBankRoute(slot, bank, out); });
}

std::int32_t FzslSeSetBankRoute(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, std::uint8_t route) {
    return SeCallLocked(m, [&] { return m->Engine().SetBankRoute(slot, bank, route); });
}

std::int32_t FzslSeGetSoundLength(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, std::uint32_t sound,
                                  std::uint32_t* out) {
    if (!out) return kFzslBadArgument;
    return SeCallLocked(m, [&] {
        const std::int32_t ms = m->Engine().GetSoundLength(slot, bank, sound);
        // Negative values are the engine's errors and are passed on with *out untouched; a length
        // is never negative, because the engine caps it.
        if (ms < 0) return ms;
        *out = static_cast<std::uint32_t>(ms);
        return kFzslOk;
    });
}

std::int32_t FzslSeGetSoundName(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, std::uint32_t sound,
                                char* out) {
    if (!out) return kFzslBadArgument;
    return SeCallLocked(m, [&] { return m->Engine().GetSoundInfo(slot, bank, sound, 1, out, nullptr); });
}

std::int32_t FzslSeGetSoundNameW(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, std::uint32_t sound,
                                 char16_t* out) {
    if (!out) return kFzslBadArgument;
    return SeCallLocked(m, [&] { return m->Engine().GetSoundInfoW(slot, bank, sound, 1, out, nullptr); });
}

// Asks the engine one pair at a time and converts between the two record types by field. A missing
// bank fails on the first pair, before any answer is written. With count 0 the loop never runs, so
// the bank is not checked at all.
std::int32_t FzslSeGetLoopFlags(CFzslSeManager* m, std::uint32_t slot, std::uint32_t bank, SFzslSeLoopQuery* pairs,
                                std::uint32_t count) {
    if (!pairs) return kFzslBadArgument;
    static_assert(sizeof(SFzslSeLoopQuery) == sizeof(se::CSeEngine::SLoopQuery));
    return SeCallLocked(m, [&] {
        for (std::uint32_t i = 0; i < count; ++i) {
            se::CSeEngine::SLoopQuery q{pairs[i].sound, 0};
            const std::int32_t rc = m->Engine().GetLoopFlags(slot, bank, &q, 1);
            if (rc != kFzslOk) return rc;
            pairs[i].out = q.out;
        }
        return kFzslOk;
    });
}

// A null out returns kFzslOk before the manager is looked at.
std::int32_t FzslSeGetSlotParams(CFzslSeManager* m, std::uint32_t slot, SFzslSeSlotParams* out) {
    if (!out) return kFzslOk;
    return SeCallLocked(m, [&] {
        se::SSlotParams p;
        const std::int32_t rc = m->Engine().GetSlotParams(slot, &p);
        if (rc == kFzslOk) *out = SFzslSeSlotParams{p.priorityOffset, p.maxInstances, p.gain};
        return rc;
    });
}

std::int32_t FzslSeSetSlotParams(CFzslSeManager* m, std::uint32_t slot, const SFzslSeSlotParams* values,
                                 std::uint32_t mask) {
    if (!values) return kFzslBadArgument;
    return SeCallLocked(m, [&] {
        return m->Engine().SetSlotParams(slot, se::SSlotParams{values->priorityOffset, values->maxInstances, values->gain},
                                         mask);
    });
}

std::int32_t FzslSeGetMasterVolume(CFzslSeManager* m, float* out) {
    if (!out) return kFzslOk;
    return SeCallLocked(m, [&] {
        *out = m->Engine().GetMasterVolume();
        return kFzslOk;
    });
}

// The fade may last at most 30000 ms. The range test also rejects a NaN volume.
std::int32_t FzslSeSetMasterFade(CFzslSeManager* m, float volume, std::uint32_t milliseconds) {
    if (!SeCallIn(volume, 0.0f, 1.0f) || milliseconds > 30000) return kFzslBadArgument;
    return SeCallOnWorker(m, [&] { return m->Engine().SetMasterVolume(volume, milliseconds); });
}

// Any nonzero value mutes. Like the fade, this changes the engine's master state and so takes the
// worker lock first.
std::int32_t FzslSeSetMute(CFzslSeManager* m, int on) {
    return SeCallOnWorker(m, [&] { return m->Engine().SetMute(on != 0); });
}

} // namespace fzsl
