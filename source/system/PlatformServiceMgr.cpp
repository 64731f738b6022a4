/*
 * Puts free functions in front of the platform service and the single achievement listener, so
 * callers need neither the backend nor the listener's class. Start, stop and callbacks pass
 * straight to the platform layer, and the queries fetch the active service on each call.
 */
#include "source/system/PlatformServiceMgr.h"

#include "platform/PlatformService.h"
#include "source/system/PlatformAchievements.h"

namespace {
// Defined beside the per-frame callbacks, which every program links, so the
// listener is never dropped by the linker; constructed before the process entry.
CPlatformAchievements g_achievements;
} // namespace

// The plat:: prefix is essential: without it the function would call itself.
bool StartPlatformService() { return plat::StartPlatformService(); }
void StopPlatformService() { plat::StopPlatformService(); }
void RunPlatformCallbacks() { plat::RunPlatformServiceCallbacks(); }

std::uint32_t GetPlatformServerTime() {
    plat::PlatformServiceBackend* service = plat::ActivePlatformService();
    // A missing service gives 0 as well, so callers must read 0 as no time known.
    return service && service->HasUtils() ? service->ServerTime() : 0;
}

bool IsPlatformUserLoggedOn() {
    plat::PlatformServiceBackend* service = plat::ActivePlatformService();
    return service && service->HasUser() && service->LoggedOn();
}

CPlatformAchievements& PlatformAchievements() { return g_achievements; }
bool RequestUserStats() { return g_achievements.RequestUserStats(); }
bool IsStatsRequestSettled() { return g_achievements.IsStatsRequestSettled(); }
bool IsAchievementStoreIdle() { return g_achievements.IsAchievementStoreIdle(); }
void UnlockAchievement(std::uint32_t index) { g_achievements.UnlockAchievement(index); }
bool AchievementUnlock(std::uint32_t index) { return g_achievements.AchievementUnlock(index); }
bool SetAchievementByName(const char* name) { return g_achievements.SetAchievementByName(name); }
