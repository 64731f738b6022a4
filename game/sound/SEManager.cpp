/*
 * Keeps the game's table of started sounds in step with the library's voices and applies fades,
 * pauses, volumes and reverb to them. A nonzero handle marks an entry as used, and its flags word
 * carries both the state bits and the fade counters. Callers only set up a fade; Update then moves
 * it on, frees entries whose voice has ended, starts delayed plays and ages the repeat timers.
 * Nearly everything depends on m_effects, which exists between Initialize and Terminate.
 */
#include "game/sound/SEManager.h"

#include "game/main/DataArchive.h"
#include "game/sound/SoundIds.h"
#include "game/sound/SoundManager.h"
#include "sound/SoundDevice.h"
#include "sound/SoundEffectManager.h"
#include "sound/SoundResourceLock.h"
#include "sound/fzsl/device/FzslDevice.h"
#include "sound/fzsl/device/FzslDeviceTypes.h"
#include "sound/fzsl/se/FzslSe.h"
#include "source/system/FrameStep.h"
#include "source/system/SystemHeap.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

CSEManager* g_seManager = nullptr;

constexpr std::uint32_t kSEPriorityFile = 75;
constexpr std::uint32_t kSEPriorityBytes = 1792;
// Bits 0-3 of an entry's flags are state, bits 4-17 the fade frames left and bits 18-31 the fade's
// full length. A 30 frame fade adds 0x1E0 and 0x780000.
constexpr std::uint32_t kSEFadeShift = 4;
constexpr std::uint32_t kSEFadeLengthShift = 18;
constexpr std::uint32_t kSEFadeMask = 0x3FFF;
// Flags above this value have a nonzero fade length, so one comparison tells whether a fade was
// ever set, even when its remaining count is already 0.
constexpr std::uint32_t kSEHasFadeLength = 0x3FFFF;
constexpr std::uint32_t kSEGroupFadeFrames = 30;

struct SEReverbRow {
    float values[11];
    float level;
};
constexpr SEReverbRow kSEReverbRows[6] = {
    {{-450, -800, 3.0f, 0.9f, -1000, 0.1f, 500, 0.05f, 100, 100, 5000}, 0.4f},
    {{-500, -4000, 3.0f, 0.9f, -2000, 0.07f, 1500, 0.025f, 100, 100, 15000}, 0.3f},
    {{-450, -1500, 1.8f, 0.5f, -600, 0.2f, -1200, 0.1f, 20, 100, 5000}, 0.25f},
    {{-500, -1000, 1.2f, 0.5f, -900, 0.07f, -2400, 0.1f, 20, 100, 5000}, 0.3f},
    {{-450, -450, 3.0f, 0.85f, 0, 0.179f, -300, 0.1f, 80, 100, 5000}, 0.35f},
    {{-10000, 0, 1.0f, 0.5f, -10000, 0.02f, -10000, 0.04f, 100, 100, 5000}, 1.0f},
};
constexpr std::int32_t kSEReverbOffRow = 5;

std::uint32_t SEFadeRemaining(std::uint32_t flags) { return (flags >> kSEFadeShift) & kSEFadeMask; }
std::uint32_t SEFadeLength(std::uint32_t flags) { return (flags >> kSEFadeLengthShift) & kSEFadeMask; }

} // namespace

CSEManager* GetSEManager() { return g_seManager; }

CSEManager::CSEManager() {
    // Tables are valid before Initialize, so a manager whose start failed answers false
    // everywhere and never hands the library a null manager.
    for (auto& slot : m_slots)
        for (auto& bank : slot) bank = 0xFFFFFFFFu;
    ResetEntries();
    ClearDelayedPlays();
    std::memset(m_timers, 0, sizeof m_timers);
    std::memset(m_paused, 0, sizeof m_paused);
    std::memset(m_priority, 0, sizeof m_priority);
}

// Does nothing after DestroyObject, whose own Terminate call has already cleared m_effects.
CSEManager::~CSEManager() { Terminate(); }

// Without device 0 this returns null. A new manager is not started here; Initialize must follow
// before it can play.
CSEManager* CSEManager::CreateObject() {
    if (g_seManager || !fzgl::CSoundDevice::Get(0)) return g_seManager;
    g_seManager = new (std::nothrow) CSEManager();
    return g_seManager;
}

