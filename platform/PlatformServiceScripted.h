#pragma once
// A platform-service backend driven by a script, for tests: which interfaces exist,
// who is logged on, when the stats arrive and for which game, whether stores are
// confirmed; and a record of what the game sent.
#include "platform/PlatformService.h"
#include "platform/PlatformServiceNameSet.h"

namespace plat {

class ScriptedPlatformService final : public PlatformServiceBackend {
public:
    // Script.
    bool startSucceeds = true;
    bool hasUser = true;
    bool hasUserStats = true;
    bool hasUtils = true;
    bool loggedOn = true;
    std::uint64_t appId = 480;
    std::uint32_t serverTime = 0;
    int statsAfterPumps = 1;        // pumps from a request to its answer; -1 never
    std::uint64_t statsGameId = 0;  // 0 answers for appId
    std::int32_t statsResult = 1;
    bool confirmStores = true;
    ServiceNameSet held;            // achievements the user holds

    // Record.
    int started = 0;
    int stopped = 0;
    int requests = 0;
    int sets = 0;
    int stores = 0;
    char lastSet[ServiceNameSet::kMaxName + 1] = {};

    bool Start() override;
    void Stop() override;
    bool HasUser() override { return hasUser; }
    bool HasUserStats() override { return hasUserStats; }
    bool HasUtils() override { return hasUtils; }
    bool LoggedOn() override { return loggedOn; }
    std::uint64_t AppId() override { return appId; }
    std::uint32_t ServerTime() override { return serverTime; }
    bool RequestCurrentStats() override;
    bool GetAchievement(const char* name, bool* achieved) override;
    bool SetAchievement(const char* name) override;
    bool StoreStats() override;
    void Pump() override;

private:
    int m_statsCountdown = -1;
    bool m_storeDue = false;
};

} // namespace plat
