#include "sound/SoundEffects.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_soundEffectRecordLock;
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
}

void PlayCancelSE() { AddSoundEffectLine("PlayCancelSE"); }

std::string RecordedSoundEffects() {
    std::lock_guard<std::mutex> guard(g_soundEffectRecordLock);
    return SoundEffectRecord();
}

void ClearRecordedSoundEffects() {
    std::lock_guard<std::mutex> guard(g_soundEffectRecordLock);
    SoundEffectRecord().clear();
}
