/*
 * Offers sound effects to the game as free functions over the effects manager, which is looked up
 * on each call. The play calls fill an SEPlayRequest and hand it to the manager; later calls steer
 * the sound through its handle. Without a manager, calls that need it do nothing and answer false
 * or zero, except that LoadCharacterVoiceBanks answers true when there is no sound device. Volume
 * settings are also applied from here to effects, voices and music, and a hook table exposes stop,
 * cancel, pause and resume.
 */
#include "game/sound/SoundPlay.h"

#include "game/sound/BGMManager.h"
#include "game/sound/SEManager.h"
#include "game/sound/SoundIds.h"
#include "game/sound/SoundSettings.h"
#include "game/sound/VoiceManager.h"
#include "sound/SoundDevice.h"
#include "sound/SoundEffects.h"

namespace {

// Voices play at the voice manager's volume, silent without it.
float PlayCategoryVolume(std::uint32_t id, const CSEManager& manager) {
    const CVoiceManager* voices = GetVoiceManager();
    // The id alone decides which volume applies, so voices played through PlaySE or PlaySEAt
    // follow the voice volume and not the effects volume.
    const float base = IsVoiceSoundId(id) ? (voices ? voices->GetVoiceVolume() : 0.0f) : manager.GetSEVolume();
    return base * kCategoryVolumeScale;
}

// Keeps the pitch within -2 to 1: 1.5 becomes 1 and -3 becomes -2.
float PlayClampPitch(float pitch) { return pitch < -2.0f ? -2.0f : pitch > 1.0f ? 1.0f : pitch; }

FixedSoundObserver g_fixedSoundObserver = nullptr;

bool PlayFixed(std::uint32_t id) {
    // Told before playback is tried, so the observer hears of the request even if PlaySE then
    // fails.
    if (g_fixedSoundObserver != nullptr) g_fixedSoundObserver(id);
    return PlaySE(id, 0, nullptr, 1.0f, 0.0f, 60, 0.0f);
}

} // namespace

bool PlaySE(std::uint32_t id, std::uint32_t flags, std::uint32_t* handle, float volume, float pan, std::uint32_t note,
            float pitch) {
    // Cleared before anything can fail, so the caller is not left with an old handle after a
    // refused call.
    if (handle) *handle = 0;
    CSEManager* m = GetSEManager();
    if (!m) return false;
    SEPlayRequest r;
    r.id = id;
    r.volume = volume;
    // Handed over separately from the caller's volume instead of being multiplied into it.
    r.categoryVolume = PlayCategoryVolume(id, *m);
    r.note = note;
    r.pitch = PlayClampPitch(pitch);
    r.flags = flags;
    r.handle = handle;
    r.pan = pan;
    return m->Play(r);
}

bool PlaySEAt(std::uint32_t id, const Vector4& position, std::uint32_t flags, const Vector4* velocity,
              std::uint32_t* handle, float volume, std::uint32_t note, float pitch) {
    if (handle) *handle = 0;
    CSEManager* m = GetSEManager();
    if (!m) return false;
    SEPlayRequest r;
    r.id = id;
    r.volume = volume;
    r.categoryVolume = PlayCategoryVolume(id, *m);
    r.note = note;
    r.pitch = PlayClampPitch(pitch);
    r.flags = flags;
    r.handle = handle;
    r.position = position;
    // A null velocity means a sound at rest. The request's pan is left at its default here, since
    // a position is given instead.
    r.velocity = velocity ? *velocity : Vector4{0, 0, 0, 0};
    return m->PlayAt(r);
}

