// The running program's screens on the generated data take nothing from the system
// heap once they have started: the diary's main screen over its menu, stepped and
// walked for 600 steps, and the story battle with its head-up display from its first
// second to its end. (The camp field and its pause screen are watched by the camp's
// pause run.)
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tests/game/app/GeneratedDataFixture.h"
#include "game/app/AdventureDiaryFrame.h"
#include "game/app/BattleMainFrame.h"
#include "game/app/FlowFrames.h"
#include "game/battle/scene/BattleMain.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/flow/BattleEndCtrl.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/camp/WorldMapShow.h"
#include "game/ui/menu/Collection.h"
#include "game/ui/menu/InfoMenuWin.h"
#include "game/app/Flows.h"
#include "game/main/Main.h"
#include "game/ui/menu/AdventureDiaryMenu.h"
#include "platform/InputHeadless.h"
#include "platform/UserFolders.h"
#include "source/system/LogFile.h"
#include "source/system/PadKeyMap.h"
#include "tests/engine/core/FsFixture.h"
#include "tests/game/app/HeadlessNullGpuWindow.h"
#include "tests/game/app/HeapWatch.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tests/game/app/HeadlessStepping.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace screen_alloc_test {

class ScreenAllocation : public GeneratedDataFixture {
protected:
    void TearDown() override {
        plat::SetHeadlessInputFrameHook(nullptr);
        SetGameflowFactory(nullptr);
        GeneratedDataFixture::TearDown();
    }
    HeadlessStepping stepping_;
};

// The start-up flow, then the diary straight away; the program ends with it.
std::vector<std::int32_t> g_flows;
CGameflow* StartupThenDiary(std::int32_t number) {
    g_flows.push_back(number);
    if (number == kFlowStartup) return CreateGameflow(kFlowStartup);
    if (g_flows.size() == 2) return CreateGameflow(kFlowAdventureDiary);
    CMain::Instance()->SetQuitFlag(1);
    return nullptr;
}

// Once the diary's menu has stood open for a second the count starts; for 600 steps
// the cursor goes down and up the menu's rows, then the program quits.
constexpr int kSettleSteps = 60;
constexpr int kWatchedSteps = 600;
struct DiaryWatcher {
    heapwatch::Watch watch;
    int menuSteps = 0;
    int releaseAt = -1;
    std::uint8_t key = 0;
    int presses = 0;
    std::set<std::int32_t> rowsSeen;
    bool menuInHeap = false;
    bool done = false;
};
DiaryWatcher g_diary;

void DiaryStep(int frame) {
    DiaryWatcher& w = g_diary;
    if (w.releaseAt == frame) {
        plat::HeadlessInputKey(frame, w.key, false);
        w.releaseAt = -1;
    }
    if (w.done) return;
    CAdventureDiaryFrame* diary = CAdventureDiaryFrame::GetRunning();
    if (diary == nullptr || diary->GetPhase() != CAdventureDiaryFrame::kPhaseRunning ||
        diary->GetMode() != CAdventureDiaryFrame::kMenu)
        return;
    ++w.menuSteps;
    // The main menu, made by the frame's start, is one block of the system heap.
    if (w.menuSteps == 1) w.menuInHeap = diary->mainMenu != nullptr && SystemHeap::Contains(diary->mainMenu);
    if (diary->mainMenu != nullptr && diary->mainMenu->list.count > 0)
        if (const MenuValueRecord* row = diary->mainMenu->GetCursorData()) w.rowsSeen.insert(row->value);
    if (w.menuSteps == kSettleSteps) w.watch.Start();
    if (w.menuSteps > kSettleSteps && w.menuSteps % 15 == 0 && w.releaseAt < 0) {
        // Three rows down, then three up again.
        w.key = (w.presses / 3) % 2 == 0 ? kKeyArrowDown : kKeyArrowUp;
        plat::HeadlessInputKey(frame, w.key, true);
        w.releaseAt = frame + 2;
        ++w.presses;
    }
    if (w.menuSteps == kSettleSteps + kWatchedSteps) {
        w.watch.Stop();
        w.done = true;
        CMain::Instance()->SetQuitFlag(1);
    }
}

TEST_F(ScreenAllocation, TheDiaryMenuTakesNothingFromTheSystemHeapWhileItRuns) {
    HeadlessNullGpuWindow window("DIARY_ALLOC");
    ASSERT_TRUE(window.made);
    g_flows.clear();
    g_diary = DiaryWatcher{};
    ASSERT_TRUE(CMain::Instance()->Init());
    plat::SetHeadlessInputFrameHook(DiaryStep);
    SetGameflowFactory(StartupThenDiary);
    CMain::Instance()->RunFlows();
    SetGameflowFactory(nullptr);
    plat::SetHeadlessInputFrameHook(nullptr);
    CMain::Instance()->Term();
    ASSERT_TRUE(g_diary.done) << "the diary's menu ran " << g_diary.menuSteps << " steps\n" << Log();
    EXPECT_GE(g_diary.presses, 30);
    EXPECT_GE(g_diary.rowsSeen.size(), 3u) << "the cursor went over the menu's rows";
    EXPECT_TRUE(g_diary.menuInHeap);
    EXPECT_EQ(g_diary.watch.Count(), 0u) << "allocations while the diary's menu ran";
    EXPECT_EQ(CAdventureDiaryFrame::GetRunning(), nullptr) << "the deleted frame cleared the running diary";
}

