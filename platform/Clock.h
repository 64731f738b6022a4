#pragma once
// Time sources: a high-resolution counter, a millisecond clock since process start
// and local time. Tests install a FakeClock to drive them by hand.
#include <cstdint>

namespace plat {

bool HasHighResolutionCounter();
std::int64_t QueryCounter();          // ticks of QueryCounterFrequency
std::int64_t QueryCounterFrequency(); // ticks per second
std::uint32_t MillisecondsSinceStart();

struct LocalTime {
    std::uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
LocalTime GetLocalTime();

// Fields are read on every call, so a test changes them between calls. Installing
// null restores the real clocks. The fake is read from any thread: set it up before
// other threads run. The counter and the milliseconds are read atomically, so a test
// may move them while other threads run by AdvanceFakeCounter (or an atomic_ref).
struct FakeClock {
    bool highResolution = true;
    std::int64_t counter = 0;
    std::int64_t frequency = 10000000;
    std::uint32_t milliseconds = 0;
    LocalTime localTime{2026, 1, 4, 1, 0, 0, 0, 0};
};
void InstallFakeClock(FakeClock* clock);
// Moves the fake's counter on by `ticks`, safely against threads reading it.
void AdvanceFakeCounter(FakeClock* clock, std::int64_t ticks);

} // namespace plat