bool StopSE(std::uint32_t handle) { return GetSEManager() && GetSEManager()->StopAndRelease(handle); }
void StopAllSENow(std::uint32_t fadeMs) {
    if (CSEManager* m = GetSEManager()) m->StopAllSlots(fadeMs);
}
void StopVoiceBankSE(std::uint32_t fadeMs) {
    if (CSEManager* m = GetSEManager()) m->StopSlots4To14(fadeMs);
}
bool FadeOutSE(std::uint32_t handle, std::uint32_t frames, bool hold) {
    return GetSEManager() && GetSEManager()->FadeOut(handle, frames, hold);
}
bool PauseSE(std::uint32_t handle) { return GetSEManager() && GetSEManager()->Pause(handle); }
bool ResumeSE(std::uint32_t handle) { return GetSEManager() && GetSEManager()->Resume(handle); }
bool ReleaseSE(std::uint32_t handle) { return GetSEManager() && GetSEManager()->Release(handle); }
bool SetSEVolume(std::uint32_t handle, float volume) {
    // Handle 0 is turned away here, being what the play calls leave behind when there is no
    // manager.
    return handle && GetSEManager() && GetSEManager()->SetVolume(handle, volume, true);
}
bool SetSEPitch(std::uint32_t handle, float pitch) { return GetSEManager() && GetSEManager()->SetPitch(handle, pitch); }
bool SetSEPan(std::uint32_t handle, float pan) { return GetSEManager() && GetSEManager()->SetPan(handle, pan); }
bool SetSEParams(std::uint32_t handle, const Vector4& position) {
    return handle && GetSEManager() && GetSEManager()->SetPosition(handle, position);
}
void SetSEMasterVolume(float volume, std::uint32_t fadeMs) {
    if (CSEManager* m = GetSEManager()) m->SetSEVolume(volume, fadeMs);
}
float GetSEMasterVolume() { return GetSEManager() ? GetSEManager()->GetSEVolume() : 0.0f; }
bool IsSEPlaying(std::uint32_t handle) { return GetSEManager() && GetSEManager()->IsPlaying(handle); }
bool IsAnySEPlaying() { return GetSEManager() && GetSEManager()->IsAnyPlaying(); }
bool SetSEReverbPreset(std::int32_t preset) { return GetSEManager() && GetSEManager()->SetReverbPreset(preset); }
std::uint8_t IsPrioritySE(std::uint32_t id) { return GetSEManager() ? GetSEManager()->IsPriorityId(id) : 0; }

bool LoadCharacterVoiceBanks(std::uint32_t voiceBank, bool secondHalf) {
    // With no sound device there is nothing to load, and true lets a caller treat the step as
    // done. The unload and the loaded test have no such case and answer false.
    if (!fzgl::CSoundDevice::Get(0)) return true;
    return GetSEManager() && GetSEManager()->LoadCharacterVoiceBlocks(voiceBank, secondHalf);
}
bool UnloadCharacterVoiceBanks(std::uint32_t voiceBank, bool secondHalf) {
    return GetSEManager() && GetSEManager()->UnloadCharacterVoiceBlocks(voiceBank, secondHalf);
}
bool AreCharacterVoiceBanksLoaded(std::uint32_t voiceBank) {
    return GetSEManager() && GetSEManager()->AreCharacterVoiceBlocksLoaded(voiceBank);
}

std::uint32_t CountSEEntries() { return GetSEManager() ? GetSEManager()->CountEntries() : 0; }
std::uint32_t Count2DSEEntries() { return GetSEManager() ? GetSEManager()->Count2D() : 0; }
std::uint32_t Count3DSEEntries() { return GetSEManager() ? GetSEManager()->Count3D() : 0; }
std::uint32_t CountSEEntriesOfId(std::uint32_t id) { return GetSEManager() ? GetSEManager()->CountOfId(id) : 0; }

