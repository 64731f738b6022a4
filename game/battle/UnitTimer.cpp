/*
 * Keeps a battle timer's entry in the real-time updater in step with its running state: starting
 * or copying a running timer enters it, and stopping, overwriting or destroying one takes it out.
 */
#include "game/battle/UnitTimer.h"

#include "game/action/RealTimeUpdate.h"

SUnitTimer::SUnitTimer(const SUnitTimer& other) : SRealTimeTimer(other), running(other.running) {
    // The base copy brings the original's mark along; left set, Hold would never enter this copy.
    registered = 0;
    if (running) Hold();
}

SUnitTimer& SUnitTimer::operator=(const SUnitTimer& other) {
    if (this == &other) return *this;
    Release();
    kind = other.kind;
    elapsedSeconds = other.elapsedSeconds;
    interval = other.interval;
    stamp = other.stamp;
    running = other.running;
    if (running) Hold();
    return *this;
}

SUnitTimer::~SUnitTimer() { Release(); }

bool SUnitTimer::Start(float seconds) {
    running = true;
    elapsedSeconds = 0.0f;
    interval = seconds;
    Hold();
    return registered != 0;
}

void SUnitTimer::Stop() {
    Release();
    running = false;
    elapsedSeconds = 0.0f;
    interval = -1.0f;
}

void SUnitTimer::Hold() {
    if (registered == 0) (void)StartRealTimeUpdate(this);
}

void SUnitTimer::Release() {
    if (registered != 0) StopRealTimeUpdateRaw(this);
}
