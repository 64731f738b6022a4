#pragma once
// How the main thread waits between looks while a frame steps on the
// "FrameStepLoop" thread. The default yields; benchmarks put other waits in its place
// to compare main-thread load and picture latency.
using ThreadedPollWait = void (*)();

// Null restores the yield.
void SetThreadedPollWait(ThreadedPollWait wait);

// Whether the step the "FrameStepLoop" thread has just run must be drawn, asked on that
// thread after each of its steps where only one fixed step in n is drawn (beside the
// steps a script's capture is due at): a run that reads the pictures of given world
// steps names them here, and the steps between them cost only their world step. Null
// (the default) names none.
using StepDrawWanted = bool (*)();
void SetStepDrawWanted(StepDrawWanted wanted);