void MuteNonSystemSE() {
    if (CSEManager* m = GetSEManager()) m->MuteFrom256();
}
void UnmuteNonSystemSE() {
    if (CSEManager* m = GetSEManager()) m->RestoreFrom256();
}
void FadeOutFieldSE() {
    if (CSEManager* m = GetSEManager()) m->FadeOutFrom384();
}
void RestoreFieldSE() {
    if (CSEManager* m = GetSEManager()) m->RestoreFrom384();
}
void StopNonSystemSE() {
    if (CSEManager* m = GetSEManager()) m->StopFrom256();
}
void ReleaseHeldSE() {
    if (CSEManager* m = GetSEManager()) m->ReleaseHeld();
}
void FadeOutAmbientSE() {
    if (CSEManager* m = GetSEManager()) m->FadeOutAmbient();
}
void RestoreAmbientSE() {
    if (CSEManager* m = GetSEManager()) m->RestoreAmbient();
}
void SetSEAudibilityCulling(bool on) {
    if (CSEManager* m = GetSEManager()) m->SetCulling(on);
}
bool GetSEAudibilityCulling() { return GetSEManager() && GetSEManager()->GetCulling(); }
void PauseAllSENow() {
    // Walks the whole entry table and pauses by handle; entries whose handle is 0 are skipped.
    if (CSEManager* m = GetSEManager())
        for (std::uint32_t i = 0; i < CSEManager::kEntries; ++i)
            if (m->GetEntry(i).handle) m->Pause(m->GetEntry(i).handle);
}
void ResumeAllSENow() {
    if (CSEManager* m = GetSEManager()) m->ResumeAllPaused();
}

bool CreateSEManager() {
    // Initialize runs once, on the new object; a repeated call leaves the existing manager
    // untouched and answers true.
    if (GetSEManager()) return true;
    CSEManager* m = CSEManager::CreateObject();
    if (m) m->Initialize();
    return m != nullptr;
}
bool LoadCommonSEBanks() { return GetSEManager() && GetSEManager()->LoadCommonBanks(); }
void DestroySEManager() { CSEManager::DestroyObject(); }
void UpdateSEManager() {
    if (CSEManager* m = GetSEManager()) m->Update();
}

void SetFixedSoundObserver(FixedSoundObserver observer) { g_fixedSoundObserver = observer; }

bool PlaySystemSE0() { return PlayFixed(0); }
bool PlayDecideSE() { return PlayFixed(1); }
bool PlaySystemSE2() { return PlayFixed(2); }
bool PlaySystemSE3() { return PlayFixed(3); }
bool PlayCursorSE() { return PlayFixed(4); }
bool PlayCancelSE() { return PlayFixed(5); }
bool PlaySystemSE6Or7(bool flag) { return PlayFixed(flag ? 6 : 7); }
bool PlaySystemSE8() { return PlayFixed(8); }
// Levels 0 to 2 give ids 9 to 11; a higher level answers false before the observer or the manager
// is reached.
bool PlaySystemSE9To11(std::uint32_t level) { return level <= 2 && PlayFixed(9 + level); }
bool PlaySystemSE14() { return PlayFixed(14); }
bool PlaySystemSE16Or15(bool flag) { return PlayFixed(flag ? 16 : 15); }
bool PlaySystemSE21() { return PlayFixed(21); }
bool PlaySystemSE23() { return PlayFixed(23); }
bool PlaySystemSE24() { return PlayFixed(24); }
bool PlaySystemSE25() { return PlayFixed(25); }
bool PlaySystemSE28Or30(bool flag) { return PlayFixed(flag ? 28 : 30); }
bool PlaySystemSE31() { return PlayFixed(31); }
bool PlaySystemSE37Or38(bool flag) { return PlayFixed(flag ? 37 : 38); }
// Goes straight to PlaySE because PlayFixed cannot pass a handle on, so the observer is not told
// of this sound.
bool PlaySystemSE39(std::uint32_t* handle) { return PlaySE(39, 0, handle, 1.0f, 0.0f, 60, 0.0f); }
bool PlaySystemSE40() { return PlayFixed(40); }
bool PlaySystemSE42() { return PlayFixed(42); }
bool PlaySystemSE45() { return PlayFixed(45); }
bool PlaySystemSE46() { return PlayFixed(46); }
// Unlike the other fixed sounds, this id lies outside category 0: 1153 is index 1 of row 9 in the
// category table.
bool PlaySystemSE1153() { return PlayFixed(1153); }

