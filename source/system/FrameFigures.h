#pragma once
// The figures of a run, told once at its end: the battle's frame times (the main
// thread's frame build, the whole frame from one present to the next and the battle
// world's update on the stepping thread) as medians and 99th percentiles against the 16.7 ms
// budget, with the most actors the battle held; the resident memory's peak and its
// steady level while the battle ran; and how long start-up took to show the title.
//
// Times are read from the steady clock, never the game's own clock (which a headless
// run may drive by frame), and kept in fixed histograms: a run of any length holds
// the same memory. Samples are only kept while a battle step has run since the
// last update, so menus and loading screens do not count.
#include <cstdint>

// Stage: the stage's own part of each battle update (its step, its views' step and the
// gimmicks' hits and step end).
enum class FrameFigure : std::uint8_t { Build, Total, Update, Stage };

// Microseconds of the steady clock; differences of two readings are durations.
std::uint64_t FrameFigureNowMicroseconds();
// Milliseconds since the process was started (its start as the kernel counts it, so
// loading the program counts too).
std::uint64_t MillisecondsSinceProcessStart();

// The stepping thread brackets each frame update; a battle step in between marks the
// update as the battle's, with the time its world update took (the figure "update":
// the whole step would also hold its waits for a free render buffer, which the paced
// presents hand back) and the actors standing after it, with the stage's part of that
// time.
void BeginFrameFigureUpdate();
void MarkFrameFigureBattleStep(std::uint32_t actors, std::uint64_t microseconds, std::uint64_t stageMicroseconds);
void EndFrameFigureUpdate();
// Whether the last frame update stepped the battle.
bool IsFrameFigureBattle();

// The main thread's build of a frame and its present; counted while the battle runs.
void AddFrameFigureBuild(std::uint64_t microseconds);
void NoteFrameFigurePresent();
// Every present: the resident set is read every 300th.
void SampleFrameFigureMemory(std::uint64_t presentedFrames);

struct FrameFigurePercentiles {
    std::uint64_t count = 0;
    std::uint32_t p50 = 0, p99 = 0, max = 0; // microseconds; p50/p99 are bucket tops
};
FrameFigurePercentiles GetFrameFigure(FrameFigure which);
void AddFrameFigureSample(FrameFigure which, std::uint64_t microseconds);

// Logs "Frame Time : ..." and "Memory : peak ..." (once per run, at its end; nothing
// when no frame was presented).
void LogFrameFigures();
// Forgets every figure (tests).
void ResetFrameFigures();
