#pragma once
// A battle record's timer: started with an interval in seconds and counted by the
// battle step that owns it.

// A unit's timer: restarted with an interval, counted by the unit's update in seconds.
struct SUnitTimer {
    float elapsed = 0.0f;
    float interval = -1.0f;
    bool running = false;

    void Start(float seconds) {
        running = true;
        elapsed = 0.0f;
        interval = seconds;
    }
    void Stop() {
        running = false;
        elapsed = 0.0f;
        interval = -1.0f;
    }
    bool HasElapsed() const { return running && interval >= 0.0f && elapsed >= interval; }
};
