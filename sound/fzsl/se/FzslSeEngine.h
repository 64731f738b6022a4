/*
 * Defines the records the engine works on, the list that links them and the class that drives
 * them. An instance reaches its voices through nextInInstance, while next and prev place instances
 * and free voices on the engine's lists. Calls leave their wishes as flag bits on an instance, and
 * slots hold the volume and limits that their instances share. The records live in the caller's
 * block, so pointers to them are valid only between Initialize and Terminate.
 */
#pragma once
// The sound-effect engine: loaded wave banks in a grid of bank slots, a fixed pool of
// instances and voices in the caller's block, play requests turned into mixer voices
// under instance limits, priorities and stealing, and the per-update tick that runs
// fades, delays, play-length limits, pause and 3D. Every call expects the owner's
// lock; the calls that touch mixer voices outside the tick run on the COM worker.
#include "platform/snd/Mixer.h"
#include "sound/fzsl/device/FzslListener3D.h"
#include "sound/fzsl/se/FzslSeTypes.h"
#include "sound/fzsl/se/FzslWaveBank.h"
#include "sound/fzsl/voice/FzslSeVoiceCore.h"

#include <atomic>
#include <cstdint>

namespace fzsl {
class CFzslDeviceCore;
}

namespace fzsl::impl::se {

// Voice states.
inline constexpr std::uint32_t kVoiceIdle = 0;
// The order of the states matters: VoiceBusy treats everything from prepared to delayed as one
// range, so a new state has to be numbered with that in mind.
inline constexpr std::uint32_t kVoicePrepared = 1;
inline constexpr std::uint32_t kVoiceCreated = 2;
inline constexpr std::uint32_t kVoiceDelayed = 3;
inline constexpr std::uint32_t kVoicePlaying = 4;
inline constexpr std::uint32_t kVoiceStopping = 5;

// Instance flags.
inline constexpr std::uint16_t kInstStart = 0x1;
inline constexpr std::uint16_t kInstStop = 0x2;
inline constexpr std::uint16_t kInstPause = 0x4;
inline constexpr std::uint16_t kInstResume = 0x8;
// Play sets this bit and the next three through the literals 0xB0 and 0xF0, the first leaving out
// pan. Renumbering them means changing those literals too.
inline constexpr std::uint16_t kInstVolume = 0x10;
inline constexpr std::uint16_t kInstPitch = 0x20;
inline constexpr std::uint16_t kInstPan = 0x40;
inline constexpr std::uint16_t kInstCutoff = 0x80;
inline constexpr std::uint16_t kInstSend = 0x100;

// Tells the engine that a voice has run out. The mixer calls OnStreamEnd, which clears playing
// with release order, and VoiceBusy reads it with acquire order; the atomic is needed because the
// two may be on different threads. The other callbacks have nothing to do.
class SVoiceContext final : public plat::snd::IVoiceCallback {
public:
    void OnVoiceProcessingPassStart(std::uint32_t) override {}
    void OnVoiceProcessingPassEnd() override {}
    void OnStreamEnd() override { playing.store(0, std::memory_order_release); }
    void OnBufferStart(void*) override {}
    void OnBufferEnd(void*) override {}
    void OnLoopEnd(void*) override {}
    void OnVoiceError(void*, plat::snd::HResult) override {}

