/*
 * Writes each music and effect request as a text line into one shared record, then calls the
 * matching hook if one is installed. Music calls look their hook up in the table held here, while
 * the two effect pauses use the sound effects' own table. The current music id is kept beside the
 * record and answers queries when no hook does.
 */
#include "sound/MusicRequests.h"

#include "sound/RequestRecord.h"
#include "sound/SoundEffects.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<std::uint32_t> g_currentMusic{kNoMusic};
// The table is held by pointer, not copied, so it must outlive its use. The release store and
// acquire loads make its members, filled in before installation, visible to other threads.
std::atomic<const MusicHooks*> g_musicHooks{nullptr};

template <class Member>
Member MusicHook(Member MusicHooks::*member) {
    // Loaded once, so the null test and the member read see the same table even if another thread
    // swaps it.
    const MusicHooks* hooks = g_musicHooks.load(std::memory_order_acquire);
    return hooks ? hooks->*member : nullptr;
}

CRequestRecord& MusicRecord() {
    // Built on first use, so a request made during static initialisation already finds it.
    static CRequestRecord record;
    return record;
}

void AddMusicLine(const char* line) { MusicRecord().Add(line); }

void AddMusicCall(const char* name, std::uint32_t value) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %u", name, value);
    AddMusicLine(line);
}

} // namespace

void RequestBGM(std::uint32_t id, float volume) {
    char line[64];
    std::snprintf(line, sizeof line, "RequestBGM %u %.4f", id, static_cast<double>(volume));
    AddMusicLine(line);
    g_currentMusic.store(id);
    if (auto hook = MusicHook(&MusicHooks::request)) hook(id, volume);
}

void StopBGM(std::uint32_t fadeMs) {
    AddMusicCall("StopBGM", fadeMs);
    // The id is cleared at once, not when the fade has run out; a pause leaves it alone.
    g_currentMusic.store(kNoMusic);
    if (auto hook = MusicHook(&MusicHooks::stop)) hook(fadeMs);
}

void PauseBGM(std::uint32_t fadeMs) {
    AddMusicCall("PauseBGM", fadeMs);
    if (auto hook = MusicHook(&MusicHooks::pause)) hook(fadeMs);
}
void ResumeBGM(std::uint32_t fadeMs) {
    AddMusicCall("ResumeBGM", fadeMs);
    if (auto hook = MusicHook(&MusicHooks::resume)) hook(fadeMs);
}

void SetBGMVolume(float volume, std::uint32_t fadeMs) {
    char line[64];
    std::snprintf(line, sizeof line, "SetBGMVolume %.4f %u", static_cast<double>(volume), fadeMs);
    AddMusicLine(line);
    if (auto hook = MusicHook(&MusicHooks::setVolume)) hook(volume, fadeMs);
}

std::uint32_t GetCurrentBGMId() {
    // An installed hook's answer wins over the id kept here.
    if (auto hook = MusicHook(&MusicHooks::currentId)) return hook();
    return g_currentMusic.load();
}

void RequestSecondStream(std::uint32_t id, float volume) {
    char line[64];
    std::snprintf(line, sizeof line, "RequestSecondStream %u %.4f", id, static_cast<double>(volume));
    AddMusicLine(line);
    if (auto hook = MusicHook(&MusicHooks::requestSecond)) hook(id, volume);
}

void StopSecondStream() {
    AddMusicLine("StopSecondStream");
    if (auto hook = MusicHook(&MusicHooks::stopSecond)) hook();
}
void StopVoices() {
    AddMusicLine("StopVoices");
    if (auto hook = MusicHook(&MusicHooks::stopVoices)) hook();
}
void PauseAllSE() {
    AddMusicLine("PauseAllSE");
    const SoundEffectHooks* hooks = GetSoundEffectHooks();
    if (hooks && hooks->pauseAll) hooks->pauseAll();
}
void ResumeAllSE() {
    AddMusicLine("ResumeAllSE");
    const SoundEffectHooks* hooks = GetSoundEffectHooks();
    if (hooks && hooks->resumeAll) hooks->resumeAll();
}
void PlaySystemSE(std::uint32_t id) { AddMusicCall("PlaySystemSE", id); }
void UpdateSoundLibrary() { AddMusicLine("UpdateSoundLibrary"); }

void SetMusicHooks(const MusicHooks* hooks) { g_musicHooks.store(hooks, std::memory_order_release); }
const MusicHooks* GetMusicHooks() { return g_musicHooks.load(std::memory_order_acquire); }

std::string RecordedMusicRequests() { return MusicRecord().Read(); }

void ResetMusicRequests() {
    MusicRecord().Clear();
    // The hooks stay installed, so a currentId hook still decides what GetCurrentBGMId returns.
    g_currentMusic.store(kNoMusic);
}