void CSEManager::DestroyObject() {
    if (!g_seManager) return;
    g_seManager->Terminate();
    delete g_seManager;
    g_seManager = nullptr;
}

void CSEManager::Initialize() {
    fzgl::CSoundDevice* device = fzgl::CSoundDevice::Get(0);
    if (!device || m_effects) return;
    m_effects = device->CreateEffectManager(fzgl::EffectManagerDesc{0, kSlots, kBanksPerSlot, kEntries, kPlainLimit,
                                                                    kPositionedLimit},
                                           nullptr);
    if (!m_effects) return;
    m_seVolume = 1.0f;
    // The member starts at 5, so the first Initialize applies the off row and records it as -1.
    // Later starts skip this unless a preset is still recorded.
    if (m_reverbPreset != -1) {
        ApplyReverbRow(kSEReverbOffRow);
        m_reverbPreset = -1;
    }
    for (auto& slot : m_slots)
        for (auto& bank : slot) bank = 0xFFFFFFFFu;
    ResetEntries();
    ClearDelayedPlays();
    std::memset(m_timers, 0, sizeof m_timers);
    std::memset(m_priority, 0, sizeof m_priority);
    // A short priority file is taken as far as it goes; the rest stays 0.
    const std::uint32_t size = GetArchiveFileSize(kSEPriorityFile);
    if (size == 0) return;
    void* bytes = ReadArchiveFile(kSEPriorityFile, nullptr, 0, 0, nullptr);
    if (!bytes) return;
    // The table is indexed by sound id: a 1000 byte file sets ids 0 to 999, and a file over 1792
    // bytes is cut there so the copy stays inside m_priority.
    std::memcpy(m_priority, bytes, size < kSEPriorityBytes ? size : kSEPriorityBytes);
    SystemHeap::Free(bytes, true);
}

void CSEManager::Terminate() {
    if (!m_effects) return;
    // This must come while m_effects is still set, since UnloadExtraBanks returns early without
    // it. It also empties slots 17 and 18 before the loop below visits them.
    UnloadExtraBanks();
    for (std::uint32_t s = 0; s < kSlots; ++s)
        for (std::uint32_t b = 0; b < kBanksPerSlot; ++b)
            if (m_slots[s][b] < kEmptyBlock) {
                m_effects->UnloadBank(static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(b));
                m_slots[s][b] = 0xFFFFFFFFu;
            }
    fzgl::SoundReleaseRef(m_effects);
    m_effects = nullptr;
    ResetEntries();
}

// Entries go first so that places freed by ended voices are open to the delayed plays. Timers go
// last, so with a frame step of 1 a sound started by a delayed play drops from 2 to 1 in the same
// update.
void CSEManager::Update() {
    if (!m_effects) return;
    UpdateEntries();
    UpdateDelayedPlays();
    UpdateRepeatTimers();
}

void CSEManager::UpdateDelayedPlays() {
    for (DelayedSEPlay& d : m_delayed) {
        // A zero delay is a free place and must not be decremented, as it would wrap. A delay of 3
        // plays on the third Update; it counts calls, not the frame step that fades use.
        if (!d.delay || --d.delay) continue;
        const SEPlayRequest request = d.request;
        const bool positioned = d.positioned != 0;
        d.positioned = 0;
        if (positioned)
            PlayAt(request);
        else
            Play(request);
    }
}

// The delay must be at least 1, because 0 is what marks a place as free. False means all places
// are taken.
bool CSEManager::AddDelayed(const SEPlayRequest& request, std::uint32_t delay, bool positioned) {
    const std::uint32_t i = FindFreeDelayedPlay();
    if (i == kDelayedPlays) return false;
    m_delayed[i].delay = delay;
    m_delayed[i].positioned = positioned ? 1 : 0;
    m_delayed[i].request = request;
    m_delayed[i].request.handle = nullptr;
    return true;
}

