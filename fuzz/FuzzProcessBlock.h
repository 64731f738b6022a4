#pragma once
// A process block for a fuzz target's long-lived system. Objects made inside it keep
// the only pointers to some heap allocations (events, threads' records), and the leak
// checker does not look inside anonymous mappings unless told to: without this every
// such allocation would be reported as a leak on the first input.
#include "platform/Memory.h"

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define OVT_FUZZ_HAS_LSAN 1
#endif
#endif
#if !defined(OVT_FUZZ_HAS_LSAN) && defined(__SANITIZE_ADDRESS__)
#define OVT_FUZZ_HAS_LSAN 1
#endif

#ifdef OVT_FUZZ_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

// Null when the block cannot be had.
inline void* OvtFuzzProcessBlock(std::size_t size) {
    void* block = plat::AllocateProcessBlock(size);
#ifdef OVT_FUZZ_HAS_LSAN
    if (block) __lsan_register_root_region(block, size);
#endif
    return block;
}