    std::atomic<std::uint32_t> playing{0};
};

// One layer of a sounding instance. A voice is either on the free list through next and prev or in
// an instance's chain through nextInInstance, not both. The layer and wave pointers do not own
// their data, so the bank has to outlast their use.
struct CSeVoice {
    CSeVoice* next = nullptr;
    CSeVoice* prev = nullptr;
    CSeVoice* nextInInstance = nullptr;
    CFzslSeVoiceCore core;
    SVoiceContext context;
    const std::uint8_t* layer = nullptr;
    const std::uint8_t* wave = nullptr;
    float startOffset = 0.0f;
    std::uint32_t fadeDuration = 0, fadeStart = 0;
    float fadeFrom = 1.0f, fadeTo = 1.0f, envelope = 1.0f;
    std::uint8_t fadeStartPending = 0;
    std::uint32_t delay = 0, timeStamp = 0, limit = 0;
    float volume = 1.0f, pitchRatio = 1.0f, panX = 0.0f, panY = 0.0f, centreWeight = 0.0f, sendScale = 0.0f;
    std::uint32_t cutoff = 24000;
    std::uint8_t ignorePan = 0, paused = 0;
    std::uint32_t state = kVoiceIdle;
    // The one mixer voice this voice owns (kept for the next sound of the same
    // format but the rate), its format, and whether a buffer went to it.
    plat::snd::SourceVoice* owned = nullptr;
    plat::snd::WaveFormat ownedFormat{};
    bool submitted = false;
};

// One started sound with its chain of voices. It is on either the free or the active list. Slot,
// bank, sound, note and requestId together are the key by which UpdateParams and Stop find it, so
// several instances can answer to one request.
struct SSeInstance {
    SSeInstance* next = nullptr;
    SSeInstance* prev = nullptr;
    CFzslEmitter3D emitter;
    std::uint32_t poolIndex = 0;
    CSeVoice* voices = nullptr;
    std::uint32_t fadeInMs = 0, stopFadeMs = 0;
    std::uint8_t slot = 0, bank = 0, sound = 0, note = 60;
    std::uint32_t requestId = 0;
    float slotVolume = 1.0f, pitchRatio = 1.0f, volume = 1.0f, pitch = 0.0f, pan = 0.0f;
    std::uint32_t cutoff = 0;
    float sendLevel = 1.0f;
    std::uint16_t priority = 0, flags = 0;
    std::uint8_t groupId = 0, is3D = 0, route = 1, panned3D = 0;
};

struct SBankEntry {
    SBankImages images;
    // Has no initial value of its own: Initialize and AttachBank fill it with 255, meaning no
    // choice yet. Sounds numbered kNamedSounds or higher have no byte here.
    std::uint8_t lastVariation[kNamedSounds];
    std::uint8_t route = 1;
};

// The settings and state shared by the instances of one slot. A maxInstances of 0 means no cap.
// The volume an instance receives is gain times applied, where applied is the master volume, or 0
// while muted. The banks pointer leads into an array common to all slots.
struct SBankSlot {
    std::uint8_t index = 0;
    std::uint8_t priorityOffset = 0;
    std::uint8_t maxInstances = 0;
    std::uint8_t liveCount = 0;
    float gain = 1.0f;
    float applied = 1.0f;
    std::uint32_t dirty = 0;
    SBankEntry* banks = nullptr;
    std::uint32_t bankCount = 0;
};

// SetSlotParams selects these fields with mask bits 1, 2 and 4, in this order.
struct SSlotParams {
    std::uint8_t priorityOffset;
    std::uint8_t maxInstances;
    float gain;
};

// A doubly linked list whose links sit inside the items, so adding and removing need no memory. An
// item can be on only one list of this kind at a time, and the list neither owns nor destroys it.
template <class T>
struct SIntrusiveList {
    T* head = nullptr;
    T* tail = nullptr;
    std::uint32_t count = 0;