bool CSEManager::AddDelayedPlay(const SEPlayRequest& request, std::uint32_t delay) {
    return AddDelayed(request, delay, false);
}
bool CSEManager::AddDelayedPlayAt(const SEPlayRequest& request, std::uint32_t delay) {
    return AddDelayed(request, delay, true);
}

std::uint32_t CSEManager::FindFreeDelayedPlay() const {
    for (std::uint32_t i = 0; i < kDelayedPlays; ++i)
        if (!m_delayed[i].delay) return i;
    return kDelayedPlays;
}

void CSEManager::ClearDelayedPlays() {
    for (DelayedSEPlay& d : m_delayed) {
        d.delay = 0;
        d.positioned = 0;
    }
}

void CSEManager::UpdateEntries() {
    const std::uint32_t step = GetFrameStep();
    for (SEEntry& e : m_entries) {
        if (!e.handle) continue;
        // The listener moves, so a following sound is put back on it at each update.
        if (e.flags & kEntryFollow) {
            Vector4 listener;
            GetListenerPosition(&listener);
            m_effects->Set3DPosition(e.handle, listener.x, listener.y, listener.z);
        }
        std::uint32_t r = SEFadeRemaining(e.flags);
        // The level is set before the count drops, so a 30 frame fade at step 1 starts at 30/30
        // and its last scaled level is 1/30. The length cannot be 0 here: wherever a remaining
        // count is set, the same number is stored as length.
        if (r) {
            const std::uint32_t length = SEFadeLength(e.flags);
            m_effects->SetVolume(e.handle, static_cast<float>(r) * e.volume / static_cast<float>(length) *
                                               e.categoryVolume);
            // The counts are unsigned, so 2 frames left with a step of 3 must become 0 rather than
            // wrap.
            r = r > step ? r - step : 0;
            e.flags = (e.flags & ~(kSEFadeMask << kSEFadeShift)) | (r << kSEFadeShift);
            if (r == 0) {
                // A held fade ends silent, not at the level of its last step.
                if (e.flags & kEntryHold)
                    m_effects->SetVolume(e.handle, 0.0f);
                else if (m_effects->Stop(e.handle, 0, 0))
                    m_effects->ReleaseHandle(e.handle);
            }
        }
        std::uint32_t state = 0;
        // This is where entries of voices that ended by themselves, or were stopped through a
        // handle or slot group, become free again. A held sound that has faded to silence stays in
        // the table while its voice is active.
        if (!m_effects->GetVoiceState(e.handle, &state) || !(state & 1)) {
            m_effects->ReleaseHandle(e.handle);
            ResetEntry(e);
        }
    }
}

// The release is tried only when the stop succeeds. The entry is not touched, so a caller that
// needs the place at once must reset it as well.
bool CSEManager::StopAndRelease(std::uint32_t handle) {
    if (!m_effects) return false;
    return m_effects->Stop(handle, 0, 0) && m_effects->ReleaseHandle(handle);
}

bool CSEManager::Release(std::uint32_t handle) { return m_effects && m_effects->ReleaseHandle(handle); }

// Works on whole bank slots rather than entries; the table catches up in UpdateEntries.
void CSEManager::StopAllSlots(std::uint32_t fadeMs) {
    if (!m_effects) return;
    for (std::uint32_t s = 0; s < kSlots; ++s) m_effects->StopGroup(static_cast<std::uint8_t>(s), fadeMs ? 2 : 0, fadeMs);
}

void CSEManager::StopSlots4To14(std::uint32_t fadeMs) {
    if (!m_effects) return;
    for (std::uint32_t s = 4; s <= 14; ++s) m_effects->StopGroup(static_cast<std::uint8_t>(s), fadeMs ? 2 : 0, fadeMs);
}

bool CSEManager::FadeOut(std::uint32_t handle, std::uint32_t frames, bool hold) {
    const SEEntry* e = FindEntry(handle);
    if (!e) return false;
    return FadeOutByIndex(static_cast<std::uint32_t>(e - m_entries), frames, hold);
}

