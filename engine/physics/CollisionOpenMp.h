#pragma once
// The collision library's one door to OpenMP: loops whose body is called out of line,
// so that every parallel region lives in one small file. Without OpenMP the loops run
// on the calling thread.
#include <cstdint>

namespace fzgl {

using CollisionLoopBody = void (*)(void* context, uint64_t index);

// Processors the OpenMP runtime reports (1 without OpenMP).
uint32_t GetCollisionProcessorCount();
// Indices 0..count-1 taken one at a time by a team of at most threads threads; returns
// after every body has finished.
void RunCollisionOpenMpLoop(uint64_t count, uint32_t threads, CollisionLoopBody body, void* context);

}  // namespace fzgl
