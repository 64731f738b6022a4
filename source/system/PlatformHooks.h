#pragma once
// Hooks the main application object and the stream pools of the actor models call.
// None has work to do on this platform; they keep the callers' shape.

// Frame hooks of the main application object.
void OnInitSubsystems();
void OnBeginDrawPasses();
void OnFrameLoopBoundary(int hookWord, int kind);
void OnFramePresent(int hookWord, int kind);

// Hooks of the GPU stream pools: a release of a stream's buffer (flag true) or
// another stream event, a range set, a swap, a move and a merge of two streams.
void OnVertexStreamEvent(void* gpuBuffer, void* stream, bool released);
void OnIndexStreamEvent(void* gpuBuffer, void* stream, bool released);
void OnVertexStreamRangeSet(void* gpuBuffer, void* stream);
void OnIndexStreamRangeSet(void* gpuBuffer, void* stream);
void OnStreamSwap(void* first, void* second);
void OnStreamMove(void* from, void* to, unsigned long long size);
void OnStreamMerge(void* kept, void* dropped);

// Platform start-up, shutdown and per-step hooks; each answers 0 (success). The
// start-up hook is handed the application's handler of platform messages, which
// nothing on this platform sends.
using PlatformMessageHandler = void (*)(unsigned long long code);
int PlatformSystemInit(PlatformMessageHandler handler);
int PlatformSystemTerm();
int PlatformSystemUpdate();
