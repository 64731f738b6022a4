#pragma once
// A battle record's timer: an entry of the real-time updater, which advances it every
// frame while it runs. One the updater does not hold (no updater, or its list is full)
// is counted by the battle step that owns it, by the frame step.
#include "source/system/RealTimeUpdater.h"

#include <cstdint>

struct SUnitTimer : SRealTimeTimer {
    // The updater's kind of a record never given one: advanced every frame.
    static constexpr std::uint32_t kDefaultKind = 0;

    SUnitTimer() { kind = kDefaultKind; }
    // A copy runs as the original does and is held on its own; the list never keeps a
    // pointer to storage that moved or went.
    SUnitTimer(const SUnitTimer& other);
    SUnitTimer& operator=(const SUnitTimer& other);
    ~SUnitTimer();

    // Restarts with the interval (-1.0: none); true when the updater holds the timer.
    bool Start(float seconds);
    // Back to {not running, elapsed 0, interval -1.0} and out of the updater's list.
    void Stop();
    // The owner's count, for a running timer the updater does not hold.
    void Advance(float seconds) {
        if (running && registered == 0) elapsedSeconds += seconds;
    }
    bool HasElapsed() const { return running && interval >= 0.0f && elapsedSeconds >= interval; }

    bool running = false;

private:
    void Hold();
    void Release();
};
