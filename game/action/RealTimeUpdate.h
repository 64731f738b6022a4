#pragma once
// Registration of real-time timers with the real-time updater.
struct SRealTimeTimer;

// Registers the timer once (kind none is refused; a registered timer stays as it
// is). False when there is no updater or it refuses (a full list among others).
bool StartRealTimeUpdate(SRealTimeTimer* timer);
// As StartRealTimeUpdate; on success the timer's interval becomes the seconds.
bool StartRealTimeUpdateWithInterval(SRealTimeTimer* timer, float seconds);
// Takes a registered timer out of the updater's list. False for kind none and when a
// registered timer could not be removed; true for one that was not registered.
bool StopRealTimeUpdateRaw(SRealTimeTimer* timer);
// Out of the list (whatever its kind) and back to {not registered, elapsed 0, stamp 0,
// interval -1.0}. False only when the list no longer held a timer flagged as held.
bool StopRealTimeUpdate(SRealTimeTimer* timer);
// StopRealTimeUpdate, then StartRealTimeUpdate, whose answer it gives.
bool RestartRealTimeUpdate(SRealTimeTimer* timer);
