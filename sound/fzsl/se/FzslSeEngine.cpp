/*
 * Turns play requests into instances with chains of voices, all taken from one block that the
 * caller supplies, and passes slot and master volume down to them. ApplyRequest sends a request's
 * change bits to Play, UpdateParams or Stop, which mostly set fields and flags on instances for
 * UpdateInstance to act on. Active instances are listed from oldest to newest, an order that the
 * limit and stealing code depends on. Initialize has to run before a bank is attached, and a bank
 * must be attached before its sounds can play.
 */
#include "sound/fzsl/se/FzslSeEngine.h"

#include "sound/fzsl/device/FzslDeviceCore.h"
#include "sound/fzsl/device/FzslResult.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

namespace fzsl::impl::se {

namespace {

constexpr std::size_t SeAlign16(std::size_t n) { return (n + 15) & ~std::size_t(15); }

std::atomic<std::uint32_t> g_seRequestSerial{0};

// Runs body on the device's COM worker (or here when there is no device) and answers
// its result.
template <class Body>
std::int32_t SeOnWorker(CFzslDeviceCore* device, Body&& body) {
    // The call record lives on this stack frame and its result is read straight after the
    // hand-over, so RunOnSoundComThread has to finish the thunk before it returns.
    struct Call {
        std::remove_reference_t<Body>* body;
        std::int32_t result;
    } call{&body, 0};
    auto thunk = [](void* raw) {
        auto* c = static_cast<Call*>(raw);
        c->result = (*c->body)();
    };
    if (device)
        device->RunOnSoundComThread(thunk, &call);
    else
        thunk(&call);
    return call.result;
}

} // namespace

// Puts 16 serial bits above 16 id bits and resets the entry as freshly allocated. Serial 3 with
// requestId 5 gives 0x00030005.
std::uint32_t MakeRequestHandle(SSeRequestEntry* entry) {
    // Serials whose low 16 bits are zero are skipped, the very first one included, so the upper
    // half is never empty and no handle is 0.
    std::uint32_t serial = g_seRequestSerial.fetch_add(1, std::memory_order_relaxed);
    while ((serial & 0xFFFF) == 0) serial = g_seRequestSerial.fetch_add(1, std::memory_order_relaxed);
    const std::uint32_t handle = (serial << 16) | (entry->params.requestId & 0xFFFF);
    entry->handle = handle;
    entry->state = kEntryAllocated;
    entry->age = 0;
    return handle;
}

// Adds up the same four arrays, with the same rounding, that Initialize cuts from the block; a
// change to the layout has to be made in both.
std::uint32_t CSeEngine::GetWorkSize(const SSeConfig& c) {
    const std::size_t bytes = SeAlign16(std::size_t(c.voiceCount) * sizeof(SSeInstance)) +
                              SeAlign16(std::size_t(c.voiceCount) * sizeof(CSeVoice)) +
                              SeAlign16(std::size_t(c.slotCount) * sizeof(SBankSlot)) +
                              std::size_t(c.slotCount) * c.banksPerSlot * sizeof(SBankEntry);
    return static_cast<std::uint32_t>(SeAlign16(bytes));
}

// The ranges are checked before any member is touched, so a refused call leaves the engine as it
// was. The block must hold GetWorkSize bytes and outlive the engine's use of it.
std::int32_t CSeEngine::Initialize(CFzslDeviceCore* device, const SSeConfig& c, void* block) {
    if (!block || c.slotCount < 1 || c.slotCount > 64 || c.banksPerSlot < 1 || c.banksPerSlot > 16 ||
        c.voiceCount < 1 || c.voiceCount > 128)
        return kFzslBadArgument;
    m_device = device;
    return SeOnWorker(device, [&] {
        auto* at = static_cast<unsigned char*>(block);
        m_instances = reinterpret_cast<SSeInstance*>(at);
        at += SeAlign16(std::size_t(c.voiceCount) * sizeof(SSeInstance));
        m_voices = reinterpret_cast<CSeVoice*>(at);
        at += SeAlign16(std::size_t(c.voiceCount) * sizeof(CSeVoice));
        m_slots = reinterpret_cast<SBankSlot*>(at);
        at += SeAlign16(std::size_t(c.slotCount) * sizeof(SBankSlot));
        auto* entries = reinterpret_cast<SBankEntry*>(at);
        m_voiceCount = c.voiceCount;
        m_slotCount = c.slotCount;
        m_banksPerSlot = c.banksPerSlot;
        m_freeInstances.Clear();
        m_active.Clear();
        m_freeVoices.Clear();
        for (std::uint32_t i = 0; i < c.voiceCount; ++i) {
            // There are as many instances as voices, and an instance made by Play holds at least
            // one voice, so free voices never lack an instance to carry them.
            SSeInstance* inst = new (&m_instances[i]) SSeInstance();
            inst->poolIndex = i;
            m_freeInstances.PushBack(inst);
            m_freeVoices.PushBack(new (&m_voices[i]) CSeVoice());
        }
        for (std::uint32_t s = 0; s < c.slotCount; ++s) {
            SBankSlot* slot = new (&m_slots[s]) SBankSlot();
            slot->index = static_cast<std::uint8_t>(s);
            slot->banks = entries + std::size_t(s) * c.banksPerSlot;
            slot->bankCount = c.banksPerSlot;
            for (std::uint32_t b = 0; b < c.banksPerSlot; ++b) {
                SBankEntry* e = new (&slot->banks[b]) SBankEntry();
                // The value 255 marks a sound for which no variation has been chosen yet.
                std::memset(e->lastVariation, 255, sizeof e->lastVariation);
            }
        }
        m_masterVolume = m_masterFrom = m_masterTo = 1.0f;
        m_masterFadeMs = 0;
        m_restart = 1;
        m_muted = 0;
        m_random = 1;
        return kFzslOk;
    });
}

std::int32_t CSeEngine::TerminateBody() {
    if (!m_voices) return kFzslOk;
    for (std::uint32_t i = 0; i < m_voiceCount; ++i) {
        CSeVoice* v = &m_voices[i];
        if (v->core.Voice() && v->state != kVoiceIdle) v->core.Voice()->Stop(0, plat::snd::kCommitNow);
        DestroyOwned(v);
        v->~CSeVoice();
        m_instances[i].~SSeInstance();
    }
    m_freeInstances.Clear();
    m_active.Clear();
    m_freeVoices.Clear();
    m_instances = nullptr;
    m_voices = nullptr;
    m_slots = nullptr;
    m_voiceCount = m_slotCount = m_banksPerSlot = 0;
    return kFzslOk;
}

std::int32_t CSeEngine::Terminate() {
    return SeOnWorker(m_device, [this] { return TerminateBody(); });
}

// Null means that the engine is not set up or a number is out of range. An empty entry is still
// returned, so a non-null answer does not mean a bank is loaded.
SBankEntry* CSeEngine::Entry(std::uint32_t slot, std::uint32_t bank) const {
    if (!m_slots || slot >= m_slotCount || bank >= m_banksPerSlot) return nullptr;
    return &m_slots[slot].banks[bank];
}

const std::uint8_t* CSeEngine::SoundOf(const SSeInstance& inst) const {
    const SBankEntry* e = Entry(inst.slot, inst.bank);
    return e ? FindSound(e->images.header, inst.sound) : nullptr;
}

// The old bank is detached before the new one's structure is checked, so a bank that fails the
// check leaves the entry empty, not with its former contents.
std::int32_t CSeEngine::AttachBank(std::uint32_t slot, std::uint32_t bank, const SBankImages& images) {
    if (!images.header || !images.data || !Entry(slot, bank)) return kFzslBadArgument;
    return SeOnWorker(m_device, [&]() -> std::int32_t {
        DetachBody(slot, bank);
        if (CheckBankStructure(images) != kFzslOk) return kFzslNotSupported;
        SBankEntry* e = Entry(slot, bank);
        e->images = images;
        e->route = RouteFromKind(ReadBankHeader(images.header).kind);
        std::memset(e->lastVariation, 255, sizeof e->lastVariation);
        return kFzslOk;
    });
}

// Runs on the worker already, which is why AttachBank calls it directly. The images are dropped
// only after the stop rounds, because voices keep pointers to the bank's layer data.
std::int32_t CSeEngine::DetachBody(std::uint32_t slot, std::uint32_t bank) {
    SBankEntry* e = Entry(slot, bank);
    if (!e) return kFzslBadArgument;
    // Stopping at once leaves nothing to wait for; the bound only guards against a
    // voice that never lets go.
    for (int tries = 0; StopBankNow(slot, bank) != 0 && tries < 50; ++tries) {
        bool left = false;
        for (SSeInstance* i = m_active.head; i; i = i->next) left |= i->slot == slot && i->bank == bank;
        if (!left) break;
        if (m_device) m_device->EngineCallback().WaitForPass(m_device->EngineCallback().PassCount(), 100);
    }
    e->images = SBankImages{};
    return kFzslOk;
}

std::int32_t CSeEngine::DetachBank(std::uint32_t slot, std::uint32_t bank) {
    if (!Entry(slot, bank)) return kFzslBadArgument;
    return SeOnWorker(m_device, [&] { return DetachBody(slot, bank); });
}

// A linear congruential step in wrapping 32-bit arithmetic that returns bits 16 to 30, so 0 to
// 32767. From seed 1 the state becomes 2745024 and the answer is 41.
std::uint32_t CSeEngine::Random15() {
    m_random = m_random * 214013u + 2531011u;
    return (m_random >> 16) & 0x7FFF;
}

// Both ends are included, and lo must not exceed hi. The fraction is at most 32767/32768, so hi +
// 1 is never reached: for 0 to 2 the span is 3, a draw of 41 gives 0 and 32767 gives 2.
std::uint32_t CSeEngine::RandomInt(std::uint32_t lo, std::uint32_t hi) {
    const double span = double(hi) - double(lo) + 1.0;
    return lo + static_cast<std::uint32_t>(double(float(Random15()) * (1.0f / 32768.0f)) * span);
}

float CSeEngine::RandomUnit() { return float(Random15()) * 3.051851e-5f; }

std::uint32_t CSeEngine::BasePlusRange(std::uint32_t base, std::uint32_t range) {
    return range ? base + RandomInt(0, range) : base;
}

// Prepared, created and delayed voices count as busy although nothing sounds yet, or they could be
// taken before they start. Playing and stopping ones are busy while the context flag is set; the
// acquire load pairs with the release store in OnStreamEnd.
bool CSeEngine::VoiceBusy(const CSeVoice& v) const {
    if (v.state >= kVoicePrepared && v.state <= kVoiceDelayed) return true;
    return v.state != kVoiceIdle && v.context.playing.load(std::memory_order_acquire) != 0;
}

bool CSeEngine::InstanceBusy(const SSeInstance& inst) const {
    for (const CSeVoice* v = inst.voices; v; v = v->nextInInstance)
        if (VoiceBusy(*v)) return true;
    return false;
}

// Cuts the sound off without a fade and puts its voices and the instance back in the pools. The
// instance must be on the active list. Its next pointer is cleared here, so a caller walking that
// list has to read next beforehand.
void CSeEngine::ReleaseInstance(SSeInstance* inst) {
    CSeVoice* v = inst->voices;
    while (v) {
        CSeVoice* next = v->nextInInstance;
        v->paused = 0;
        StopSource(v, plat::snd::kCommitNow);
        FinishVoice(v);
        v->nextInInstance = nullptr;
        m_freeVoices.PushBack(v);
        v = next;
    }
    inst->voices = nullptr;
    m_active.Remove(inst);
    m_freeInstances.PushBack(inst);
}

std::uint32_t CSeEngine::StopBankNow(std::uint32_t slot, std::uint32_t bank) {
    const std::uint32_t now = NowMs();
    std::uint32_t stopped = 0;
    for (SSeInstance* i = m_active.head; i; i = i->next) {
        if (i->slot != slot || i->bank != bank) continue;
        i->flags |= kInstStop;
        i->stopFadeMs = 0;
        UpdateInstance(i, now, plat::snd::kCommitNow);
        ++stopped;
    }
    Reclaim(now, plat::snd::kCommitNow);
    return stopped;
}

// Walks from newest to oldest to make room for one more. With a limit of 3 and 3 matches, the
// newest two stay and the third is marked to stop, as are any older ones. The limit must not be 0,
// which Play checks first.
bool CSeEngine::MarkOverLimit(const SSePlayRequest& r, const SSoundRecord& s, bool group) {
    const std::uint32_t limit = group ? s.groupMax : s.maxInstances;
    std::uint32_t matches = 0;
    for (SSeInstance* i = m_active.tail; i; i = i->prev) {
        if (i->slot != r.slot || i->bank != r.bank) continue;
        if (group ? i->groupId != s.groupId : i->sound != r.sound) continue;
        if (++matches < limit) continue;
        // Reached at exactly the limit, before this walk has marked anything, so a refusal leaves
        // the other instances alone.
        if (matches == limit && (s.flags & kSoundRefuseAtLimit)) return true;
        i->flags |= kInstStop;
    }
    return false;
}

// Goes through instance limits, the slot's cap, layer choice and voice stealing, and only then
// fills an instance and prepares its voices. A request turned away by a limit or by priority still
// answers kFzslOk, so that value does not prove that a sound was created.
std::int32_t CSeEngine::Play(const SSePlayRequest& r, bool is3D) {
    SBankEntry* entry = Entry(r.slot, r.bank);
    if (!entry || !entry->images.header) return kFzslBadArgument;
    const std::uint8_t* sound = FindSound(entry->images.header, r.sound);
    if (!sound) return kFzslBadArgument;
    const SSoundRecord s = ReadSoundRecord(sound);
    const SBankHeader head = ReadBankHeader(entry->images.header);
    SBankSlot& slot = m_slots[r.slot];
    if (s.maxInstances && MarkOverLimit(r, s, false)) return kFzslOk;
    if (s.groupId && s.groupMax && MarkOverLimit(r, s, true)) return kFzslOk;
    const std::uint16_t priority = static_cast<std::uint16_t>(s.priority + head.priorityOffset + slot.priorityOffset);
    // With the refuse flag a victim must rank strictly below the new sound; without it an equal
    // one will do. For priority 10 against 10 the test is 11 > 10, which refuses, or 10 > 10,
    // which steals.
    const std::uint32_t bump = (s.flags & kSoundRefuseAtLimit) ? 1 : 0;
    while (slot.maxInstances && slot.liveCount >= slot.maxInstances) {
        // The strict comparison, on a list that starts with the oldest, picks the oldest of the
        // lowest-priority instances.
        SSeInstance* victim = nullptr;
        for (SSeInstance* i = m_active.head; i; i = i->next)
            if (i->slot == r.slot && (!victim || i->priority < victim->priority)) victim = i;
        if (!victim) break;
        if (victim->priority + bump > priority) return kFzslOk;
        ReleaseInstance(victim);
        --slot.liveCount;
    }

    // Layer choice: all layers, the single layer t, or the layers of variation t.
    if (s.layerCount == 0) return kFzslBadArgument;
    enum { kAll, kSingle, kVariation } pick = kAll;
    std::uint32_t t = 0;
    const std::uint32_t n = s.variationCount ? s.variationCount : s.layerCount;
    if ((s.flags & kSoundChooseVariation) && n >= 2) {
        std::uint8_t* memory = r.sound < kNamedSounds ? &entry->lastVariation[r.sound] : nullptr;
        switch (s.flags & kSoundChoiceMask) {
            case 0x0000: t = RandomInt(0, n - 1); break;
            // With a remembered choice the step is 1 to n - 1, so the same one never comes twice
            // running. For n = 4 and a last choice of 2, the result is 3, 0 or 1.
            case 0x1000:
                if (memory && *memory != 255)
                    t = (*memory + 1 + RandomInt(0, n - 2)) % n;
                else if (memory)
                    t = RandomInt(0, n - 1);
                else
                    t = (1 + (n > 2 ? RandomInt(0, n - 2) : 0)) % n;
                break;
            // Takes the choices in turn. The unset mark 255 becomes 256 % 256 = 0, so the first
            // play uses choice 0, and with n = 3 the next ones are 1, 2 and 0.
            case 0x2000: t = memory ? ((*memory + 1u) % 256u) % n : 1 % n; break;
            default: t = 0; break;
        }
        if (memory) *memory = static_cast<std::uint8_t>(t);
        pick = s.variationCount ? kVariation : kSingle;
    }
    auto selected = [&](std::uint32_t i) {
        if (pick == kAll) return true;
        if (pick == kSingle) return i == t;
        return ReadLayerRecord(FindLayer(sound, i)).variation == t;
    };
    std::uint32_t needed = 0;
    for (std::uint32_t i = 0; i < s.layerCount; ++i) needed += selected(i) ? 1 : 0;
    if (needed == 0) return kFzslPlatformFailure;

    if (m_freeVoices.count < needed) {
        // Frees voices from the oldest instance onwards, in whatever slot: finished instances
        // regardless of priority, busy ones only if the new sound may displace them. It ends as
        // soon as enough voices are free.
        for (SSeInstance* i = m_active.head; i && m_freeVoices.count < needed;) {
            SSeInstance* next = i->next;
            if (!InstanceBusy(*i) || i->priority + bump <= priority) ReleaseInstance(i);
            i = next;
        }
        if (m_freeVoices.count < needed) return kFzslPlatformFailure;
    }
    SSeInstance* inst = m_freeInstances.PopFront();
    if (!inst) return kFzslPlatformFailure;
    CSeVoice** link = &inst->voices;
    for (std::uint32_t k = 0; k < needed; ++k) {
        CSeVoice* v = m_freeVoices.PopFront();
        *link = v;
        link = &v->nextInInstance;
    }
    *link = nullptr;
    // Appending keeps the list in order of age, which MarkOverLimit and the stealing loops rely
    // on.
    m_active.PushBack(inst);

    inst->slotVolume = slot.gain * slot.applied;
    inst->requestId = r.requestId;
    inst->is3D = is3D ? 1 : 0;
    inst->volume = r.volume;
    inst->pitch = r.pitch;
    // Pitch counts in octaves: 1.0 gives a ratio of 2, -1.0 gives 0.5.
    inst->pitchRatio = std::exp2(r.pitch);
    inst->pan = r.pan;
    inst->cutoff = r.cutoff;
    inst->slot = r.slot;
    inst->bank = r.bank;
    inst->sound = r.sound;
    inst->note = r.note;
    inst->priority = priority;
    inst->groupId = s.groupId;
    inst->route = r.route ? r.route : entry->route;
    inst->sendLevel = (r.flags & kRequestSendLevel) ? r.sendLevel : 1.0f;
    inst->fadeInMs = BasePlusRange(s.fadeInMs, s.fadeInRange);
    inst->stopFadeMs = BasePlusRange(s.stopFadeMs, s.stopFadeRange);
    // Drawn once and given to every voice, so the layers of a sound share one limit.
    const std::uint32_t limit = BasePlusRange(s.limitMs, s.limitRange);
    inst->emitter = CFzslEmitter3D();
    inst->panned3D = 0;
    if (is3D) {
        // Distances that are not numbers fall back to the emitter's own defaults.
        inst->emitter.minDistance = std::isfinite(s.minDistance) ? s.minDistance : 1.0f;
        inst->emitter.maxDistance = std::isfinite(s.maxDistance) ? s.maxDistance : 1.0e9f;
        inst->emitter.lowPassFactor = std::isfinite(s.lowPassFactor) ? s.lowPassFactor : 0.0f;
        inst->emitter.distancesInMetres = 1;
        inst->emitter.panEnabled = (r.flags & kRequestNoPan3D) ? 0 : 1;
        inst->panned3D = (r.flags & kRequestNoPan3D) ? 0 : 1;
    }
    // Marks volume, pitch and cutoff as changed so that an update applies them, and pan too if the
    // sound is not 3D. Assigning also drops flags from the instance's former use.
    inst->flags = is3D ? 0xB0 : 0xF0;

    CSeVoice* v = inst->voices;
    for (std::uint32_t i = 0; i < s.layerCount; ++i) {
        if (!selected(i)) continue;
        if (!v) {
            ReleaseInstance(inst);
            return kFzslPlatformFailure;
        }
        v->limit = limit;
        PrepareVoice(inst, v, FindLayer(sound, i), *entry, r.startMs);
        v = v->nextInInstance;
    }
    // Holds at 255, since a wrap of the 8-bit count to 0 would make a full slot look empty.
    if (slot.liveCount < 255) ++slot.liveCount;
    if (is3D) {
        inst->emitter.position = r.position;
        inst->emitter.velocity = r.velocity;
        if (r.flags & kRequestDistances) {
            inst->emitter.minDistance = r.minDistance;
            inst->emitter.maxDistance = r.maxDistance;
            inst->emitter.distancesInMetres = 0;
        }
    }
    inst->flags |= kInstStart;
    return kFzslOk;
}

// Reaches every active instance that agrees in slot, bank, sound, note and request id; finding
// none is not an error. Flags are raised only for values that differ.
std::int32_t CSeEngine::UpdateParams(const SSePlayRequest& r, std::uint32_t mask) {
    if (r.slot >= m_slotCount) return kFzslBadArgument;
    for (SSeInstance* i = m_active.head; i; i = i->next) {
        if (i->slot != r.slot || i->bank != r.bank || i->sound != r.sound || i->note != r.note ||
            i->requestId != r.requestId)
            continue;
        if ((mask & 0x1) && i->volume != r.volume) i->volume = r.volume, i->flags |= kInstVolume;
        if ((mask & 0x2) && i->pitch != r.pitch) i->pitch = r.pitch, i->flags |= kInstPitch;
        if ((mask & 0x4) && i->pan != r.pan) i->pan = r.pan, i->flags |= kInstPan;
        if ((mask & 0x80) && i->cutoff != r.cutoff) i->cutoff = r.cutoff, i->flags |= kInstCutoff;
        if ((mask & 0x400) && i->sendLevel != r.sendLevel) i->sendLevel = r.sendLevel, i->flags |= kInstSend;
        if (mask & 0x8) i->emitter.position = r.position;
        if (mask & 0x10) i->emitter.velocity = r.velocity;
        if ((mask & 0x60) == 0x60) {
            i->emitter.minDistance = r.minDistance;
            i->emitter.maxDistance = r.maxDistance;
            i->emitter.distancesInMetres = 0;
        }
        // Each of the two clears the other's pending bit. If the mask holds both, resume comes
        // last and wins.
        if (mask & 0x100) i->flags = static_cast<std::uint16_t>((i->flags | kInstPause) & ~kInstResume);
        if (mask & 0x200) i->flags = static_cast<std::uint16_t>((i->flags | kInstResume) & ~kInstPause);
    }
    return kFzslOk;
}

// In flags, 1 asks for no fade and wins over 2, which puts fadeMs in place of the sound's fade.
// With neither, the length drawn in Play stays.
std::int32_t CSeEngine::Stop(const SSePlayRequest& r, std::uint32_t flags, std::uint32_t fadeMs) {
    for (SSeInstance* i = m_active.head; i; i = i->next) {
        if (i->slot != r.slot || i->bank != r.bank || i->sound != r.sound || i->note != r.note ||
            i->requestId != r.requestId)
            continue;
        i->flags |= kInstStop;
        if (flags & 1)
            i->stopFadeMs = 0;
        else if (flags & 2)
            i->stopFadeMs = fadeMs;
    }
    return kFzslOk;
}

// Makes one start out of the gathered change bits, or an update followed by a stop. The bits are
// cleared even on failure, so a failed start is not repeated by itself.
std::int32_t CSeEngine::ApplyRequest(SSeRequestEntry* e) {
    const std::uint16_t ch = e->changes;
    std::int32_t rc = kFzslOk;
    if (ch & kChangeStart) {
        // A start held back by a pause stays pending, with both bits, until a resume.
        if (ch & kChangePause) {
            // The bits for single parameters can go, because Play reads the values themselves from
            // params later.
            e->changes = kChangeStart | kChangePause;
            return kFzslOk;
        }
        rc = Play(e->params, (e->state & kEntryPositional) != 0);
        if (rc == kFzslOk) e->state |= kEntryPlaying;
    } else {
        if (ch & 0x7FF) rc = UpdateParams(e->params, ch & 0x7FFu);
        if (ch & kChangeStop) rc = Stop(e->params, e->stopParam0, e->stopParam1);
    }
    e->changes = 0;
    return rc;
}

void CSeEngine::SetRequest3D(SSeRequestEntry* e, const Vector4* position, const Vector4* velocity,
                             float minDistance, float maxDistance, std::uint32_t mask) {
    if ((mask & 1) && position) {
        e->params.position = *position;
        e->changes |= kChangePosition;
    }
    if ((mask & 2) && velocity) {
        e->params.velocity = *velocity;
        e->changes |= kChangeVelocity;
    }
    // Play looks at kRequestDistances for a sound about to start; one already running gets its
    // distances through the change bits and UpdateParams.
    if ((mask & 0xC) == 0xC) {
        e->params.minDistance = minDistance;
        e->params.maxDistance = maxDistance;
        e->changes |= kChangeMinDistance | kChangeMaxDistance;
        // A sound not yet started takes the distances as its own.
        if (e->changes & kChangeStart) e->params.flags |= kRequestDistances;
    }
}

std::int32_t CSeEngine::SetMasterVolume(float volume, std::uint32_t fadeMs) {
    return SeOnWorker(m_device, [&] {
        m_masterFrom = m_masterVolume;
        m_masterTo = volume;
        if (volume == m_masterVolume) {
            m_masterFadeMs = 0;
        } else if (fadeMs == 0) {
            m_masterFadeMs = 0;
            m_masterVolume = volume;
            PushSlotVolumes(false);
        } else {
            m_masterFadeMs = fadeMs;
        }
        m_restart = 1;
        return kFzslOk;
    });
}

void CSeEngine::PushSlotVolumes(bool now) {
    // Muting changes only what the slots receive. The master volume itself is kept, so unmuting
    // can bring it back.
    const float target = m_muted ? 0.0f : m_masterVolume;
    for (std::uint32_t s = 0; s < m_slotCount; ++s) {
        SBankSlot& slot = m_slots[s];
        if (slot.applied != target) {
            slot.applied = target;
            slot.dirty = 1;
        }
        if (now) ApplySlotVolume(s);
    }
}

// Gives the instances gain times applied, so 0.5 and 0.5 make 0.25. Instances already at that
// value are skipped and raise no flag.
void CSeEngine::ApplySlotVolume(std::uint32_t s) {
    SBankSlot& slot = m_slots[s];
    const float v = slot.gain * slot.applied;
    for (SSeInstance* i = m_active.head; i; i = i->next) {
        if (i->slot != s || i->slotVolume == v) continue;
        i->slotVolume = v;
        i->flags |= kInstVolume;
    }
    slot.dirty = 0;
}

std::int32_t CSeEngine::SetMute(bool on) {
    return SeOnWorker(m_device, [&] {
        if ((m_muted != 0) != on) {
            m_muted = on ? 1 : 0;
            PushSlotVolumes(true);
        }
        return kFzslOk;
    });
}

// All checks come before the first write, so a refused call changes nothing. Values whose mask bit
// is clear are neither checked nor stored.
std::int32_t CSeEngine::SetSlotParams(std::uint32_t slot, const SSlotParams& values, std::uint32_t mask) {
    if (!m_slots || slot >= m_slotCount) return kFzslBadArgument;
    if ((mask & 1) && values.priorityOffset > 100) return kFzslBadArgument;
    if ((mask & 2) && values.maxInstances > m_voiceCount) return kFzslBadArgument;
    // The negated range test also refuses a gain that is not a number, for which both comparisons
    // are false.
    if ((mask & 4) && !(values.gain >= 0.0f && values.gain <= 1.0f)) return kFzslBadArgument;
    SBankSlot& s = m_slots[slot];
    if (mask & 1) s.priorityOffset = values.priorityOffset;
    if (mask & 2) s.maxInstances = values.maxInstances;
    if ((mask & 4) && s.gain != values.gain) {
        s.gain = values.gain;
        s.dirty = 1;
    }
    return kFzslOk;
}

std::int32_t CSeEngine::GetSlotParams(std::uint32_t slot, SSlotParams* out) const {
    if (!m_slots || slot >= m_slotCount || !out) return kFzslBadArgument;
    *out = SSlotParams{m_slots[slot].priorityOffset, m_slots[slot].maxInstances, m_slots[slot].gain};
    return kFzslOk;
}

// The buffer must hold n bytes, one for each id from firstId on: with firstId 100 and n 8, a busy
// request 103 sets out[3]. Instances whose voices have all ended leave 0.
std::int32_t CSeEngine::GetPlayingIds(std::uint8_t* out, std::uint32_t n, std::uint32_t firstId) const {
    if (!out) return kFzslBadArgument;
    std::memset(out, 0, n);
    for (const SSeInstance* i = m_active.head; i; i = i->next) {
        if (i->requestId - firstId >= n || i->requestId < firstId) continue;
        if (InstanceBusy(*i)) out[i->requestId - firstId] = 1;
    }
    return kFzslOk;
}

// Without a device the time stays at 0, so nothing that is timed moves on.
std::uint32_t CSeEngine::NowMs() const {
    // Ten milliseconds a pass, in wrapping 32-bit time: every duration is taken as an
    // unsigned difference, so the wrap never ends a fade or a delay early.
    return m_device ? m_device->EngineCallback().PassCount() * 10u : 0u;
}

} // namespace fzsl::impl::se
