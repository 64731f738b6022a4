#include "sound/SoundEffects.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_soundEffectRecordLock;
std::atomic<const SoundEffectHooks*> g_soundEffectHooks{nullptr};
std::string& SoundEffectRecord() {
    static std::string record;
    return record;
}

void AddSoundEffectLine(const char* line) {
    std::lock_guard<std::mutex> guard(g_soundEffectRecordLock);
    SoundEffectRecord() += line;
    SoundEffectRecord() += '\n';
}

} // namespace

void StopAllSE(std::uint32_t fadeFrames) {
    char line[32];
    std::snprintf(line, sizeof(line), "StopAllSE %u", fadeFrames);
    AddSoundEffectLine(line);
    const SoundEffectHooks* hooks = g_soundEffectHooks.load();
    if (hooks && hooks->stopAll) hooks->stopAll(fadeFrames);
}

void RequestCancelSE() {
    AddSoundEffectLine("PlayCancelSE");
    const SoundEffectHooks* hooks = g_soundEffectHooks.load();
    if (hooks && hooks->playCancel) hooks->playCancel();
}

void SetSoundEffectHooks(const SoundEffectHooks* hooks) { g_soundEffectHooks.store(hooks); }
const SoundEffectHooks* GetSoundEffectHooks() { return g_soundEffectHooks.load(); }

std::string RecordedSoundEffects() {
    std::lock_guard<std::mutex> guard(g_soundEffectRecordLock);
    return SoundEffectRecord();
}

void ClearRecordedSoundEffects() {
    std::lock_guard<std::mutex> guard(g_soundEffectRecordLock);
    SoundEffectRecord().clear();
}
