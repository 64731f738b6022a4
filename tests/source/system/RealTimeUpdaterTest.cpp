#include "source/system/BlockHeap.h"
#include "source/system/RealTimeUpdater.h"
#include "source/system/SystemHeap.h"

#include "EngineSystemFixture.h"
#include "game/action/RealTimeUpdate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// The battle setting as the game would install it: present or not, and its flag word.
struct RealTimeSettingStub {
    bool present = false;
    std::uint64_t flags = 0;
};
RealTimeSettingStub g_realTimeSetting;
bool RealTimeSettingTest(std::uint64_t mask) { return g_realTimeSetting.present && (g_realTimeSetting.flags & mask) != 0; }

class RealTimeUpdaterTest : public SmallSystemHeapTest {
protected:
    void SetUp() override {
        SmallSystemHeapTest::SetUp();
        ASSERT_TRUE(CreateRealTimeUpdater());
        SetRealTimeBattleSettingTest(&RealTimeSettingTest);
    }
    void TearDown() override {
        DestroyRealTimeUpdater();
        SetRealTimeBattleSettingTest(nullptr);
        g_realTimeSetting = {};
        SmallSystemHeapTest::TearDown();
    }
};

TEST_F(RealTimeUpdaterTest, KindsBattleTimeAndSettingFlags) {
    struct Setting {
        bool present;
        std::uint64_t flags;
    };
    // Setting flags: none; a bit that stops kind 2; a bit that stops kind 3.
    const Setting settings[] = {{false, 0}, {true, 0x80000}, {true, 0x10000}, {true, 0}};
    const std::uint32_t kinds[] = {0, 1, 2, 3, 7};
    for (const Setting& s : settings) {
        for (const bool battle : {false, true}) {
            g_realTimeSetting = {s.present, s.flags};
            CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance();
            updater->SetBattleTimeRuns(battle);
            SRealTimeTimer timers[5];
            for (int k = 0; k < 5; ++k) {
                timers[k].kind = kinds[k];
                ASSERT_TRUE(StartRealTimeUpdate(&timers[k]));
            }
            updater->Update(0.25f, 77);
            const bool expected[5] = {true, battle, battle && !(s.flags & 0x80000), !(s.flags & 0x10000), false};
            for (int k = 0; k < 5; ++k) {
                SCOPED_TRACE(testing::Message() << "kind " << kinds[k] << " battle " << battle << " flags " << s.flags);
                EXPECT_EQ(timers[k].elapsedSeconds, expected[k] ? 0.25f : 0.0f);
                EXPECT_EQ(timers[k].stamp, expected[k] ? 77u : 0u);
            }
            for (SRealTimeTimer& t : timers) StopRealTimeUpdateRaw(&t);
            EXPECT_EQ(updater->GetCount(), 0);
        }
    }
}

TEST_F(RealTimeUpdaterTest, UnregisteredFlagStampsWithoutTime) {
    SRealTimeTimer timer;
    timer.kind = 0;
    ASSERT_TRUE(StartRealTimeUpdate(&timer));
    timer.registered = 0; // its owner dropped the flag but the list still holds it
    CRealTimeUpdater::GetInstance()->Update(0.5f, 9);
    EXPECT_EQ(timer.elapsedSeconds, 0.0f);
    EXPECT_EQ(timer.stamp, 9u);
    // Held though unflagged: starting it again is refused rather than listing it twice.
    EXPECT_FALSE(StartRealTimeUpdate(&timer));
    EXPECT_EQ(CRealTimeUpdater::GetInstance()->GetCount(), 1);
    // An unflagged timer counts as stopped, so the flag goes back before the removal.
    timer.registered = 1;
    EXPECT_TRUE(StopRealTimeUpdateRaw(&timer));
    EXPECT_EQ(CRealTimeUpdater::GetInstance()->GetCount(), 0);
}

// Elapsed, stamp and interval as a new timer has them.
void ExpectFresh(const SRealTimeTimer& timer, std::uint8_t registered) {
    EXPECT_EQ(timer.registered, registered);
    EXPECT_EQ(timer.elapsedSeconds, 0.0f);
    EXPECT_EQ(timer.stamp, 0u);
    EXPECT_EQ(timer.interval, -1.0f);
}

TEST_F(RealTimeUpdaterTest, StartStopAndRestartAnswers) {
    CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance();
    SRealTimeTimer none;
    none.elapsedSeconds = 2.0f;
    none.interval = 3.0f;
    EXPECT_FALSE(StartRealTimeUpdate(&none));
    EXPECT_FALSE(StartRealTimeUpdateWithInterval(&none, 1.5f));
    EXPECT_EQ(none.interval, 3.0f); // a refused start stores no interval
    EXPECT_FALSE(StopRealTimeUpdateRaw(&none));
    EXPECT_FALSE(RestartRealTimeUpdate(&none));
    EXPECT_EQ(none.elapsedSeconds, 0.0f);
    EXPECT_EQ(none.interval, -1.0f);

    SRealTimeTimer timer;
    timer.kind = 0;
    EXPECT_TRUE(StopRealTimeUpdateRaw(&timer)); // not registered: nothing to do
    ASSERT_TRUE(StartRealTimeUpdateWithInterval(&timer, 1.5f));
    EXPECT_TRUE(StartRealTimeUpdate(&timer));
    EXPECT_EQ(updater->GetCount(), 1);
    EXPECT_EQ(timer.interval, 1.5f);
    updater->Update(0.25f, 5);
    ASSERT_TRUE(RestartRealTimeUpdate(&timer));
    EXPECT_EQ(updater->GetCount(), 1);
    ExpectFresh(timer, 1);

    // A registered timer whose kind was dropped still leaves the list on a full stop.
    updater->Update(0.5f, 6);
    timer.kind = kRealTimeKindNone;
    EXPECT_FALSE(StopRealTimeUpdateRaw(&timer));
    EXPECT_TRUE(StopRealTimeUpdate(&timer));
    EXPECT_EQ(updater->GetCount(), 0);
    ExpectFresh(timer, 0);
}

