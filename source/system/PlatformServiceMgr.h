#pragma once
// The platform service as the rest of the game calls it: start and stop around the
// run, the per-frame callbacks, the user and the server time, and the achievement
// operations of the one listener.
#include <cstdint>

class CPlatformAchievements;

bool StartPlatformService();
void StopPlatformService();
// Once per frame step on the main thread: every service answer is handled here.
void RunPlatformCallbacks();
std::uint32_t GetPlatformServerTime(); // 0 without the utilities interface
bool IsPlatformUserLoggedOn();         // false without the user interface

// The listener, registered with the service before the process entry runs.
CPlatformAchievements& PlatformAchievements();
bool RequestUserStats();
bool IsStatsRequestSettled();
bool IsAchievementStoreIdle();
void UnlockAchievement(std::uint32_t index);
bool AchievementUnlock(std::uint32_t index);
bool SetAchievementByName(const char* name);
