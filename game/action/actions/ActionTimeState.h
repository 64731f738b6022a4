#pragma once
// The action layer's global time scale and stage state. Double-buffered: writers set
// the "next" values during a frame and the frame start makes them current, so every
// actor reads the same values for the whole frame.
#include <cstdint>

struct CVeskActionTimeState {
    float currentScale = 1.0f;
    float nextScale = 1.0f;
    std::uint32_t currentFlags = 0;
    std::uint32_t nextFlags = 0;
    float accumulatedTime = 0.0f;
    std::uint64_t frameCount = 0;
    std::uint8_t viewEnabled[2] = {0, 0};
    std::uint8_t stageWorldInactiveRequest = 0;
    std::uint32_t signalMirror = 0;
};

// Stage state flag bits.
namespace actionflags {
constexpr std::uint32_t kStageStarted = 1u << 0;
constexpr std::uint32_t kFlatScenario = 1u << 1;
constexpr std::uint32_t kStageWorldInactive = 1u << 2;
constexpr std::uint32_t kEnvModeBit1 = 1u << 3;
constexpr std::uint32_t kEnvModeBit3 = 1u << 4;
} // namespace actionflags

// Ten hours of 60 Hz frames: the accumulated time stops there.
constexpr float kAccumulatedTimeCap = 2160000.0f;

CVeskActionTimeState& GetActionTimeState();

void BeginStageTimeState();
void SwapTimeState();
void EndFrameTimeState();
void ResetTimeState();
void SetNextStateFlags(std::uint32_t mask);
void ClearNextStateFlags(std::uint32_t mask);
bool TestStateFlags(std::uint32_t mask);
void RequestStageWorldInactive();
void ScaleNextTimeScale(float factor);
float GetScaledFrameStep();
float GetFrameStepAsFloat();
float GetAccumulatedTime();
std::uint64_t GetTimeStateFrameCount();
void SetViewEnabledCache(std::uint32_t view, std::uint8_t value);
std::uint8_t GetViewEnabledCache(std::uint32_t view);
bool IsStageWorldActive();
bool TestSignalBit(std::uint32_t bit);
