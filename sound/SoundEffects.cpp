#include "sound/SoundEffects.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_recordLock;
std::string& Record() {
    static std::string record;
    return record;
}

void AddRecordLine(const char* line) {
    std::lock_guard<std::mutex> guard(g_recordLock);
    Record() += line;
    Record() += '\n';
}

} // namespace

void StopAllSE(std::uint32_t fadeFrames) {
    char line[32];
    std::snprintf(line, sizeof(line), "StopAllSE %u", fadeFrames);
    AddRecordLine(line);
}

void PlayCancelSE() { AddRecordLine("PlayCancelSE"); }

std::string RecordedSoundEffects() {
    std::lock_guard<std::mutex> guard(g_recordLock);
    return Record();
}

void ClearRecordedSoundEffects() {
    std::lock_guard<std::mutex> guard(g_recordLock);
    Record().clear();
}
