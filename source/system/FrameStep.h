#pragma once
// Game time counts sixtieths of a second; a frame advances by the frame step (1, 2
// or 3 sixtieths: 60, 30 or 20 frames per second). Written on the main thread while
// no frame runs, read from any thread.
#include <cstdint>

// Sets the base and the current step; answers the rate. A step of 0 counts as 1.
std::uint32_t SetFrameStep(std::uint32_t step);
// Overrides the current step only, until the next SetFrameStep.
std::uint32_t SetTemporaryFrameStep(std::uint32_t step);
std::uint32_t GetBaseFrameStep();
std::uint32_t GetFrameStep();
std::uint32_t GetBaseFrameRate();
std::uint32_t GetFrameRateInt();
// The integer rate as a float (a step of 7 reads 8.0, not 8.57).
float GetFrameRate();

// The sixtieths the picture being drawn stands for, where a run by fixed steps draws
// only some of its steps: the frame loop sets, before each draw, how many steps went by
// since the last drawn one, so that what moves by the frame step at each draw (the tone
// map's adapting eye) keeps pace with the steps rather than the draws. 0 (every step
// drawn, a player's run) leaves the frame step.
void SetDrawnStepSpan(std::uint32_t steps);
std::uint32_t GetDrawnStepSpan();

// Short waits of the frame loops; none of them spins.
void YieldShort();
void SleepMs(std::uint32_t milliseconds);
void WaitMicroseconds(std::uint32_t microseconds);

// The frame loop's hand-over between the main thread and the step thread: either side
// notes a change the other may be waiting for (a step recorded, a frame drawn, the
// step thread gone), and a waiter reads the count, tests its own condition and sleeps
// until the count moves. The timeout bounds a wait whose waker is outside the loop
// (a quit asked from elsewhere).
std::uint32_t FrameLoopNoticeCount();
void NoteFrameLoopChange();
void WaitFrameLoopChange(std::uint32_t seen, std::uint32_t timeoutMs);