    void PushBack(T* item) {
        item->next = nullptr;
        item->prev = tail;
        if (tail) tail->next = item; else head = item;
        tail = item;
        ++count;
    }
    // The item must be on this very list; otherwise head, tail and count would no longer agree.
    // Its links are cleared, so a loop has to save next before removing.
    void Remove(T* item) {
        if (item->prev) item->prev->next = item->next; else head = item->next;
        if (item->next) item->next->prev = item->prev; else tail = item->prev;
        item->next = item->prev = nullptr;
        --count;
    }
    T* PopFront() {
        T* item = head;
        if (item) Remove(item);
        return item;
    }
    // Forgets the items without following a pointer to them, which lets TerminateBody call it
    // after they have been destroyed.
    void Clear() { head = tail = nullptr; count = 0; }
};

// Request handles: a process-wide serial above the entry's record number.
std::uint32_t MakeRequestHandle(SSeRequestEntry* entry);

// A new object has no slots, so calls that look up a bank entry refuse until Initialize succeeds.
// The destructor stops nothing, so Terminate has to be called before the block is released.
// Copying is barred because two engines would then share the same records and lists.
class CSeEngine {
public:
    CSeEngine() = default;
    ~CSeEngine() = default;
    CSeEngine(const CSeEngine&) = delete;
    CSeEngine& operator=(const CSeEngine&) = delete;

    static std::uint32_t GetWorkSize(const SSeConfig& config);

    std::int32_t Initialize(CFzslDeviceCore* device, const SSeConfig& config, void* block);
    std::int32_t Terminate();
    void SetDeviceSlot(std::int32_t slot) { m_deviceSlot = slot; }

    std::int32_t AttachBank(std::uint32_t slot, std::uint32_t bank, const SBankImages& images);
    std::int32_t DetachBank(std::uint32_t slot, std::uint32_t bank);
    // Does not move to the COM worker itself; DetachBody calls it from there. The result counts
    // the instances that matched, including any that are still active afterwards.
    std::uint32_t StopBankNow(std::uint32_t slot, std::uint32_t bank);

    std::int32_t Play(const SSePlayRequest& request, bool is3D);
    std::int32_t UpdateParams(const SSePlayRequest& request, std::uint32_t mask);
    std::int32_t Stop(const SSePlayRequest& request, std::uint32_t flags, std::uint32_t fadeMs);
    std::int32_t ApplyRequest(SSeRequestEntry* entry);
    // Copies position (mask 1), velocity (2) and both distances (4 and 8 together).
    static void SetRequest3D(SSeRequestEntry* entry, const Vector4* position, const Vector4* velocity,
                             float minDistance, float maxDistance, std::uint32_t mask);

    std::int32_t SetMasterVolume(float volume, std::uint32_t fadeMs);
    std::int32_t SetMute(bool on);
    float GetMasterVolume() const { return m_masterVolume; }
    std::int32_t SetSlotParams(std::uint32_t slot, const SSlotParams& values, std::uint32_t mask);
    std::int32_t GetSlotParams(std::uint32_t slot, SSlotParams* out) const;
    std::int32_t GetPlayingIds(std::uint8_t* out, std::uint32_t n, std::uint32_t firstId) const;
    std::int32_t Tick();

    // Bank queries.
    std::int32_t SetBankRoute(std::uint32_t slot, std::uint32_t bank, std::uint8_t route);
    std::int32_t GetBankRoute(std::uint32_t slot, std::uint32_t bank, std::uint8_t* route) const;
    std::int32_t GetBankData(std::uint32_t slot, std::uint32_t bank, SBankImages* out) const;
    std::int32_t GetBankHeader(std::uint32_t slot, std::uint32_t bank, const std::uint8_t** header) const;
    std::int32_t GetSoundLength(std::uint32_t slot, std::uint32_t bank, std::uint32_t sound) const;
    // flags 1: the name into a 256-unit buffer; 2: the group id.
    std::int32_t GetSoundInfo(std::uint32_t slot, std::uint32_t bank, std::uint32_t sound, std::uint32_t flags,
                              char* name, std::uint8_t* group) const;
    std::int32_t GetSoundInfoW(std::uint32_t slot, std::uint32_t bank, std::uint32_t sound, std::uint32_t flags,
                               char16_t* name, std::uint8_t* group) const;
    struct SLoopQuery {
        std::uint32_t sound;
        std::uint8_t out;
    };
    std::int32_t GetLoopFlags(std::uint32_t slot, std::uint32_t bank, SLoopQuery* pairs, std::uint32_t n) const;

