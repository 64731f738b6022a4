#pragma once
// How the main thread waits between looks while a frame steps on the
// "FrameStepLoop" thread. The default yields; benchmarks put other waits in its place
// to compare main-thread load and picture latency.
using ThreadedPollWait = void (*)();

// Null restores the yield.
void SetThreadedPollWait(ThreadedPollWait wait);