// Sets up a fade that UpdateEntries carries out; with hold the voice ends silent but alive,
// without it the voice is stopped. An empty entry counts as success. With frames 0 both counts
// become 0, which drops a running fade and leaves the voice at its last level.
bool CSEManager::FadeOutByIndex(std::uint32_t index, std::uint32_t frames, bool hold) {
    if (index >= kEntries) return false;
    SEEntry& e = m_entries[index];
    if (!e.handle) return true;
    if (frames > 255) frames = 255;
    // The first fade wins: a second request does not restart it and can only add the hold. The
    // exception is a held fade that has already reached silence; a request without hold ends that
    // sound now.
    if (frames && e.flags > kSEHasFadeLength) {
        if (hold || !(e.flags & kEntryHold) || SEFadeRemaining(e.flags)) {
            if (hold) e.flags |= kEntryHold;
            return true;
        }
        StopAndRelease(e.handle);
        // StopAndRelease skips the release when the stop fails, so the handle is released here in
        // that case too.
        Release(e.handle);
        ResetEntry(e);
        return true;
    }
    // Old counts and the old hold are dropped; positioned, priority and follow stay. Flags 0x3
    // with 300 frames, cut to 255, become 0x3 | 0xFF0 | 0x3FC0000 = 0x3FC0FF3.
    e.flags = (e.flags & 0x3) | (e.flags & kEntryFollow) | (frames << kSEFadeShift) | (frames << kSEFadeLengthShift);
    if (hold) e.flags |= kEntryHold;
    return true;
}

bool CSEManager::Pause(std::uint32_t handle) {
    if (!m_effects) return false;
    const bool ok = m_effects->Pause(handle);
    // Zero marks a free place in m_paused, so it cannot be listed. A handle is listed once, which
    // lets ResumeAllPaused find it later.
    if (!handle) return ok;
    for (std::uint32_t h : m_paused)
        if (h == handle) return ok;
    for (std::uint32_t& h : m_paused)
        if (!h) {
            h = handle;
            break;
        }
    return ok;
}

bool CSEManager::Resume(std::uint32_t handle) {
    if (!m_effects) return false;
    const bool ok = m_effects->Resume(handle);
    for (std::uint32_t& h : m_paused)
        if (h == handle) h = 0;
    return ok;
}

// The extra banks call this before they replace or remove banks. The device update runs only if
// some handle was listed.
void CSEManager::ResumeAllPaused() {
    if (!m_effects) return;
    bool any = false;
    for (std::uint32_t& h : m_paused)
        if (h) {
            m_effects->Resume(h);
            h = 0;
            any = true;
        }
    if (any) fzsl::FzslDeviceUpdate(m_effects->GetDevice()->GetLibraryDevice(), 0);
}

// With store false the change is temporary: fades and the Restore calls compute from e->volume.
// Volume 0.5 in a 0.708 category reaches the library as 0.354.
bool CSEManager::SetVolume(std::uint32_t handle, float volume, bool store) {
    SEEntry* e = FindEntryMutable(handle);
    if (!e || !m_effects) return false;
    if (store) e->volume = volume;
    return m_effects->SetVolume(handle, volume * e->categoryVolume);
}

bool CSEManager::SetPitch(std::uint32_t handle, float pitch) { return m_effects && m_effects->SetPitch(handle, pitch); }
bool CSEManager::SetPan(std::uint32_t handle, float pan) { return m_effects && m_effects->SetPan(handle, pan); }

bool CSEManager::SetPosition(std::uint32_t handle, const Vector4& position) {
    SEEntry* e = FindEntryMutable(handle);
    if (!e || !m_effects) return false;
    // Displace measures distance from this copy, so it has to move together with the library's
    // voice.
    e->position = position;
    return m_effects->Set3DPosition(handle, position.x, position.y, position.z);
}

void CSEManager::SetSEVolume(float volume, std::uint32_t fadeMs) {
    m_seVolume = volume;
    if (m_effects) m_effects->SetMasterFade(1.0f, fadeMs);
}

bool CSEManager::FadeSEMasterVolume(float target, std::uint32_t fadeMs) {
    float now = 0;
    if (!m_effects || !m_effects->GetMasterVolume(&now)) return false;
    // A target this close to the current level counts as reached, and no new fade is started.
    if (std::fabs(now - target) <= 1.19209e-05f) return true;
    return m_effects->SetMasterFade(target, fadeMs);
}