    // Read-outs for the owner and tests.
    const SIntrusiveList<SSeInstance>& Active() const { return m_active; }
    std::uint32_t FreeVoiceCount() const { return m_freeVoices.count; }
    std::uint32_t FreeInstanceCount() const { return m_freeInstances.count; }
    std::uint32_t NowMs() const;
    bool Muted() const { return m_muted != 0; }

private:
    friend struct SSeWorkerCall;
    SBankEntry* Entry(std::uint32_t slot, std::uint32_t bank) const;
    const std::uint8_t* SoundOf(const SSeInstance& inst) const;
    std::uint32_t Random15();
    std::uint32_t RandomInt(std::uint32_t lo, std::uint32_t hi);
    float RandomUnit();
    std::uint32_t BasePlusRange(std::uint32_t base, std::uint32_t range);
    bool VoiceBusy(const CSeVoice& v) const;
    bool InstanceBusy(const SSeInstance& inst) const;
    void ReleaseInstance(SSeInstance* inst);
    bool MarkOverLimit(const SSePlayRequest& r, const SSoundRecord& s, bool group);
    bool PrepareVoice(SSeInstance* inst, CSeVoice* v, const std::uint8_t* layer, const SBankEntry& entry,
                      std::uint32_t startMs);
    void CreateSourceVoice(SSeInstance* inst, CSeVoice* v, std::uint32_t opSet);
    void StartVoice(SSeInstance* inst, CSeVoice* v, std::uint32_t now, std::uint32_t opSet);
    bool StepVoice(CSeVoice* v, std::uint32_t now, std::uint32_t opSet);
    void PauseVoice(CSeVoice* v, std::uint32_t now, std::uint32_t opSet);
    void StopSource(CSeVoice* v, std::uint32_t opSet);
    void FinishVoice(CSeVoice* v);
    void DestroyOwned(CSeVoice* v);
    void UpdateInstance(SSeInstance* inst, std::uint32_t now, std::uint32_t opSet);
    void ApplyVoice(SSeInstance* inst, CSeVoice* v, std::uint16_t changes, float c, std::uint32_t opSet);
    void Reclaim(std::uint32_t now, std::uint32_t opSet);
    void PushSlotVolumes(bool now);
    // Gives the slot's volume to its instances and cleans the slot.
    void ApplySlotVolume(std::uint32_t slot);
    std::int32_t TerminateBody();
    std::int32_t DetachBody(std::uint32_t slot, std::uint32_t bank);

    CFzslDeviceCore* m_device = nullptr;
    SSeInstance* m_instances = nullptr;
    CSeVoice* m_voices = nullptr;
    SBankSlot* m_slots = nullptr;
    std::uint32_t m_voiceCount = 0;
    std::uint32_t m_slotCount = 0;
    std::uint32_t m_banksPerSlot = 0;
    std::uint8_t m_muted = 0;
    // Initialize sets the seed back to 1, so the same order of calls leads to the same random
    // choices again.
    std::uint32_t m_random = 1;
    std::uint32_t m_masterFadeMs = 0, m_masterFadeStart = 0;
    // A new fade starts from m_masterVolume, not from the former target. Muting leaves all three
    // alone, so GetMasterVolume does not show it.
    float m_masterFrom = 1.0f, m_masterTo = 1.0f, m_masterVolume = 1.0f;
    std::uint32_t m_restart = 1;
    std::int32_t m_deviceSlot = -1;
    // Every instance is on one of these two lists. The active one runs from oldest at the head to
    // newest at the tail, and adding anywhere but the end would change which sounds are stopped or
    // stolen first.
    SIntrusiveList<SSeInstance> m_freeInstances, m_active;
    SIntrusiveList<CSeVoice> m_freeVoices;
};

} // namespace fzsl::impl::se