// Story mode with one scenario waiting, the battle capped at 700 steps and no camp
// after it, then the end.
std::int32_t RunWatchedBattle(std::int32_t scenario, bool& won) { return RunStoryBattleScene(scenario, won, 700); }
const SFlowFrameRunners& WatchedBattleRunners() {
    static const SFlowFrameRunners runners = [] {
        SFlowFrameRunners r = DefaultFlowFrameRunners();
        r.runBattleScene = RunWatchedBattle;
        r.runCampScene = nullptr;
        return r;
    }();
    return runners;
}
CGameflow* StoryBattleThenQuit(std::int32_t number) {
    if (number != kFlowStartup) {
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    if (CUIPlayLog* log = CUIPlayLog::Create()) log->nextBattleId = 2;
    return CreateGameflow(kFlowStoryMode);
}

// Nobody plays: the battle, which waiting never decides, runs to the runner's cap. The
// count starts once the world has run a second with the head-up display up and stops
// when play ends (or after 600 steps more). The end sequence's controller is made on
// first use, once for the program, by the step that ends play: the test makes it first,
// so that the watched steps up to the end count nothing else.
struct BattleWatcher {
    heapwatch::Watch watch;
    std::uint32_t firstStep = 0, lastStep = 0;
    bool hudSeen = false;
};
BattleWatcher g_battle;

void BattleStep(int) {
    BattleWatcher& w = g_battle;
    auto* frame = dynamic_cast<CBattleMainFrame*>(CMain::Instance()->GetCurrentFrame());
    const bool begun = (CBattleMainFrame::GetScreenView() & CBattleMainFrame::kViewWorldBegun) != 0;
    if (frame == nullptr || !begun || frame->GetScene().GetState() != CBattleMain::kBattle) {
        w.watch.Stop();
        return;
    }
    const std::uint32_t steps = frame->GetWorldSteps();
    if (!w.watch.IsOn() && w.firstStep == 0 && steps >= 60) {
        w.hudSeen = CBattle2D::GetInstance() != nullptr;
        w.firstStep = steps;
        w.watch.Start();
    }
    if (w.watch.IsOn()) {
        w.lastStep = steps;
        if (steps >= w.firstStep + 600) w.watch.Stop();
    }
}

TEST_F(ScreenAllocation, TheStoryBattleWithItsHudTakesNothingFromTheSystemHeapWhileItRuns) {
    HeadlessNullGpuWindow window("BATTLE_ALLOC");
    ASSERT_TRUE(window.made);
    g_battle = BattleWatcher{};
    ASSERT_TRUE(CMain::Instance()->Init());
    ASSERT_NE(CUIBattleEndCtrl::Instance(), nullptr);
    SetFlowFrameRunners(&WatchedBattleRunners());
    plat::SetHeadlessInputFrameHook(BattleStep);
    SetGameflowFactory(StoryBattleThenQuit);
    CMain::Instance()->RunFlows();
    SetGameflowFactory(nullptr);
    plat::SetHeadlessInputFrameHook(nullptr);
    SetFlowFrameRunners(nullptr);
    CMain::Instance()->Term();
    g_battle.watch.Stop();
    // The program's teardown took the end controller, made on first use, before the
    // heap; the scene took its head-up display and pause screen.
    EXPECT_EQ(CUIBattleEndCtrl::Get(), nullptr);
    EXPECT_EQ(CBattle2D::GetInstance(), nullptr);
    EXPECT_EQ(CInfoMenuWin::GetInstance(), nullptr);
    EXPECT_TRUE(g_battle.hudSeen);
    EXPECT_GT(g_battle.lastStep, g_battle.firstStep + 100) << "the battle ran on under the watch\n" << Log();
    EXPECT_EQ(g_battle.watch.Count(), 0u) << "allocations while the battle ran, steps " << g_battle.firstStep << " to "
                                          << g_battle.lastStep;
}

// The largest UI objects, each one block with everything it shows inside: together
// they stay under 64 MB.
TEST(UiBlocks, TheLargestScreensTogetherStayUnder64Megabytes) {
    const struct {
        const char* name;
        std::size_t bytes;
    } blocks[] = {
        {"CBattle2D", sizeof(CBattle2D)},
        {"CUICampMain", sizeof(CUICampMain)},
        {"CAdventureDiaryFrame", sizeof(CAdventureDiaryFrame)},
        {"CInfoMenuWin with its sub-menu buffer", sizeof(CInfoMenuWin) + InfoMenuSubMenuBytes()},
        {"CUIWorldMapShow", sizeof(CUIWorldMapShow)},
        {"CMenuCollection", sizeof(CMenuCollection)},
    };
    std::size_t total = 0;
    for (const auto& b : blocks) {
        std::printf("[  memory  ] %-40s %10zu bytes (%.2f MB)\n", b.name, b.bytes, static_cast<double>(b.bytes) / (1024.0 * 1024.0));
        total += b.bytes;
    }
    std::printf("[  memory  ] %-40s %10zu bytes (%.2f MB)\n", "together", total, static_cast<double>(total) / (1024.0 * 1024.0));
    EXPECT_LT(total, std::size_t{64} << 20);
    EXPECT_GE(InfoMenuSubMenuBytes(), sizeof(CMenuCollection)) << "the pause screen's buffer holds its largest page";
}

} // namespace screen_alloc_test
