#pragma once
// The free functions every other part of the game plays sound effects and bank voices
// through. Without their manager (no sound device) each does nothing and answers
// false, 0 or nothing.
#include "engine/math/MathTypes.h"
#include <cstdint>

constexpr float kCategoryVolumeScale = 0.708f;

bool PlaySE(std::uint32_t id, std::uint32_t flags, std::uint32_t* handle, float volume, float pan, std::uint32_t note,
            float pitch);
bool PlaySEAt(std::uint32_t id, const Vector4& position, std::uint32_t flags, const Vector4* velocity,
              std::uint32_t* handle, float volume, std::uint32_t note, float pitch);
bool StopSE(std::uint32_t handle);
void StopVoiceBankSE(std::uint32_t fadeMs);
bool FadeOutSE(std::uint32_t handle, std::uint32_t frames, bool hold);
bool PauseSE(std::uint32_t handle);
bool ResumeSE(std::uint32_t handle);
bool ReleaseSE(std::uint32_t handle);
bool SetSEVolume(std::uint32_t handle, float volume);
bool SetSEPitch(std::uint32_t handle, float pitch);
bool SetSEPan(std::uint32_t handle, float pan);
bool SetSEParams(std::uint32_t handle, const Vector4& position);
void SetSEMasterVolume(float volume, std::uint32_t fadeMs);
float GetSEMasterVolume();
bool IsSEPlaying(std::uint32_t handle);
bool IsAnySEPlaying();
bool SetSEReverbPreset(std::int32_t preset);
std::uint8_t IsPrioritySE(std::uint32_t id);
bool LoadCharacterVoiceBanks(std::uint32_t voiceBank, bool secondHalf);
bool UnloadCharacterVoiceBanks(std::uint32_t voiceBank, bool secondHalf);
bool AreCharacterVoiceBanksLoaded(std::uint32_t voiceBank);
std::uint32_t CountSEEntries();
std::uint32_t Count2DSEEntries();
std::uint32_t Count3DSEEntries();
std::uint32_t CountSEEntriesOfId(std::uint32_t id);
void MuteNonSystemSE();
void UnmuteNonSystemSE();
void FadeOutFieldSE();
void RestoreFieldSE();
void StopNonSystemSE();
void ReleaseHeldSE();
void FadeOutAmbientSE();
void RestoreAmbientSE();
void SetSEAudibilityCulling(bool on);
bool GetSEAudibilityCulling();
// The system layer's StopAllSE, RequestCancelSE, PauseAllSE and ResumeAllSE (sound/)
// reach the manager through these and PlayCancelSE, installed while the managers exist.
void InstallSoundEffectHooks();
void RemoveSoundEffectHooks();
void StopAllSENow(std::uint32_t fadeMs);
void PauseAllSENow();
void ResumeAllSENow();

bool LoadExtraSEBanks(std::uint32_t fileId);
bool UnloadExtraSEBanks();
bool LoadExtraSEBankEntry(std::uint32_t entry);

bool CreateSEManager();
bool LoadCommonSEBanks();
void DestroySEManager();
void UpdateSEManager();

// The menu and system sounds. An observer hears each one's id as it is asked for,
// with or without a manager (tests, a menu's sound trace; null: nobody listens).
using FixedSoundObserver = void (*)(std::uint32_t id);
void SetFixedSoundObserver(FixedSoundObserver observer);
bool PlaySystemSE0();
bool PlayDecideSE();
bool PlaySystemSE2();
bool PlaySystemSE3();
bool PlayCursorSE();
bool PlayCancelSE();
bool PlaySystemSE6Or7(bool flag);
bool PlaySystemSE8();
bool PlaySystemSE9To11(std::uint32_t level);
bool PlaySystemSE14();
bool PlaySystemSE16Or15(bool flag);
bool PlaySystemSE21();
bool PlaySystemSE23();
bool PlaySystemSE24();
bool PlaySystemSE25();
bool PlaySystemSE28Or30(bool flag);
bool PlaySystemSE31();
bool PlaySystemSE37Or38(bool flag);
bool PlaySystemSE39(std::uint32_t* handle);
bool PlaySystemSE40();
bool PlaySystemSE42();
bool PlaySystemSE45();
bool PlaySystemSE46();
bool PlaySystemSE1153();

bool PlayBankVoice(std::uint32_t bank, std::uint32_t index, float volume, float pan, float pitch,
                   std::uint32_t* handle);
bool PlayBankVoiceAt(std::uint32_t bank, std::uint32_t index, const Vector4& position, const Vector4* velocity,
                     float volume, float pitch, std::uint32_t* handle);

// The option volumes: the sound-effect gain now (the library's master at 1.0 at once).
void ApplySoundVolumeSettings();
void ApplySEVolumeSetting(std::int32_t setting);
// Explicit setting values 0..10; the music and voice managers take theirs when they exist.
void ApplySoundVolumeValues(std::int32_t se, std::int32_t music, std::int32_t special, std::int32_t voice);
// The voice setting x 1.5 (0..15): the movie player scales it into its own level table,
// where the 0..1 gain would mute it.
std::int32_t GetVoiceLevel();
// The first common bank is held.
bool IsSystemSELoaded();
bool IsLoopingSE(std::uint32_t id);
