/*
 * Passes the game's music requests on to CBGMManager, looking the manager up at call time instead
 * of keeping a pointer, so a call made before creation or after destruction falls through to a
 * neutral result. The system layer has a second route: CreateBGMManager installs a hook table
 * whose entries end at the same manager, and DestroyBGMManager takes it out again. The movie
 * replay flag stands apart from this and keeps its value whether or not a manager exists.
 */
#include "game/sound/BGMPlay.h"

#include "game/sound/BGMManager.h"
#include "game/sound/VoicePlay.h"
#include "sound/MusicRequests.h"
#include "source/system/LogFile.h"

namespace {

// The hook carries just an id and a volume, so the rest is fixed here: looping, no cross-fade, no
// interrupt, no parameters.
void BGMHookRequest(std::uint32_t id, float volume) {
    if (CBGMManager* m = GetBGMManager()) m->Request(id, true, false, false, nullptr, volume);
}
void BGMHookStop(std::uint32_t fadeMs) {
    if (CBGMManager* m = GetBGMManager()) m->Stop(fadeMs);
}
void BGMHookPause(std::uint32_t fadeMs) {
    if (CBGMManager* m = GetBGMManager()) m->Pause(fadeMs);
}
void BGMHookResume(std::uint32_t fadeMs) {
    if (CBGMManager* m = GetBGMManager()) m->Resume(fadeMs);
}
void BGMHookSetVolume(float volume, std::uint32_t fadeMs) {
    if (CBGMManager* m = GetBGMManager()) m->SetVolume(volume, fadeMs);
}
std::uint32_t BGMHookCurrentId() { return GetBGMManager() ? GetBGMManager()->GetCurrentId() : kNoMusic; }
// The hook table's second track is the movie sound, requested without looping and without the long
// fade-in.
void BGMHookRequestSecond(std::uint32_t id, float volume) { RequestMovieSound(id, volume, false, false, 0, nullptr); }
void BGMHookStopSecond() { StopMovieSound(0); }

// Entries are positional and must keep the field order of MusicHooks. The table's address also
// serves as its identity in DestroyBGMManager.
const MusicHooks kBGMMusicHooks = {BGMHookRequest,   BGMHookStop,      BGMHookPause,
                                   BGMHookResume,    BGMHookSetVolume, BGMHookCurrentId,
                                   BGMHookRequestSecond, BGMHookStopSecond, StopVoice};

} // namespace

void RequestBGM(std::uint32_t id, float musicVolume, bool loop, bool crossFade, bool interrupt,
                const BGMPlayParams* params) {
    if (CBGMManager* m = GetBGMManager()) m->Request(id, loop, crossFade, interrupt, params, musicVolume);
}

void RequestMovieSound(std::uint32_t id, float musicVolume, bool loop, bool longFadeIn, std::uint8_t, const void*) {
    if (CBGMManager* m = GetBGMManager()) m->RequestMovie(id, loop, longFadeIn, musicVolume);
}

void StopMovieSound(std::uint32_t fadeMs) {
    if (CBGMManager* m = GetBGMManager()) m->StopMovie(fadeMs);
}

void SetBGMChannelVolume(std::uint32_t channel, float level, std::uint32_t fadeMs) {
    if (CBGMManager* m = GetBGMManager()) m->SetChannelVolume(channel, level, fadeMs);
}

bool IsBGMPlaying() { return GetBGMManager() && GetBGMManager()->IsPlaying(); }
bool IsBGMPaused() { return GetBGMManager() && GetBGMManager()->IsPaused(); }
std::uint32_t GetTargetBGMId() { return GetBGMManager() ? GetBGMManager()->GetTargetId() : kNoMusic; }

void SuspendBGM(bool on) {
    if (CBGMManager* m = GetBGMManager()) m->Suspend(on);
}
void IncrementBGMUseCount() {
    if (CBGMManager* m = GetBGMManager()) m->IncrementUseCount();
}
void DecrementBGMUseCount() {
    if (CBGMManager* m = GetBGMManager()) m->DecrementUseCount();
}
void SetBGMFade(std::uint32_t slot, float start, float target, std::uint32_t duration) {
    if (CBGMManager* m = GetBGMManager()) m->SetFade(slot, start, target, duration);
}
float GetBGMFadeValue(std::uint32_t slot) { return GetBGMManager() ? GetBGMManager()->GetFadeValue(slot) : 0.0f; }
float GetBGMVolume() { return GetBGMManager() ? GetBGMManager()->GetVolume() : kNormalBGMVolume; }
bool IsValidBGMId(std::uint32_t id) { return GetBGMManager() && CBGMManager::IsValidId(id); }
// Works without a manager, since GetKind is called on the class. The range test comes first so
// that GetKind is not asked about an id of kBGMIdCount or above.
bool IsSpecialBGM(std::uint32_t id) { return id < kBGMIdCount && CBGMManager::GetKind(id) == 1; }
bool IsSpecialBGMButNot41(std::uint32_t id) { return id != 41 && IsSpecialBGM(id); }
void SetBGMHold(bool on) {
    if (CBGMManager* m = GetBGMManager()) m->SetHold(on);
}
std::uint32_t GetBGMPosition() { return GetBGMManager() ? GetBGMManager()->GetPositionMs() : 0; }
float* GetBGMVolumeFactor(std::uint32_t id) { return GetBGMManager() ? GetBGMManager()->GetVolumeFactorPtr(id) : nullptr; }

// The target id is printed signed, so 0xFFFFFFFF shows as -1.
void LogBGMState(const char* scene) {
    CBGMManager* m = GetBGMManager();
    if (!m) return;
    OpenLogFile();
    if (m->IsPlaying())
        LogPrintf(GetLog(), "Music : %s plays %u at %u ms\n", scene, m->GetCurrentId(), m->GetPositionMs());
    else
        LogPrintf(GetLog(), "Music : %s plays nothing yet, heading for %d\n", scene,
                  static_cast<std::int32_t>(m->GetTargetId()));
}

bool CreateBGMManager() {
    CBGMManager* m = CBGMManager::CreateObject();
    if (!m) return false;
    m->Initialize();
    // Installed after Initialize, so no request arrives through the hooks before the manager is
    // set up. If creation fails, the hooks stay as they were.
    SetMusicHooks(&kBGMMusicHooks);
    return true;
}

void LoadBGMVolumeTable() {
    if (CBGMManager* m = GetBGMManager()) m->LoadVolumeTable();
}

void DestroyBGMManager() {
    // Unhooking precedes destruction, and a table installed by someone else is left in place.
    if (GetMusicHooks() == &kBGMMusicHooks) SetMusicHooks(nullptr);
    CBGMManager::DestroyObject();
}

void UpdateBGMManager() {
    if (CBGMManager* m = GetBGMManager()) m->Update();
}

namespace {
bool g_movieReplay = false;
} // namespace

void SetMovieReplayMode(bool on) { g_movieReplay = on; }
bool IsMovieReplayMode() { return g_movieReplay; }
