#include "sound/MusicRequests.h"

#include "sound/SoundEffects.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_musicRecordLock;
std::atomic<std::uint32_t> g_currentMusic{kNoMusic};

std::string& MusicRecord() {
    static std::string record;
    return record;
}

void AddMusicLine(const char* line) {
    std::lock_guard<std::mutex> guard(g_musicRecordLock);
    MusicRecord() += line;
    MusicRecord() += '\n';
}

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
}

void StopBGM(std::uint32_t fadeMs) {
    AddMusicCall("StopBGM", fadeMs);
    g_currentMusic.store(kNoMusic);
}

void PauseBGM(std::uint32_t fadeMs) { AddMusicCall("PauseBGM", fadeMs); }
void ResumeBGM(std::uint32_t fadeMs) { AddMusicCall("ResumeBGM", fadeMs); }

void SetBGMVolume(float volume, std::uint32_t fadeMs) {
    char line[64];
    std::snprintf(line, sizeof line, "SetBGMVolume %.4f %u", static_cast<double>(volume), fadeMs);
    AddMusicLine(line);
}

std::uint32_t GetCurrentBGMId() { return g_currentMusic.load(); }

void RequestSecondStream(std::uint32_t id, float volume) {
    char line[64];
    std::snprintf(line, sizeof line, "RequestSecondStream %u %.4f", id, static_cast<double>(volume));
    AddMusicLine(line);
}

void StopSecondStream() { AddMusicLine("StopSecondStream"); }
void StopVoices() { AddMusicLine("StopVoices"); }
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

std::string RecordedMusicRequests() {
    std::lock_guard<std::mutex> guard(g_musicRecordLock);
    return MusicRecord();
}

void ResetMusicRequests() {
    std::lock_guard<std::mutex> guard(g_musicRecordLock);
    MusicRecord().clear();
    g_currentMusic.store(kNoMusic);
}