TEST_F(RealTimeUpdaterTest, DestroyedAndCopiedTimersLeaveTheList) {
    CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance();
    SRealTimeTimer first;
    SRealTimeTimer last;
    first.kind = last.kind = 0;
    ASSERT_TRUE(StartRealTimeUpdate(&first));
    {
        SRealTimeTimer middle;
        middle.kind = 1;
        ASSERT_TRUE(StartRealTimeUpdate(&middle));
        ASSERT_TRUE(StartRealTimeUpdate(&last));
        EXPECT_EQ(updater->GetCount(), 3);

        // A copy takes the values, not the place in the list.
        SRealTimeTimer copy(middle);
        EXPECT_EQ(copy.registered, 0);
        EXPECT_EQ(copy.kind, 1u);
        // Assigning into a held timer keeps it held.
        SRealTimeTimer assigned;
        assigned.kind = 3;
        ASSERT_TRUE(StartRealTimeUpdate(&assigned));
        assigned = copy;
        EXPECT_EQ(assigned.registered, 1);
        EXPECT_EQ(assigned.kind, 1u);
        EXPECT_EQ(updater->GetCount(), 4);
    }
    EXPECT_EQ(updater->GetCount(), 2);
    updater->Update(0.5f, 3);
    EXPECT_EQ(first.elapsedSeconds, 0.5f);
    EXPECT_EQ(last.elapsedSeconds, 0.5f);
    // Timers outliving their updater die quietly.
    DestroyRealTimeUpdater();
    EXPECT_EQ(first.registered, 1);
    ASSERT_TRUE(CreateRealTimeUpdater());
}

// Jobs start, restart, stop and drop their timers while the frame step advances the
// list: every timer still held at the end is one its job holds, and each advance it
// saw was whole.
TEST_F(RealTimeUpdaterTest, JobsStartAndStopTimersWhileTheUpdaterAdvances) {
    CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance();
    std::atomic<bool> done{false};
    constexpr int kJobs = 3;
    constexpr int kRounds = 400;
    SRealTimeTimer kept[kJobs];
    std::thread jobs[kJobs];
    for (int j = 0; j < kJobs; ++j) {
        jobs[j] = std::thread([&, j] {
            kept[j].kind = 0;
            for (int round = 0; round < kRounds; ++round) {
                SRealTimeTimer local;
                local.kind = 0;
                (void)StartRealTimeUpdateWithInterval(&local, 1.0f);
                (void)RestartRealTimeUpdate(&kept[j]);
                if (round % 3 == 0) (void)StopRealTimeUpdate(&kept[j]);
            } // local dies registered: its destructor takes it out
            (void)StartRealTimeUpdate(&kept[j]);
        });
    }
    std::thread step([&] {
        std::uint64_t stamp = 1;
        while (!done.load()) updater->Update(0.001f, stamp++);
    });
    for (std::thread& job : jobs) job.join();
    done.store(true);
    step.join();
    EXPECT_EQ(updater->GetCount(), kJobs);
    for (SRealTimeTimer& t : kept) EXPECT_TRUE(StopRealTimeUpdate(&t));
    EXPECT_EQ(updater->GetCount(), 0);
}

TEST_F(RealTimeUpdaterTest, RegistrationRefusals) {
    CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance();
    SRealTimeTimer none;
    EXPECT_FALSE(StartRealTimeUpdate(&none));
    std::vector<SRealTimeTimer> timers(CRealTimeUpdater::kCapacity + 1);
    for (SRealTimeTimer& t : timers) t.kind = 0;
    for (int i = 0; i < CRealTimeUpdater::kCapacity; ++i) ASSERT_TRUE(StartRealTimeUpdate(&timers[i]));
    EXPECT_TRUE(StartRealTimeUpdate(&timers[0])); // already in: left as it is
    EXPECT_FALSE(StartRealTimeUpdate(&timers.back()));
    EXPECT_EQ(updater->GetCount(), CRealTimeUpdater::kCapacity);
    // Removal keeps the order of the rest.
    StopRealTimeUpdateRaw(&timers[1]);
    EXPECT_EQ(timers[1].registered, 0);
    EXPECT_TRUE(StartRealTimeUpdate(&timers.back()));
    for (SRealTimeTimer& t : timers) StopRealTimeUpdateRaw(&t);
    EXPECT_EQ(updater->GetCount(), 0);

    // An updater whose list could not be had refuses everything.
    DestroyRealTimeUpdater();
    SystemHeap::Instance().Reset();
    CRealTimeUpdater starved;
    EXPECT_EQ(starved.GetCapacity(), 0);
    SRealTimeTimer timer;
    timer.kind = 0;
    EXPECT_FALSE(starved.Register(&timer));
    starved.Update(1.0f, 1); // nothing to do
    ASSERT_TRUE(SystemHeap::Instance().Initialize(m_heapMemory, kHeapSize));
    ASSERT_TRUE(CreateRealTimeUpdater());
}

} // namespace