bool PlayBankVoice(std::uint32_t bank, std::uint32_t index, float volume, float pan, float pitch,
                   std::uint32_t* handle) {
    if (handle) *handle = 0;
    const std::uint32_t id = MakeVoiceId(bank, index);
    // MakeVoiceId answers kNoSoundId for a bank or index out of range, which is above kLastSoundId
    // and so fails here. Bank 2 with index 5 gives (2 + 7) x 256 + 5 = 2309 and passes.
    if (id > kLastSoundId) return false;
    return PlaySE(id, 0, handle, volume, pan, 60, pitch);
}

bool PlayBankVoiceAt(std::uint32_t bank, std::uint32_t index, const Vector4& position, const Vector4* velocity,
                     float volume, float pitch, std::uint32_t* handle) {
    if (handle) *handle = 0;
    const std::uint32_t id = MakeVoiceId(bank, index);
    // Stops kNoSoundId from reaching PlaySEAt, as in PlayBankVoice.
    if (id > kLastSoundId) return false;
    return PlaySEAt(id, position, 0, velocity, handle, volume, 60, pitch);
}

bool LoadExtraSEBanks(std::uint32_t fileId) { return GetSEManager() && GetSEManager()->LoadExtraBanks(fileId); }
bool UnloadExtraSEBanks() { return GetSEManager() && GetSEManager()->UnloadExtraBanks(); }
bool LoadExtraSEBankEntry(std::uint32_t entry) { return GetSEManager() && GetSEManager()->LoadExtraBankEntry(entry); }

void ApplySEVolumeSetting(std::int32_t setting) {
    if (CSEManager* m = GetSEManager()) m->SetSEVolume(SoundVolumeGain(setting), 0);
}

void ApplySoundVolumeValues(std::int32_t se, std::int32_t music, std::int32_t special, std::int32_t voice) {
    ApplySEVolumeSetting(se);
    // Each manager is tested on its own, so a missing one does not keep the others from getting
    // their volume.
    if (CVoiceManager* v = GetVoiceManager()) v->SetVoiceVolume(SoundVolumeGain(voice), 0);
    if (CBGMManager* m = GetBGMManager()) m->SetOptionVolumes(SoundVolumeGain(music), SoundVolumeGain(special), 0);
}

std::int32_t GetVoiceLevel() {
    const std::int32_t setting = GetVoiceVolumeSetting();
    // Integer arithmetic: 5 gives 15 / 2 = 7 and 10 gives 15; from 11 up the clamp holds the level
    // at 15, and negative settings end at 0.
    const std::int32_t level = setting * 3 / 2;
    return level < 0 ? 0 : level > 15 ? 15 : level;
}

// A block number of 0 is the positive answer here, not a failure code.
bool IsSystemSELoaded() { return GetSEManager() && GetSEManager()->GetSlotBlock(0, 0) == 0; }
bool IsLoopingSE(std::uint32_t id) { return GetSEManager() && GetSEManager()->IsLoopingId(id); }

void ApplySoundVolumeSettings() {
    // All four are plain integers, so a swapped order would still compile; it must stay effects,
    // music, special music, voice.
    ApplySoundVolumeValues(GetSEVolumeSetting(), GetMusicVolumeSetting(), GetSpecialMusicVolumeSetting(),
                           GetVoiceVolumeSetting());
}

namespace {

// Static storage keeps the address valid after installation, and RemoveSoundEffectHooks compares
// against it. The lambda drops the bool result of PlayCancelSE.
const SoundEffectHooks kPlaySoundEffectHooks = {
    StopAllSENow, [] { PlayCancelSE(); }, PauseAllSENow, ResumeAllSENow};

} // namespace

void InstallSoundEffectHooks() { SetSoundEffectHooks(&kPlaySoundEffectHooks); }
void RemoveSoundEffectHooks() {
    // Clears the hooks only if they are still this table, so a set installed by other code stays
    // in place.
    if (GetSoundEffectHooks() == &kPlaySoundEffectHooks) SetSoundEffectHooks(nullptr);
}