bool CSEManager::IsPlaying(std::uint32_t handle) {
    std::uint32_t state = 0;
    return m_effects && m_effects->GetVoiceState(handle, &state) && (state & 1);
}

bool CSEManager::IsAnyPlaying() {
    for (const SEEntry& e : m_entries)
        if (e.handle && IsPlaying(e.handle)) return true;
    return false;
}

void CSEManager::ApplyReverbRow(std::int32_t preset) {
    fzgl::CSoundDevice* device = fzgl::CSoundDevice::Get(0);
    if (!device) return;
    // Presets 0 to 4 pick their own row; anything else, such as -1 or 7, gets the off row. The
    // caller updates m_reverbPreset.
    const SEReverbRow& row = kSEReverbRows[preset >= 0 && preset <= 4 ? preset : kSEReverbOffRow];
    fzsl::SFzslReverbValues values;
    std::memcpy(values.values, row.values, sizeof values.values);
    fzsl::FzslDeviceSetReverb(device->GetLibraryDevice(), &values, row.level);
}

bool CSEManager::SetReverbPreset(std::int32_t preset) {
    if (preset != m_reverbPreset) ApplyReverbRow(preset);
    m_reverbPreset = preset;
    return true;
}

// The counts take in fading and held silent sounds too, since those still own a handle. They feed
// the play limits, where 32 plain and 96 positioned sounds together fill the 128 entries.
std::uint32_t CSEManager::CountEntries() const {
    std::uint32_t n = 0;
    for (const SEEntry& e : m_entries) n += e.handle != 0;
    return n;
}
std::uint32_t CSEManager::Count2D() const {
    std::uint32_t n = 0;
    for (const SEEntry& e : m_entries) n += e.handle && !(e.flags & kEntryPositioned);
    return n;
}
std::uint32_t CSEManager::Count3D() const {
    std::uint32_t n = 0;
    for (const SEEntry& e : m_entries) n += e.handle && (e.flags & kEntryPositioned);
    return n;
}
std::uint32_t CSEManager::CountOfId(std::uint32_t id) const {
    std::uint32_t n = 0;
    for (const SEEntry& e : m_entries) n += e.handle && e.id == id;
    return n;
}

// Cancels a fade by clearing both counts but keeps the four state bits, hold included: 0x7801E4
// becomes 0x4. The callers check m_effects first.
void CSEManager::RestoreEntryVolume(SEEntry& e) {
    e.flags &= 0xF;
    m_effects->SetVolume(e.handle, e.volume * e.categoryVolume);
}

// The stored volume is left alone, which is what lets RestoreFrom256 bring the level back.
void CSEManager::MuteFrom256() {
    for (SEEntry& e : m_entries)
        if (e.handle && e.id >= 256 && m_effects) m_effects->SetVolume(e.handle, 0.0f);
}
void CSEManager::RestoreFrom256() {
    for (SEEntry& e : m_entries)
        if (e.handle && e.id >= 256 && m_effects) RestoreEntryVolume(e);
}
// Priority ids are held, so they run on silently and RestoreFrom384 can make them audible again;
// the others stop when the fade ends.
void CSEManager::FadeOutFrom384() {
    for (std::uint32_t i = 0; i < kEntries; ++i)
        if (m_entries[i].handle && m_entries[i].id > 383)
            FadeOutByIndex(i, kSEGroupFadeFrames, IsPriorityId(m_entries[i].id) != 0);
}
void CSEManager::RestoreFrom384() {
    for (SEEntry& e : m_entries)
        if (e.handle && e.id >= 384 && m_effects) RestoreEntryVolume(e);
}
void CSEManager::StopFrom256() {
    for (std::uint32_t i = 0; i < kEntries; ++i)
        if (m_entries[i].handle && m_entries[i].id >= 256) FadeOutByIndex(i, kSEGroupFadeFrames, false);
    if (m_reverbPreset != -1) {
        ApplyReverbRow(kSEReverbOffRow);
        m_reverbPreset = -1;
    }
}
// Ends all tracked sounds from id 256 up to the first voice id, held or not. Sounds with no fade
// get one of 30 frames, held ones already silent stop now, and those still fading just lose the
// hold so that they stop at the end.
void CSEManager::ReleaseHeld() {
    for (SEEntry& e : m_entries) {
        if (!e.handle || e.id < 256 || e.id >= kFirstVoiceId) continue;
        if (e.flags <= kSEHasFadeLength) {
            // Both counts are 0 on this path, so OR is enough to store the new ones.
            e.flags |= (kSEGroupFadeFrames << kSEFadeShift) | (kSEGroupFadeFrames << kSEFadeLengthShift);
        } else if ((e.flags & kEntryHold) && !SEFadeRemaining(e.flags)) {
            StopAndRelease(e.handle);
            Release(e.handle);
            ResetEntry(e);
            continue;
        }
        e.flags &= ~kEntryHold;
    }
}
void CSEManager::FadeOutAmbient() {
    for (std::uint32_t i = 0; i < kEntries; ++i)
        if (m_entries[i].handle && m_entries[i].id >= 256 && m_entries[i].id <= 383)
            FadeOutByIndex(i, kSEGroupFadeFrames, IsPriorityId(m_entries[i].id) != 0);
}
void CSEManager::RestoreAmbient() {
    for (SEEntry& e : m_entries)
        if (e.handle && e.id >= 256 && e.id <= 383 && m_effects) RestoreEntryVolume(e);
}

