/*
 * Wraps process memory, sleeping, exit and local time from the platform layer; GlobalFreeBlock
 * depends on the size that GlobalAllocBlock stores in front of each block.
 */
#include "source/system/SysUtil.h"

#include "platform/Clock.h"
#include "platform/Memory.h"
#include "platform/Thread.h"

#include <cstdlib>

namespace {

// The system frees a block by its address alone, so each block carries its mapped
// size in a page of its own in front of it.
constexpr std::uint64_t kBlockPrefix = 4096;

} // namespace

std::int32_t GlobalAllocBlock(std::uint64_t size, std::uint32_t /*alignment*/, void** out) {
    // The upper bound keeps the addition below from wrapping to a tiny size.
    if (!out || size == 0 || size > UINT64_MAX - kBlockPrefix) return -1;
    // A request for 100 bytes maps 4196; that total is stored at the base and the caller gets base
    // + 4096.
    const std::uint64_t mapped = size + kBlockPrefix;
    if (mapped > SIZE_MAX) return -1;
    auto* base = static_cast<unsigned char*>(plat::AllocateProcessBlock(static_cast<std::size_t>(mapped)));
    if (!base) return -1;
    *reinterpret_cast<std::uint64_t*>(base) = mapped;
    *out = base + kBlockPrefix;
    return 0;
}

std::int32_t GlobalFreeBlock(void* block) {
    if (block) {
        // Needs the exact pointer GlobalAllocBlock gave out; any other would read a wrong size.
        unsigned char* base = static_cast<unsigned char*>(block) - kBlockPrefix;
        plat::FreeProcessBlock(base, static_cast<std::size_t>(*reinterpret_cast<std::uint64_t*>(base)));
    }
    return 0;
}

std::uint32_t SleepMsForMicroseconds(std::uint32_t microseconds) {
    if (microseconds < 1000) return 0;
    // Rounds up: 1000 gives 1, 1001 gives 2. The 64-bit sum cannot wrap near the 32-bit maximum.
    return static_cast<std::uint32_t>((std::uint64_t{microseconds} + 999) / 1000);
}

void SleepMicroseconds(std::uint32_t microseconds) {
    const std::uint32_t ms = SleepMsForMicroseconds(microseconds);
    if (ms == 0) plat::YieldThread();
    else plat::SleepMs(ms);
}

void ExitProcessWithCode(std::int32_t code) { std::exit(code); }

std::int32_t GetLocalTimeRecord(SLocalTimeRecord* out) {
    if (!out) return -1;
    const plat::LocalTime t = plat::GetLocalTime();
    *out = SLocalTimeRecord{t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds};
    return 0;
}
