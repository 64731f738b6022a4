/*
 * Starts, stops and restarts timers through the shared updater, and copes with its absence.
 */
#include "game/action/RealTimeUpdate.h"

#include "source/system/RealTimeUpdater.h"

bool StartRealTimeUpdate(SRealTimeTimer* timer) {
    CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance();
    return updater && updater->Register(timer);
}

bool StartRealTimeUpdateWithInterval(SRealTimeTimer* timer, float seconds) {
    if (!StartRealTimeUpdate(timer)) return false;
    // Set only after registration succeeds, so a refused timer keeps its old interval.
    timer->interval = seconds;
    return true;
}

bool StopRealTimeUpdateRaw(SRealTimeTimer* timer) {
    if (timer->kind == kRealTimeKindNone) return false;
    CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance();
    // With no updater, only a timer not flagged as registered counts as stopped.
    if (!updater) return timer->registered == 0;
    return updater->Unregister(timer);
}

bool StopRealTimeUpdate(SRealTimeTimer* timer) {
    bool out = true;
    // The removal ignores the kind, so the flag is never cleared on a timer the list
    // still holds.
    if (timer->registered != 0) {
        if (CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance()) out = updater->Unregister(timer);
    }
    // The fields are reset even if removal failed or no updater exists.
    timer->registered = 0;
    timer->elapsedSeconds = 0.0f;
    timer->stamp = 0;
    timer->interval = -1.0f;
    return out;
}

bool RestartRealTimeUpdate(SRealTimeTimer* timer) {
    (void)StopRealTimeUpdate(timer);
    // The stop left the interval at -1.0, so a caller wanting another must set it again.
    return StartRealTimeUpdate(timer);
}
