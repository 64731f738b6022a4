#pragma once
// A manual-reset event shared by name: every SyncEvent of the process is the same
// event "SyncEvent::SyncEvent", made with the initial state of the first one alive.
#include "game/online/SharedPtr.h"

#include <cstdint>

class SyncEvent final : public SharedPtr {
public:
    static constexpr std::int32_t kSignalled = 0;
    static constexpr std::int32_t kAbandoned = 128;
    static constexpr std::int32_t kTimedOut = 258;

    explicit SyncEvent(bool initiallySet);
    ~SyncEvent() override;

    // kSignalled, kTimedOut, or -1 when the wait failed or no event exists.
    std::int32_t Wait(std::uint32_t milliseconds);
    // Sets or resets the event; false when that failed.
    bool Set(bool on);
    bool IsValid() const { return m_valid; }

private:
    bool m_valid = false;
};
