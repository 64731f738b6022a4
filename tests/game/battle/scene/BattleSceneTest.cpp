/*
 * Checks what a battle scene's managers answer while they exist and after they are gone, along
 * with the paragraph id ranges and the online storage holder. The managers, the holder and the
 * running screen are reached through global access points, so state set in one test would carry
 * into the next; each test therefore undoes what it set up. The fixture supplies a system heap per
 * test and releases the holder's block, which lets heap use be compared before and after a cycle.
 */
#include "game/battle/BattleServices.h"
#include "game/battle/scene/BattleScene.h"
#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/battle/scene/ParagraphRecords.h"
#include "game/battle/scene/TssStorage.h"
#include "game/online/OnlineManager.h"
#include "game/main/Main.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/menu/BattleActionMenu.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The holder's block goes back before the heap of each test comes down.
class BattleSceneTest : public SystemHeapTest {
protected:
    void TearDown() override {
        camp_online::TssStorage::Get().Release();
        SystemHeapTest::TearDown();
    }
};

// The first check needs the busy flag: with it off, no id in the table stops the stepping. With it
// on, the ids from 6000, 7000, 9000 and 10000 up keep going, while 8500, the ids up to 3000 and a
// negative id stop.
TEST(ParagraphRecordsTest, IdRangesAndTheBusyStop) {
    struct {
        std::int32_t id;
        bool stopsWhileBusy;
    } cases[] = {{2999, true}, {3000, true}, {6000, false}, {7500, false}, {8500, true},
                 {9999, false}, {10000, false}, {12000, false}, {-1, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(ShouldStopParagraphStepping(c.id, true), c.stopsWhileBusy) << c.id;
        EXPECT_FALSE(ShouldStopParagraphStepping(c.id, false)) << c.id;
    }
    EXPECT_TRUE(IsParagraphId10000Up(10000));
    // A range covers a thousand ids from its first: for 7000, id 6999 is out and 7999 is in. Id
    // 10000 lies one past the end of the 9000 range, so it must fall in none of them.
    for (std::int32_t first : {3000, 5000, 6000, 7000, 9000}) {
        EXPECT_FALSE(IsParagraphIdIn(10000, first));
        EXPECT_FALSE(IsParagraphIdIn(first - 1, first));
        EXPECT_TRUE(IsParagraphIdIn(first + 999, first));
    }
    // The lowest 32-bit value, where subtracting 3000 in signed arithmetic would overflow.
    EXPECT_FALSE(IsParagraphId3000s(-2147483647 - 1));
}

TEST_F(BattleSceneTest, SceneServicesAnswerTheParagraphManagersBusyTest) {
    EXPECT_FALSE(GetBattleServices().IsParagraphManagerBusy());
    BeginBattleSceneManagers();
    ASSERT_TRUE(CParagraphManager::Exists());
    ASSERT_TRUE(CGossipEventMgr::Exists());
    EXPECT_TRUE(CGossipEventMgr::GetInstance()->IsComplete());
    EXPECT_EQ(CGossipEventMgr::GetInstance()->m_requests.Get(0).scriptNo, 0xFFFFFFFFu);
    EXPECT_EQ(CWorldMapEventMgr::GetInstance()->GetBatch(49).ids[99], CWorldMapEventMgr::kNone);
    // A queued talk holds the manager busy.
    ASSERT_TRUE(CParagraphManager::GetInstance()->GetTalks().Append(0, 1));
    EXPECT_TRUE(GetBattleServices().IsParagraphManagerBusy());
    EndBattleSceneManagers();
    EXPECT_FALSE(CParagraphManager::Exists());
    EXPECT_FALSE(CGossipEventMgr::Exists());
    EXPECT_FALSE(GetBattleServices().IsParagraphManagerBusy());
}

// Opening the pause screen's action list marks it viewed for the paragraphs' condition
// 900; once the scene's managers are gone an opening marks nothing.
TEST_F(BattleSceneTest, OpeningTheActionListMarksItViewedForTheParagraphs) {
    BeginBattleSceneManagers();
    auto menu = std::make_unique<CMenuBtlAction>();
    // The flag has to start at 0, or the 1 read below would not prove that the opening set it.
    EXPECT_EQ(CParagraphManager::GetInstance()->GetState().infoViewedFlag, 0);
    menu->OnOpen();
    EXPECT_EQ(CParagraphManager::GetInstance()->GetState().infoViewedFlag, 1);
    EndBattleSceneManagers();
    menu->OnOpen();
    EXPECT_FALSE(CParagraphManager::Exists());
}

TEST_F(BattleSceneTest, StorageRequestsAreRefusedAndTheEmptyBlockCopies) {
    camp_online::TssStorage& holder = camp_online::TssStorage::Get();
    holder.Initialise();
    EXPECT_FALSE(holder.RequestStorage());
    EXPECT_FALSE(holder.RequestSettings());
    EXPECT_EQ(holder.GetPendingCount(), 0u);
    holder.Step();

    // The 0xCD fill makes the comparison below meaningful, since bytes the copy left untouched
    // would still hold the fill.
    std::vector<std::uint8_t> buffer(camp_online::TssStorage::kStorageBytes, 0xCD);
    CXLSBinary view;
    EXPECT_TRUE(holder.CopyDownloadedData(buffer.data(), &view));
    EXPECT_EQ(std::memcmp(buffer.data(), holder.GetStorageBlock(), buffer.size()), 0);
    EXPECT_TRUE(view.IsAttached());
    EXPECT_EQ(view.GetRowCount(), 0u);
    view.Detach(false);
}

TEST_F(BattleSceneTest, InitialiseAndFinishCyclesKeepHeapUseFlat) {
    camp_online::TssStorage& holder = camp_online::TssStorage::Get();
    const std::uint64_t before = UsedBytes();
    holder.Initialise();
    ASSERT_TRUE(holder.HoldsWorkBlock());
    EXPECT_TRUE(COnlineManager::IsCreated());
    holder.Finish();
    // The baseline is taken after one full cycle because Finish may keep the work block for reuse;
    // only Release has to bring heap use back to the earlier figure.
    const std::uint64_t withBlock = UsedBytes();
    for (int i = 0; i < 10; ++i) {
        holder.Initialise();
        EXPECT_TRUE(holder.IsInitialised());
        holder.Finish();
        EXPECT_FALSE(COnlineManager::IsCreated());
        EXPECT_EQ(UsedBytes(), withBlock) << i;
    }
    holder.Release();
    EXPECT_FALSE(holder.HoldsWorkBlock());
    EXPECT_EQ(UsedBytes(), before);
}

// A running screen that records the order windows leave it in.
std::vector<const CUIWindow*> g_gossipSlots, g_gossipRemoved;
const UIWindowFrameOps kGossipScreenOps = {
    [](CFrame*, CUIWindow* w) {
        g_gossipSlots.push_back(w);
        return static_cast<std::uint32_t>(g_gossipSlots.size() - 1);
    },
    [](CFrame*, CUIWindow* w) {
        std::erase(g_gossipSlots, w);
        g_gossipRemoved.push_back(w);
    },
    [](const CFrame*, const CUIWindow* w) {
        return std::find(g_gossipSlots.begin(), g_gossipSlots.end(), w) != g_gossipSlots.end();
    },
    [](const CFrame*) -> CUIWindow* { return nullptr; },
    [](CFrame*, CUIWindow*) {},
};

TEST_F(BattleSceneTest, GossipManagerTearsItsWindowsDownSecondPairFirst) {
    CGossipEventMgr::Create();
    CGossipEventMgr* gossip = CGossipEventMgr::GetInstance();
    ASSERT_NE(gossip, nullptr);
    EXPECT_EQ(gossip->m_commands[255].words[5], 0xFFFF);
    EXPECT_EQ(gossip->m_moveTracks.GetCapacity(), 35);
    EXPECT_EQ(gossip->m_requests.GetCapacity(), 20);
    EXPECT_EQ(gossip->m_idleMotions.Get(0).timer, 0xFFFFFFFFu);
    EXPECT_EQ(gossip->m_registers[15], 536u);
    EXPECT_EQ(gossip->m_enabled, 1);

    // Each yes/no window leaves the running screen as it goes down: the order shows
    // which pair went first.
    CUITalkYesNoWnd& first = gossip->m_questionWindow;
    CUITalkYesNoWnd& second = gossip->m_skipYesNo;
    g_gossipSlots.clear();
    g_gossipRemoved.clear();
    SetUIWindowFrameOps(&kGossipScreenOps);
    CMain::Instance()->SetCurrentFrame(reinterpret_cast<CFrame*>(&g_gossipSlots));
    // The qualified call runs the base class's Open directly, bypassing any override. The windows
    // join as first, then second, so the expected removal order is the reverse of the opening
    // order.
    first.CPartWindow::Open(true, true);
    second.CPartWindow::Open(true, true);
    CGossipEventMgr::Destroy();
    // Both settings are global and must be cleared before another test runs. The check that
    // follows compares addresses only, as the windows went with their manager.
    CMain::Instance()->SetCurrentFrame(nullptr);
    SetUIWindowFrameOps(nullptr);
    EXPECT_EQ(g_gossipRemoved, (std::vector<const CUIWindow*>{&second, &first}));
}

TEST_F(BattleSceneTest, GossipOrTownManagerPresence) {
    // Being static, the flag can be read by the lambda without a capture, so later changes show
    // through the query already installed.
    static bool town = false;
    SetTownManagerExistsQuery(nullptr);
    EXPECT_FALSE(IsGossipOrTownManagerPresent());
    SetTownManagerExistsQuery([] { return town; });
    EXPECT_FALSE(IsGossipOrTownManagerPresent());
    town = true;
    EXPECT_TRUE(IsGossipOrTownManagerPresent());
    // With the town gone again, the next true answer can only come from the gossip manager.
    town = false;
    CGossipEventMgr::Create();
    EXPECT_TRUE(IsGossipOrTownManagerPresent());
    CGossipEventMgr::Destroy();
    EXPECT_FALSE(IsGossipOrTownManagerPresent());
    SetTownManagerExistsQuery(nullptr);
}

} // namespace
