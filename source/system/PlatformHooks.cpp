/*
 * Gives the platform hooks empty bodies, so callers can call them unconditionally and their
 * arguments are never read.
 */
#include "source/system/PlatformHooks.h"

void OnInitSubsystems() {}
void OnBeginDrawPasses() {}
void OnFrameLoopBoundary(int, int) {}
void OnFramePresent(int, int) {}

void OnVertexStreamEvent(void*, void*, bool) {}
void OnIndexStreamEvent(void*, void*, bool) {}
void OnVertexStreamRangeSet(void*, void*) {}
void OnIndexStreamRangeSet(void*, void*) {}
void OnStreamSwap(void*, void*) {}
void OnStreamMove(void*, void*, unsigned long long) {}
void OnStreamMerge(void*, void*) {}

// The handler is not kept, so nothing here can call it later.
int PlatformSystemInit(PlatformMessageHandler) { return 0; }
int PlatformSystemTerm() { return 0; }
int PlatformSystemUpdate() { return 0; }
