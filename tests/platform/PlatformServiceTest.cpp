/*
 * Exercises the platform service with a scripted backend and with the file backend that starts
 * when no other is chosen. Calls such as StoreStats only queue an event;
 * RunPlatformServiceCallbacks delivers it to the registered handlers, and Record collects it in
 * g_events. The backend, the file path and the handlers are process-wide, so the fixture sets them
 * up and puts the backend and path back for each test.
 */
#include "platform/PlatformService.h"
#include "platform/PlatformServiceScripted.h"
#include "tools/fixtures/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Handlers run inside the pump, so Record appends on the test's main thread and the vector needs
// no lock.
std::vector<plat::ServiceEvent> g_events;
void Record(const plat::ServiceEvent& e, void*) { g_events.push_back(e); }

// Registered before main, as the game's listener is.
const int g_earlyHandle = plat::RegisterServiceHandler(plat::ServiceEventKind::StatsReceived, Record, nullptr);

class PlatformService : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        dir = fixtures::MakeScratchFolder("ovt-service");
        ASSERT_FALSE(dir.empty());
        // The tests that store do not create the sub folder, so the file backend has to make it.
        file = dir + "/sub/achievements.txt";
        plat::SetPlatformServiceFile(file.c_str());
    }
    // The service is stopped while its file path is still set and its folder still exists; only
    // then are they taken away.
    void TearDown() override {
        plat::StopPlatformService();
        plat::UsePlatformServiceBackend(nullptr);
        plat::SetPlatformServiceFile(nullptr);
        std::system(("rm -rf " + dir).c_str());
    }
    std::string dir, file;
};

TEST_F(PlatformService, EventsReachHandlersOnlyInsideTheCallbackRun) {
    ASSERT_GE(g_earlyHandle, 0);
    plat::ScriptedPlatformService scripted;
    // With 2, the first pump must deliver nothing and the second exactly one event. It arrives
    // through the handler registered before main, so that registration has to survive until the
    // service starts.
    scripted.statsAfterPumps = 2;
    plat::UsePlatformServiceBackend(&scripted);
    ASSERT_TRUE(plat::StartPlatformService());
    scripted.RequestCurrentStats();
    plat::RunPlatformServiceCallbacks();
    EXPECT_TRUE(g_events.empty());
    plat::RunPlatformServiceCallbacks();
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].gameId, 480u);
    // Stopped inside the body because scripted is a local and is gone before TearDown runs. The
    // count of 1 shows that the backend was told to stop once.
    plat::StopPlatformService();
    EXPECT_EQ(plat::ActivePlatformService(), nullptr);
    EXPECT_EQ(scripted.stopped, 1);
}

TEST_F(PlatformService, FileBackendKeepsStoredAchievementsAcrossRuns) {
    ASSERT_TRUE(plat::StartPlatformService());
    plat::PlatformServiceBackend* service = plat::ActivePlatformService();
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(service->LoggedOn());
    EXPECT_TRUE(service->SetAchievement("eTROPHY_ID_0007"));
    EXPECT_TRUE(service->StoreStats());
    // Registered after StoreStats and still served, since the event waits for the pump.
    const int stored = plat::RegisterServiceHandler(plat::ServiceEventKind::AchievementStored, Record, nullptr);
    plat::RunPlatformServiceCallbacks();
    // A registration outlives the test, so without this later tests would record stored events
    // too.
    plat::UnregisterServiceHandler(stored);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].kind, plat::ServiceEventKind::AchievementStored);
    EXPECT_EQ(g_events[0].gameId, service->AppId());
    plat::StopPlatformService();

    // A fresh start reads the file again; the stats request is answered at the next pump.
    ASSERT_TRUE(plat::StartPlatformService());
    // Uses the pointer from before the restart, which relies on the file backend being the same
    // object in both runs.
    EXPECT_TRUE(service->RequestCurrentStats());
    plat::RunPlatformServiceCallbacks();
    bool held = false;
    EXPECT_TRUE(service->GetAchievement("eTROPHY_ID_0007", &held));
    EXPECT_TRUE(held);
    // True here means the question was answered, not that the achievement is held. held is still
    // true from the check above, so the false below must have been written by this call.
    EXPECT_TRUE(service->GetAchievement("eTROPHY_ID_0008", &held));
    EXPECT_FALSE(held);
}

// The game unlocks on its frame-step thread while the main thread pumps; every
// achievement set there is held and stored (ThreadSanitizer runs this one).
TEST_F(PlatformService, FileBackendTakesUnlocksFromAnotherThreadWhilePumped) {
    ASSERT_TRUE(plat::StartPlatformService());
    plat::PlatformServiceBackend* service = plat::ActivePlatformService();
    ASSERT_NE(service, nullptr);
    std::thread unlocker([service] {
        for (int i = 0; i < 20; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "eTROPHY_ID_%04d", i);
            service->SetAchievement(name);
            service->StoreStats();
        }
    });
    // Reads overlap with the unlocks, so whether the first achievement is held yet depends on
    // timing and is not checked here.
    for (int i = 0; i < 200; ++i) {
        plat::RunPlatformServiceCallbacks();
        bool held = false;
        service->GetAchievement("eTROPHY_ID_0000", &held);
    }
    // Once joined, all 20 unlocks are done, so the first and last names can be checked reliably.
    unlocker.join();
    plat::RunPlatformServiceCallbacks();
    for (const char* name : {"eTROPHY_ID_0000", "eTROPHY_ID_0019"}) {
        bool held = false;
        EXPECT_TRUE(service->GetAchievement(name, &held));
        EXPECT_TRUE(held) << name;
    }
}

TEST_F(PlatformService, FileBackendReadsTheSoundLinesOfADamagedFile) {
    std::system(("mkdir -p " + dir + "/sub").c_str());
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string overlong(200, 'x');
    const char junk[] = {'\x01', '\xff', '\0', 'a', '\n'};
    // Written by length because the junk contains a zero byte, at which a %s would stop.
    std::fwrite(junk, 1, sizeof(junk), f);
    // The two good names cover a line ending in \r\n, blank lines in between, and a last line with
    // no newline at all.
    std::fprintf(f, "%s\neTROPHY_ID_0003\r\n\n\neTROPHY_ID_0004", overlong.c_str());
    std::fclose(f);
    ASSERT_TRUE(plat::StartPlatformService());
    plat::PlatformServiceBackend* service = plat::ActivePlatformService();
    bool held = false;
    for (const char* name : {"eTROPHY_ID_0003", "eTROPHY_ID_0004"}) {
        EXPECT_TRUE(service->GetAchievement(name, &held));
        EXPECT_TRUE(held) << name;
    }
    // The file holds exactly this text on a line of its own, yet the name must not count as held:
    // an overlong line is ignored as a whole.
    EXPECT_TRUE(service->GetAchievement(overlong.c_str(), &held));
    EXPECT_FALSE(held);
}

} // namespace
