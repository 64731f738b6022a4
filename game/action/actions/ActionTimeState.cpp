/*
 * Holds one shared time state with current and next copies of the time scale and the stage flags.
 * SwapTimeState copies next to current; EndFrameTimeState adds the current scale to the
 * accumulated time, counts the frame and refreshes the signal mirror. The flag and scale setters
 * touch the next copies while the getters read the current ones, so a change shows after the next
 * swap. BeginStageTimeState writes both flag copies at once, so its result holds without a swap.
 */
#include "game/action/actions/ActionTimeState.h"

#include "game/action/core/ActionWorld.h"
#include "source/system/FrameStep.h"

namespace {
CVeskActionTimeState g_timeState;

void ReadViewCaches() {
    const IActionWorld& world = GetActionWorld();
    g_timeState.viewEnabled[0] = world.IsViewEnabled(0) ? 1 : 0;
    g_timeState.viewEnabled[1] = world.IsViewEnabled(1) ? 1 : 0;
}
} // namespace

CVeskActionTimeState& GetActionTimeState() { return g_timeState; }

void BeginStageTimeState() {
    using namespace actionflags;
    const IActionWorld& world = GetActionWorld();
    std::uint32_t flags = g_timeState.currentFlags | kStageStarted;
    // Set when the battle environment has settled the start mode; a pending inactive request is
    // then passed over. The main stage check further down applies whatever was decided here.
    bool decided = false;
    if (world.HasBattleEnv()) {
        const std::uint8_t mode = world.GetBattleEnvModeByte();
        if (mode & 0x02u) flags |= kEnvModeBit1;
        if (world.GetScenarioSetupWord() == 0) {
            flags = (flags & ~kStageStarted) | kFlatScenario;
            decided = true;
        } else if (mode & 0x08u) {
            flags |= kEnvModeBit3;
            decided = true;
        }
    }
    if (!decided && g_timeState.stageWorldInactiveRequest != 0) {
        flags = (flags & ~kStageStarted) | kStageWorldInactive;
    }
    if (world.IsMainStageWorldInactive()) {
        flags = (flags & ~(kStageStarted | kFlatScenario)) | kStageWorldInactive;
    }
    g_timeState.currentFlags = flags;
    g_timeState.nextFlags = flags;
    g_timeState.accumulatedTime = 0.0f;
    g_timeState.frameCount = 0;
    g_timeState.currentScale = g_timeState.nextScale;
    g_timeState.nextScale = 1.0f;
    g_timeState.viewEnabled[0] = g_timeState.viewEnabled[1] = 0;
    // A request serves one stage start; left set, it would make the following stage inactive too.
    g_timeState.stageWorldInactiveRequest = 0;
    g_timeState.signalMirror = 0;
    ReadViewCaches();
}

void SwapTimeState() {
    g_timeState.currentFlags = g_timeState.nextFlags;
    g_timeState.currentScale = g_timeState.nextScale;
    // The scale must go back to 1 because ScaleNextTimeScale multiplies: two calls with 0.5 give
    // 0.25 for one frame. The flags are not reset and last until they are cleared.
    g_timeState.nextScale = 1.0f;
    ReadViewCaches();
}

void EndFrameTimeState() {
    // Testing before adding keeps the sum from passing the cap: at 2159999.5 with scale 1 the left
    // side is 2159999, so the time goes straight to the cap.
    if (kAccumulatedTimeCap - g_timeState.currentScale > g_timeState.accumulatedTime) {
        g_timeState.accumulatedTime += g_timeState.currentScale;
    } else {
        g_timeState.accumulatedTime = kAccumulatedTimeCap;
    }
    ++g_timeState.frameCount;
    std::uint32_t signal = 0;
    if (GetActionWorld().GetParagraphSignalWord(&signal)) {
        // The low seven bits follow the signal word; when it can't be read, the mirror keeps its
        // last value.
        g_timeState.signalMirror = (g_timeState.signalMirror & ~0x7Fu) | (signal & 0x7Fu);
    }
}

void ResetTimeState() {
    g_timeState.currentScale = g_timeState.nextScale = 1.0f;
    g_timeState.frameCount = 0;
    g_timeState.currentFlags = g_timeState.nextFlags = 0;
    g_timeState.viewEnabled[0] = g_timeState.viewEnabled[1] = 0;
    g_timeState.stageWorldInactiveRequest = 0;
    g_timeState.signalMirror = 0;
}

void SetNextStateFlags(std::uint32_t mask) { g_timeState.nextFlags |= mask; }
void ClearNextStateFlags(std::uint32_t mask) { g_timeState.nextFlags &= ~mask; }
bool TestStateFlags(std::uint32_t mask) { return (g_timeState.currentFlags & mask) != 0; }
void RequestStageWorldInactive() { g_timeState.stageWorldInactiveRequest = 1; }
void ScaleNextTimeScale(float factor) { g_timeState.nextScale *= factor; }
float GetScaledFrameStep() { return static_cast<float>(GetFrameStep()) * g_timeState.currentScale; }
float GetFrameStepAsFloat() { return static_cast<float>(GetFrameStep()); }
float GetAccumulatedTime() { return g_timeState.accumulatedTime; }
std::uint64_t GetTimeStateFrameCount() { return g_timeState.frameCount; }
void SetViewEnabledCache(std::uint32_t view, std::uint8_t value) { g_timeState.viewEnabled[view != 0 ? 1 : 0] = value; }
std::uint8_t GetViewEnabledCache(std::uint32_t view) { return g_timeState.viewEnabled[view != 0 ? 1 : 0]; }
bool IsStageWorldActive() { return (g_timeState.currentFlags & actionflags::kStageWorldInactive) == 0; }
bool TestSignalBit(std::uint32_t bit) {
    // The mirror is one word; higher words read as clear.
    return bit < 32 && ((g_timeState.signalMirror >> bit) & 1u) != 0;
}
