#pragma once
// The census runner: one step object at a time, built in a work buffer from the main
// heap, advanced once per frame. With an online manager the first step fails and the
// runner stops; without one it waits on that step.
#include <cstdint>

class CensusBase;

namespace OnlineCensus {

constexpr std::uint32_t kBufferBytes = 1040;
constexpr std::uint32_t kStopped = 6;

bool Initialize();
void Start();
void Stop();
void Step();
void Release();

std::uint32_t GetState();
CensusBase* GetCurrentStep();

} // namespace OnlineCensus