void CSEManager::MarkPlayed(std::uint32_t id) {
    const std::uint32_t i = IdToTimerIndex(id);
    if (i < kTimers) m_timers[i] = 2;
}
bool CSEManager::WasRecentlyPlayed(std::uint32_t id) const {
    const std::uint32_t i = IdToTimerIndex(id);
    return i < kTimers && m_timers[i] != 0;
}
void CSEManager::UpdateRepeatTimers() {
    const std::uint32_t step = GetFrameStep();
    for (std::uint8_t& t : m_timers) t = t > step ? static_cast<std::uint8_t>(t - step) : 0;
}
// Packs two id ranges into one table: low ids map to themselves, and 27392 to 78591 map to 1792 to
// 52991, the last timer. Other ids get kTimers, which callers treat as having no timer.
std::uint32_t CSEManager::IdToTimerIndex(std::uint32_t id) {
    if (id < kFirstVoiceId) return id;
    if (id >= 27392 && id <= 78591) return id - 25600;
    return kTimers;
}
std::uint32_t CSEManager::TimerIndexToId(std::uint32_t index) {
    if (index >= kTimers) return 0xFFFFFFFFu;
    return index < kFirstVoiceId ? index : index + 25600;
}

const SEEntry* CSEManager::FindEntry(std::uint32_t handle) const {
    // Free entries hold handle 0, so without this test a search for 0 would return one of them.
    if (!handle) return nullptr;
    for (const SEEntry& e : m_entries)
        if (e.handle == handle) return &e;
    return nullptr;
}
SEEntry* CSEManager::FindEntryMutable(std::uint32_t handle) { return const_cast<SEEntry*>(FindEntry(handle)); }

std::uint32_t CSEManager::FindFreeEntry() const {
    for (std::uint32_t i = 0; i < kEntries; ++i)
        if (!m_entries[i].handle) return i;
    return kEntries;
}

// Clears only the table row; the voice must be stopped or released separately. The empty id
// 0xFFFFFFFF passes tests such as id >= 256, which is why the group loops check the handle first.
void CSEManager::ResetEntry(SEEntry& e) { e = SEEntry{0, 0xFFFFFFFFu, 0, 0.0f, 0.708f, {0, 0, 0, 1.0f}}; }
void CSEManager::ResetEntries() {
    for (SEEntry& e : m_entries) ResetEntry(e);
}

bool CSEManager::IsLoopingId(std::uint32_t id) const {
    SoundSlotRef where;
    if (!m_effects || !ResolveSoundId(id, &where)) return false;
    fzsl::SFzslSeLoopQuery query{where.index, 0};
    // The query fails unless the call returns 0, and the id must first resolve to a slot, bank and
    // index.
    return fzsl::FzslSeGetLoopFlags(m_effects->GetHandle(), where.slot, where.bank, &query, 1) == 0 && query.out == 1;
}
