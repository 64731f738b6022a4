// The stage made and torn down again and again in the running program over the
// generated data: a story battle on stage 0, the camp on stage 52, a battle again, the
// camp again (its sheets are loaded anew each visit), then three more battles. Whatever
// the first scenes leave for good (caches filled once), every later battle gives back
// to the system heap all that it took: the stage's singletons, its resources, its
// objects and its gimmicks leave nothing behind.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tests/game/app/HeadlessStepping.h"
#include "tests/game/app/GeneratedDataFixture.h"
#include "tests/game/app/HeadlessNullGpuWindow.h"
#include "game/app/BattleMainFrame.h"
#include "game/app/FlowFrames.h"
#include "game/battle/BattleEnv.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/main/Main.h"
#include "platform/InputHeadless.h"
#include "source/system/SystemHeap.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kBattleSteps = 60;
constexpr std::uint32_t kCampSteps = 60;
constexpr std::uint64_t kCampLeaveFlag = 1ull << 10;
constexpr std::int32_t kCampLeavingResult = 5;

bool g_campOpen = false;

// The camp is left, as its signpost leaves it, once it has stood a second of frames.
void LeaveTheCampAfterASecond(int frame) {
    static int opened = -1;
    if (!g_campOpen) return;
    if (opened < 0 || frame < opened) opened = frame;
    if (frame - opened < static_cast<int>(kCampSteps)) return;
    opened = -1;
    if (CBattleEnv* env = CBattleEnv::GetInstance()) {
        env->RequestSetFlags(kCampLeaveFlag);
        env->SetBattleResult(kCampLeavingResult);
    }
}

std::uint64_t HeapUsed() {
    std::uint64_t total = 0, used = 0, free = 0;
    SystemHeap::GetStats(&total, &used, &free);
    return used;
}

class GeneratedStageRounds : public GeneratedDataFixture {
protected:
    // Steps counted, not timed: the case costs its steps' work, not their real time.
    HeadlessStepping stepping_;
    void TearDown() override {
        plat::SetHeadlessInputFrameHook(nullptr);
        g_campOpen = false;
        GeneratedDataFixture::TearDown();
    }
    // A battle of the story's first scenario on stage 0, capped after a second of steps.
    static void PlayBattle() {
        bool won = false;
        (void)RunStoryBattleScene(2, won, kBattleSteps);
    }
    // The camp on stage 52 through the story's own runner, left once it stood a second.
    static std::int32_t PlayCamp() {
        g_campOpen = true;
        plat::SetHeadlessInputFrameHook(LeaveTheCampAfterASecond);
        const std::int32_t result = RunStoryCamp(2, kCampSteps);
        plat::SetHeadlessInputFrameHook(nullptr);
        g_campOpen = false;
        return result;
    }
};

TEST_F(GeneratedStageRounds, EveryBattleAfterTheCampGivesBackAllItTook) {
    HeadlessNullGpuWindow window("STAGE_ROUNDS");
    ASSERT_TRUE(window.made);
    ASSERT_TRUE(CMain::Instance()->Init());
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    ASSERT_TRUE(saves != nullptr && saves->LoadSlot(0, true));
    saves->CreateNewGameData(false, false);
    ASSERT_NE(GetCurrentGameData(), nullptr);
    PlayBattle();
    (void)PlayCamp();
    EXPECT_EQ(CMain::Instance()->GetQuitFlag(), 0) << "the camp ended the game";
    PlayBattle();
    // The second camp of one process reads its pictures again, as the story's second
    // scenario does.
    (void)PlayCamp();
    EXPECT_EQ(CMain::Instance()->GetQuitFlag(), 0) << "the second camp ended the game";
    PlayBattle();
    const std::uint64_t settled = HeapUsed();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        PlayBattle();
        EXPECT_EQ(HeapUsed(), settled) << "a battle on stage 0 kept system heap bytes";
    }
    EXPECT_EQ(CMain::Instance()->GetQuitFlag(), 0);
    CMain::Instance()->Term();
}

} // namespace
