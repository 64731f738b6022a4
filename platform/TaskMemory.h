#pragma once
// Memory handed across an interface boundary: the receiver frees what the callee
// allocated, so both sides use this pair and nothing else.
#include <cstddef>

namespace plat {

// Null when the memory cannot be had; 16-byte aligned otherwise.
void* TaskMemAlloc(std::size_t bytes);
// Accepts null.
void TaskMemFree(void* block);

} // namespace plat
