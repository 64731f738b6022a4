#pragma once
// Registration of real-time timers with the real-time updater.
struct SRealTimeTimer;

// Registers the timer once (kind none is refused; a registered timer stays as it
// is). False when there is no updater or it refuses.
bool StartRealTimeUpdate(SRealTimeTimer* timer);
void StopRealTimeUpdateRaw(SRealTimeTimer* timer);
// Lets the updater read the battle setting's flags; called once the updater exists.
void BindRealTimeUpdaterToBattleSetting();
