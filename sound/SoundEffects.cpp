/*
 * Records each stop or cancel request as a line of text, then passes it to the installed hook
 * table if that has a handler for it.
 */
#include "sound/SoundEffects.h"

#include "sound/RequestRecord.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<const SoundEffectHooks*> g_soundEffectHooks{nullptr};
CRequestRecord& SoundEffectRecord() {
    static CRequestRecord record;
    return record;
}

void AddSoundEffectLine(const char* line) { SoundEffectRecord().Add(line); }

} // namespace

void StopAllSE(std::uint32_t fadeFrames) {
    // The longest line is 10 characters of text and 10 digits plus the terminator, 21 bytes in
    // all.
    char line[32];
    std::snprintf(line, sizeof(line), "StopAllSE %u", fadeFrames);
    AddSoundEffectLine(line);
    // Loaded once, so the test and the call use the same table even if another is installed
    // meanwhile.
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

std::string RecordedSoundEffects() { return SoundEffectRecord().Read(); }

void ClearRecordedSoundEffects() { SoundEffectRecord().Clear(); }
