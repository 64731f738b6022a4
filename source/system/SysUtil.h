#pragma once
// Process, memory and time helpers of the system layer.
#include <cstddef>
#include <cstdint>

// Fixed process memory straight from the system. Fresh blocks read as zero. 0 and
// the block in *out, or -1 with *out untouched. The alignment is not used: blocks
// are page aligned.
std::int32_t GlobalAllocBlock(std::uint64_t size, std::uint32_t alignment, void** out);
// Returns a block of GlobalAllocBlock to the system; null is ignored. Answers 0.
std::int32_t GlobalFreeBlock(void* block);

// Below 1,000 us only gives up the time slice; otherwise sleeps the duration
// rounded up to whole milliseconds.
void SleepMicroseconds(std::uint32_t microseconds);
// The milliseconds SleepMicroseconds sleeps for; 0 means a plain yield.
std::uint32_t SleepMsForMicroseconds(std::uint32_t microseconds);

// Ends the process through the run time's normal exit (static destructors run).
[[noreturn]] void ExitProcessWithCode(std::int32_t code);

struct SLocalTimeRecord {
    std::uint16_t year, month, day, hour, minute, second, millisecond;
};
// -1 for a null record, else 0.
std::int32_t GetLocalTimeRecord(SLocalTimeRecord* out);
