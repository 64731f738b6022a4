/*
 * Plays a test's script as a backend: calls from the game are counted and arm pending answers,
 * which Pump later turns into queued events.
 */
#include "platform/PlatformServiceScripted.h"

#include <cstdio>

namespace plat {

bool ScriptedPlatformService::Start() {
    ++started;
    return startSucceeds;
}

void ScriptedPlatformService::Stop() { ++stopped; }

bool ScriptedPlatformService::RequestCurrentStats() {
    ++requests;
    // A negative script value arms nothing, and a countdown already running goes on.
    if (statsAfterPumps >= 0) m_statsCountdown = statsAfterPumps;
    return true;
}

bool ScriptedPlatformService::GetAchievement(const char* name, bool* achieved) {
    if (!name || !achieved) return false;
    *achieved = held.Contains(name);
    return true;
}

bool ScriptedPlatformService::SetAchievement(const char* name) {
    if (!name) return false;
    // Counted before Add, so names the set refuses are recorded too.
    ++sets;
    std::snprintf(lastSet, sizeof(lastSet), "%s", name);
    return held.Add(name);
}

bool ScriptedPlatformService::StoreStats() {
    ++stores;
    if (confirmStores) m_storeDue = true;
    return true;
}

void ScriptedPlatformService::Pump() {
    // Counts down before testing, so 1 and 0 both answer at the next pump and 2 at the one after;
    // -1 stays idle.
    if (m_statsCountdown > 0) --m_statsCountdown;
    if (m_statsCountdown == 0) {
        m_statsCountdown = -1;
        QueueServiceEvent(ServiceEvent{ServiceEventKind::StatsReceived, statsGameId ? statsGameId : appId, statsResult});
    }
    if (m_storeDue) {
        m_storeDue = false;
        QueueServiceEvent(ServiceEvent{ServiceEventKind::StatsStored, appId, 1});
        QueueServiceEvent(ServiceEvent{ServiceEventKind::AchievementStored, appId, 1});
    }
}

} // namespace plat
