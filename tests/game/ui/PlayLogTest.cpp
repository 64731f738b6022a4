// The play log's reset values and the story battle pick over a fixture scenario table.
#include "game/data/BattleFixData.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/query/CampScreens.h"
#include "tests/game/ui/QueryFixture.h"

namespace querytest {

namespace {
std::uint32_t g_storyBattle = 500;
std::uint8_t g_storyFlag = 0;
bool ScriptedStoryBattle(std::uint32_t* battle, std::uint8_t* flag) {
    *battle = g_storyBattle;
    *flag = g_storyFlag;
    return true;
}

CBtlSnFixData StoryScenario(std::int16_t id, bool fixed) { return Scenario(id, 0, 1, 0, false, fixed); }
} // namespace

class PlayLogTest : public QueryFixture {
protected:
    void SetUp() override {
        QueryFixture::SetUp();
        // In table order: 40 fixed, 30 open, 68 fixed, 20 open.
        for (const CBtlSnFixData& r : {StoryScenario(40, true), StoryScenario(30, false), StoryScenario(68, true), StoryScenario(20, false)})
            AddFixtureRecord<CAllBtlSnFixData>(r);
    }
    void TearDown() override {
        SetStoryBattleSource(nullptr);
        SetCampMain(nullptr);
        CUIPlayLog::Destroy();
        QueryFixture::TearDown();
    }
};

TEST_F(PlayLogTest, StartsAtItsResetValues) {
    CUIPlayLog* log = CUIPlayLog::Create();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(CUIPlayLog::Create(), log);
    EXPECT_EQ(log->questCursor, -1);
    EXPECT_EQ(log->nextBattleId, -1);
    EXPECT_EQ(log->followBattleId, -1);
    EXPECT_EQ(log->campEntryMode, 0u);
    for (std::int32_t cursor : log->menuCursor) EXPECT_EQ(cursor, -1);
    EXPECT_EQ(log->useSpecialFade, 0);
    log->menuCursor[8] = 4;
    log->menuCursor[CUIPlayLog::kDiaryMenuCursor] = 4;
    log->campEntryMode = 3;
    log->campFlag = 1;
    log->questCursor = 2;
    log->ResetForBattleScene();
    EXPECT_EQ(log->menuCursor[8], -1);
    EXPECT_EQ(log->menuCursor[CUIPlayLog::kDiaryMenuCursor], 4) << "the diary's cursor outlives the battle scene";
    EXPECT_EQ(log->campEntryMode, 0u);
    EXPECT_EQ(log->campFlag, 0u);
    EXPECT_EQ(log->questCursor, 2) << "the quest cursor outlives the battle scene";
}

TEST_F(PlayLogTest, NextBattlePick) {
    SetStoryBattleSource(ScriptedStoryBattle);
    struct Case {
        std::uint32_t story;
        std::uint8_t flag;
        std::uint8_t state30, state20, state68;
        std::int32_t next, pending;
    } cases[] = {
        {68, 1, 0, 0, 0, 68, -1},  // always offered, whatever its flags
        {68, 0, 1, 1, 3, 68, -1},
        {40, 1, 1, 1, 0, -1, -1},  // a fixed story battle with its flag hides the open ones
        {40, 0, 0, 1, 0, 20, -1},  // flag clear: the first open, not fixed, in table order
        {40, 0, 1, 1, 0, 30, -1},
        {40, 1, 0, 0, 0, -1, -1},
        {40, 0, 0, 0, 0, -1, -1},  // nothing open: no pending battle without the flag either
        {500, 1, 0, 0, 0, -1, -1}, // no story battle: the open ones, none here
        {500, 0, 2, 1, 0, 20, -1}, // state 2 is not offered
    };
    for (const Case& c : cases) {
        g_storyBattle = c.story;
        g_storyFlag = c.flag;
        block->SetScenarioState(30, c.state30);
        block->SetScenarioState(20, c.state20);
        block->SetScenarioState(68, c.state68);
        EXPECT_EQ(FindNextBattle(), c.next) << c.story << " " << int(c.flag);
    }
    // The pending story battle: a fixed battle with its flag, while nothing else is
    // offered.
    g_storyBattle = 40;
    g_storyFlag = 1;
    EXPECT_EQ(GetPendingStoryBattle(), 40);
    g_storyFlag = 0;
    block->SetScenarioState(30, 0);
    block->SetScenarioState(20, 0);
    EXPECT_EQ(GetPendingStoryBattle(), -1);
    g_storyBattle = 30; // not fixed
    g_storyFlag = 1;
    EXPECT_EQ(GetPendingStoryBattle(), -1);
    SetStoryBattleSource(nullptr);
    EXPECT_EQ(GetPendingStoryBattle(), -1);
    EXPECT_EQ(FindNextBattle(), -1);
    block->SetScenarioState(20, 1);
    EXPECT_EQ(FindNextBattle(), 20) << "without a story manager the open ones still count";
}

TEST_F(PlayLogTest, CampUnitRequestsAreTakenOnce) {
    EXPECT_EQ(TakeCampUnitRequest(5), -1) << "no camp screen";
    static CampMainRecord camp{};
    for (std::int32_t& v : camp.keepers.unitTalkValue) v = -1;
    camp.keepers.unitTalkValue[5] = 0;
    SetCampMain(&camp);
    EXPECT_EQ(TakeCampUnitRequest(5), 0);
    EXPECT_EQ(TakeCampUnitRequest(5), -1);
    EXPECT_EQ(TakeCampUnitRequest(536), -1);
}

// The ending's next scenario: the first open main scenario in table order (side
// scenarios, byte 30 not 0, pass), or 68 while it is the current one.
TEST_F(PlayLogTest, TheNextStoryScenarioIsTheFirstOpenMainOne) {
    CAllBtlSnFixData::Destroy();
    for (const CBtlSnFixData& r : {Scenario(54, 0, 1), Scenario(55, 0, 0), Scenario(56, 0, 0)})
        AddFixtureRecord<CAllBtlSnFixData>(r);
    EXPECT_EQ(GetNextStoryScenario(), -1) << "nothing open";
    block->SetScenarioState(54, 1);
    block->SetScenarioState(56, 1);
    EXPECT_EQ(GetNextStoryScenario(), 56) << "54 is a side scenario";
    block->SetScenarioState(55, 1);
    EXPECT_EQ(GetNextStoryScenario(), 55);
    block->currentScenario = 68;
    EXPECT_EQ(GetNextStoryScenario(), 68);
}

} // namespace querytest
