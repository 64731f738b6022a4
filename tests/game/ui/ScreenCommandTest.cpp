// The camp and battle-HUD commands, each with and without the screen object it needs.
#include "engine/math/MathTypes.h"
#include "game/battle/BarManager.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/query/CampScreens.h"
#include "game/ui/query/ScreenCommands.h"
#include "game/ui/query/WorldMapShow.h"
#include "tests/source/system/EngineSystemFixture.h"

#include <gtest/gtest.h>

namespace querytest {

// The commands find their screens through global pointers, and the tests point these at objects of
// their own. Clearing the three after each test keeps one test's screen from answering in the
// next.
class ScreenCommandTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetCampMain(nullptr);
        SetBattle2D(nullptr);
        SetWorldMapShow(nullptr);
    }
    // A zeroed HUD would have its target pointer on unit slot 0, so the slot is set to -1, the
    // value that means no unit.
    static CBattle2D FreshHud() {
        CBattle2D hud{};
        hud.targetPointer.unitSlot = -1;
        return hud;
    }
};

TEST_F(ScreenCommandTest, NothingHappensWithoutTheScreens) {
    // The start value 7 is there to be overwritten: a failing query still writes its output, and
    // 536 is the slot number that stands for no unit.
    std::uint32_t unit = 7;
    EXPECT_FALSE(GetCampSelectedUnit(&unit));
    EXPECT_EQ(unit, 536u);
    EXPECT_FALSE(IsCampBusy());
    EXPECT_FALSE(IsCampInFieldMode());
    EXPECT_FALSE(IsCampSubStateZero());
    EXPECT_FALSE(SetTargetPointerUnit(5));
    EXPECT_EQ(GetTargetPointerUnit(), -1);
    // These commands return nothing to check. The test is that each comes back when the screen it
    // would write to is not set.
    AddNotice(3);
    ShowTwoUnitPrompt(1, 2, 0);
    ShowMessagePicture(2, true);
    CapFirstPartFade();
    OpenWorldMap();
    CloseWorldMap();
    // The components start at 9 so that a w of 1 proves the vector was written although there is
    // no marker to read.
    Vector4 v{9, 9, 9, 9};
    GetMarkerViewPosition(&v);
    EXPECT_EQ(v.w, 1.0f);
    EXPECT_EQ(GetMarkerViewValue(), 0.0f);
    // Unlike the camp queries above, this call answers true with no screen set.
    EXPECT_TRUE(TouchBattleScenario(600));
}

TEST_F(ScreenCommandTest, CampQueries) {
    static CampMainRecord camp{};
    camp.unitSlot = 12;
    SetCampMain(&camp);
    // Each mode here answers one query and fails the other three: 1 the menu, 6 the selected unit,
    // 0 the field, 10 the last one.
    struct Case {
        std::uint32_t mode;
        bool selected, menu, field, mode9or10;
    } cases[] = {{1, false, true, false, false}, {6, true, false, false, false}, {0, false, false, true, false},
                 {10, false, false, false, true}};
    for (const Case& c : cases) {
        camp.mode = c.mode;
        std::uint32_t unit = 0;
        EXPECT_EQ(GetCampSelectedUnit(&unit), c.selected) << c.mode;
        // The camp holds unit 12 throughout the loop, yet a mode other than 6 gives 536: the mode
        // decides before the slot is handed out. This check must stay ahead of the menu query,
        // which is given the same variable.
        EXPECT_EQ(unit, c.selected ? 12u : 536u) << c.mode;
        EXPECT_EQ(GetCampMenuUnit(&unit), c.menu) << c.mode;
        EXPECT_EQ(IsCampInFieldMode(), c.field) << c.mode;
        EXPECT_EQ(IsBarTalkOrCampMode9or10(), c.mode9or10) << c.mode;
    }
    // Either of two things makes the camp busy: a unit in its slot, or a busy value that is not
    // zero. The steps take the unit away first, then set the value alone.
    EXPECT_TRUE(IsCampBusy());
    camp.unitSlot = 536;
    EXPECT_FALSE(IsCampBusy());
    camp.busyValue = 1;
    EXPECT_TRUE(IsCampBusy());
    // Mode 6 gave unit 12 in the loop. With 536 in the slot the same mode now fails, so the query
    // needs both the mode and a real unit.
    camp.mode = 6;
    std::uint32_t unit = 0;
    EXPECT_FALSE(GetCampSelectedUnit(&unit)) << "no unit in the camp";

}

// The bar manager is created for real here, so the test runs over the small system heap instead of
// the plain fixture. No TearDown of that plain fixture clears the camp pointer, so the test does
// it itself.
class BarScreenCommandTest : public SmallSystemHeapTest {};

TEST_F(BarScreenCommandTest, TheBarsTalkSceneIsTheSeatedVisit) {
    static CampMainRecord camp{};
    // Mode 6 is neither 9 nor 10, so a true answer further down can come from the bar alone.
    camp.mode = 6;
    SetCampMain(&camp);
    CBarManager::Create();
    ASSERT_NE(CBarManager::GetInstance(), nullptr);
    CBarManager& bar = *CBarManager::GetInstance();
    ASSERT_TRUE(bar.Begin());
    while (bar.GetState() != CBarManager::kSeat) bar.Step();
    // Reaching the seat state is not enough. The answer turns true one step later, so the loop
    // must stop exactly at the seat for both sides of the change to be seen.
    EXPECT_FALSE(IsBarTalkOrCampMode9or10());
    bar.Step();
    EXPECT_TRUE(IsBarTalkOrCampMode9or10()) << "the bar's talk scene";
    SetCampMain(nullptr);
    EXPECT_TRUE(IsBarTalkOrCampMode9or10()) << "without the camp too";
    // Destroying the manager while the talk scene is on must end the answer too, as the query
    // reads the live instance.
    CBarManager::Destroy();
    EXPECT_FALSE(IsBarTalkOrCampMode9or10());
}

TEST_F(ScreenCommandTest, HudCommands) {
    // The HUD is static, so its contents would outlast the test body. Assigning a fresh one gives
    // the test the same start on each run.
    static CBattle2D hud;
    hud = FreshHud();
    SetBattle2D(&hud);
    EXPECT_TRUE(SetTargetPointerUnit(5));
    EXPECT_EQ(GetTargetPointerUnit(), 5);
    // The fresh HUD has 0 here, so the -1 was written by the command along with the unit.
    EXPECT_EQ(hud.targetPointer.values[3], -1.0f);
    hud.targetPointer.frames = 0;
    EXPECT_FALSE(IsTargetPointerShown());

    hud.noticePanel.Start(1, 1); // a notice is current: the rest queue
    AddNotice(4);
    AddNotice(4);
    AddNotice(6);
    // Ids 4, 4, 6 leave 4 and 6 in the first two places. A notice added by the command has kind 1,
    // so a kind above 1 in the third place shows it is still free.
    EXPECT_EQ(hud.noticePanel.queue[0].id, 4);
    EXPECT_EQ(hud.noticePanel.queue[1].id, 6) << "the same notice is queued once";
    EXPECT_GT(hud.noticePanel.queue[2].kind, 1u);
    // Two places are taken, so ids 10 to 15 fill places 2 to 7 and the last place holds 15. Ids 16
    // to 19 find no room and must not push out what waits.
    for (std::int32_t id = 10; id < 20; ++id) AddNotice(id); // past the queue: dropped
    EXPECT_EQ(hud.noticePanel.queue[7].id, 15);
    // Closing makes the panel idle, so the next id becomes the current notice instead of joining
    // the queue.
    hud.noticePanel.Close();
    AddNotice(30);
    EXPECT_EQ(hud.noticePanel.noticeId, 30) << "an idle panel starts it at once";
    EXPECT_EQ(hud.noticePanel.kind, 1u);

    // 536 is no unit, so the first call leaves the frame count at 0. The second has two real units
    // and starts the prompt, and its variant also sets the second flag.
    ShowTwoUnitPrompt(3, 536, 1); // both units needed
    EXPECT_EQ(hud.twoUnitPrompt.frames, 0);
    ShowTwoUnitPromptAlt(3, 4);
    EXPECT_EQ(hud.twoUnitPrompt.frames, 10);
    EXPECT_EQ(hud.twoUnitPrompt.flag, 1);
    EXPECT_EQ(hud.twoUnitPrompt.secondFlag, 1);
    ShowMessagePicture(2, true);
    EXPECT_EQ(hud.messagePanel.signHeld, 1);
    ClearMessagePicture();
    EXPECT_EQ(hud.messagePanel.signId, -1);
    // The cap is a minimum with 10: 40 is cut to 10, but 7 is below it and stays 7. A cap that
    // simply stored 10 would lengthen a short fade.
    hud.partFadeCounters[0] = 40;
    hud.partFadeCounters[1] = 7;
    CapFirstPartFade();
    CapSecondPartFade();
    EXPECT_EQ(hud.partFadeCounters[0], 10);
    EXPECT_EQ(hud.partFadeCounters[1], 7);
    ShowGatePoint(3);
    EXPECT_EQ(hud.mainPart.gateState, 2u);
}

TEST_F(ScreenCommandTest, WorldMapAndExhibitionValues) {
    static SWorldMapQueryState display{};
    SetWorldMapShow(&display);
    // The same call is made twice with only the enabling field changed between, so that field is
    // what lets a request through. Closing afterwards takes the request back.
    OpenWorldMap();
    EXPECT_EQ(display.openRequested, 0) << "opening not enabled";
    display.openingEnabled = 1;
    OpenWorldMap();
    EXPECT_EQ(display.openRequested, 1);
    CloseWorldMap();
    EXPECT_EQ(display.openRequested, 0);
    EXPECT_EQ(GetExhibitionBaseDistance(), 350.0f);
    EXPECT_EQ(GetExhibitionHeight(0.5f), 115.0f);
    EXPECT_EQ(GetExhibitionPitch(1.0f), -60.0f);
}

} // namespace querytest

namespace querytest {

TEST_F(ScreenCommandTest, ShopModules) {
    EXPECT_FALSE(IsChurchOpen());
    static CampMainRecord camp{};
    SetCampMain(&camp);
    // The record is zeroed, so the mode is 0 here. The weapon shop needs its module current and
    // the camp out of field mode, and only the first holds yet.
    camp.shop.currentModule = CampShopModule::kWeapon;
    EXPECT_FALSE(IsWeaponShopOpen()) << "field mode";
    camp.mode = 1;
    EXPECT_TRUE(IsWeaponShopOpen());
    EXPECT_FALSE(IsBarOpen());
    // The mode goes back to 0, which kept the weapon shop closed, to show that the church does not
    // depend on it.
    camp.mode = 0;
    camp.shop.currentModule = CampShopModule::kChurch;
    EXPECT_TRUE(IsChurchOpen()) << "the church whatever the mode";
    EXPECT_FALSE(IsChurchAlternateMode());
    camp.shop.churchAlternateMode = 1;
    EXPECT_TRUE(IsChurchAlternateMode());
    // In sub-state 6 the stick is forced to zero, in both its float and its 16-bit form. Callers
    // pass values they have already read, and other sub-states must leave those as they are.
    camp.subState = 6;
    float x = 3, y = 3;
    std::int16_t x16 = 3, y16 = 3;
    GetCampWalkStick(&x, &y, &x16, &y16);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y16, 0);
    camp.subState = 2;
    // The last call zeroed x, so it needs a value again before the call that should not touch it.
    x = 3;
    GetCampWalkStick(&x, &y, &x16, &y16);
    EXPECT_EQ(x, 3.0f) << "other sub-states leave the stick";
}

} // namespace querytest

// What the commands write into the game data and the player records, and the town
// scenes' fixed points over an environment and a stage of the test's own.
#include "game/action/core/ActionStage.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/ui/query/TownPoints.h"
#include "tests/game/ui/QueryFixture.h"

namespace querytest {

namespace {
// Ground rising with x: a point's height tells where it was asked.
class SlopeStage final : public IActionStage {
public:
    // The height is x / 100, so x 16000 gives 160 and x 10700 gives 107. The two output pointers
    // are ignored and what they point to stays unwritten.
    float GetGroundHeight(const Vector4& p, Vector4*, std::int32_t*) const override { return p.x / 100.0f; }
};
} // namespace

// The globals are cleared before the base fixture goes, as the tests point them at objects of
// their own. Destroying the player manager also runs after tests that never created one.
class ScreenCommandDataTest : public QueryFixture {
protected:
    void TearDown() override {
        SetBattle2D(nullptr);
        SetWorldMapShow(nullptr);
        SetActionStage(nullptr);
        CBattleEnv::SetInstance(nullptr);
        CPlayerManager::Destroy();
        QueryFixture::TearDown();
    }
};

TEST_F(ScreenCommandDataTest, AStartedHelpMarksOnlyItsOwnSeenBit) {
    static CBattleNoticePanel panel{};
    // Negative ids matter as much as 50: without a range check, an id such as -33 would pick a
    // word or bit that belongs to something else.
    for (std::int32_t id : {-1, -33, 50}) panel.Start(1, id);
    EXPECT_EQ(block->playRecord.words4968[0], 0u) << "ids outside 0..49 mark nothing";
    EXPECT_EQ(block->playRecord.words4968[1], 0u);
    panel.Start(2, 5);
    EXPECT_FALSE(block->GetContentFlag(5)) << "a monster notice is no help";
    // The seen bits are packed 32 to a word: id 49 is word 1, bit 17, and id 0 is word 0, bit 0.
    // Starting 49 before 0 shows that the second start keeps the first one's bit.
    panel.Start(1, 49);
    panel.Start(1, 0);
    EXPECT_EQ(block->playRecord.words4968[0], 1u);
    EXPECT_EQ(block->playRecord.words4968[1], 1u << 17);
}

TEST_F(ScreenCommandDataTest, TheWorldMapNoticesAndPlayerBitsReachTheirRecords) {
    static SWorldMapQueryState display{};
    display.openingEnabled = 1;
    SetWorldMapShow(&display);
    // Bit 9 is set beforehand so that opening is seen to add bit 3 to the word and not to replace
    // it.
    block->flagWords3428[0] = 1u << 9;
    OpenWorldMap();
    EXPECT_EQ(block->flagWords3428[0], (1u << 9) | (1u << 3));
    CloseWorldMap();
    EXPECT_EQ(block->flagWords3428[0], (1u << 9) | (1u << 3)) << "closing keeps the mark";

    static CBattle2D hud{};
    SetBattle2D(&hud);
    // The panel is idle, so 33 starts at once and marks word 1, bit 1 (33 = 32 + 1).
    AddNotice(33);
    AddNotice(50);
    EXPECT_EQ(block->playRecord.words4968[1], 1u << 1) << "notice 33 seen, 50 outside the set";
    AddNotice(2); // notice 33 is still current
    EXPECT_EQ(block->playRecord.words4968[0], 0u) << "a queued notice is not seen yet";

    // 11 is just above the cap of 10 and 10 just on it, so the first call should change the first
    // counter and leave the second.
    hud.partFadeCounters[0] = 11;
    hud.partFadeCounters[1] = 10;
    RaisePlayerStateBit0(); // no player manager: only the cut
    EXPECT_EQ(hud.partFadeCounters[0], 10);
    CPlayerManager::Create();
    hud.partFadeCounters[0] = 30;
    // The state word is 2, not 3: the earlier call without a manager was not kept for later.
    // Raising bit 1 also leaves the first fade at 30, and the cut to 10 comes with bit 0 below.
    RaisePlayerStateBit1();
    EXPECT_EQ(CPlayerManager::GetInstance()->GetStateWord(0), 2u);
    EXPECT_EQ(hud.partFadeCounters[0], 30);
    EXPECT_EQ(hud.partFadeCounters[1], 10);
    RaisePlayerStateBit0();
    EXPECT_EQ(CPlayerManager::GetInstance()->GetStateWord(0), 3u);
    EXPECT_EQ(CPlayerManager::GetInstance()->GetStateWord(1), 0u);
    EXPECT_EQ(hud.partFadeCounters[0], 10);
}

TEST_F(ScreenCommandDataTest, TownPointsAnswerOnlyInTheirTownsWithoutCombat) {
    // The outputs start with values no answer here uses, so a refused query is seen to reset them:
    // the point to the origin with w 1, the angle to 0.
    Vector4 v{9, 9, 9, 9};
    float angle = 5.0f;
    EXPECT_FALSE(GetTownStartPoint(&v, &angle)) << "no environment";
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.w, 1.0f);
    EXPECT_EQ(angle, 0.0f);

    static CBattleEnv env;
    env.Reset();
    CBattleEnv::SetInstance(&env);
    static SlopeStage stage;
    SetActionStage(&stage);
    // Scenario 0, stage 52 and setup word 0 together make a town scene without combat. The steps
    // below change one of these at a time.
    env.SetScenarioId(0);
    env.SetStageId(52);
    env.SetScenarioSetupWord(0);
    ASSERT_TRUE(GetTownFocusPoint(&v));
    EXPECT_EQ(v.x, 14000.0f);
    // The focus height is fixed: the slope would give 14000 / 100 = 140 at this x. The start point
    // below takes its height from the ground instead, 16000 / 100 = 160.
    EXPECT_EQ(v.y, 3050.0f);
    ASSERT_TRUE(GetTownStartPoint(&v, &angle));
    EXPECT_EQ(v.x, 16000.0f);
    EXPECT_EQ(v.y, 160.0f) << "on the stage's ground";
    EXPECT_EQ(v.z, 12750.0f);
    EXPECT_EQ(angle, 1.5707964f);
    // Entry point A keeps a fixed 3100 here, where the slope would give about 112.6. Point B,
    // asked with true, stands on the ground at 10700 / 100 = 107.
    ASSERT_TRUE(GetTownEntryPointA(&v, &angle, false));
    EXPECT_EQ(v.x, 11255.0f);
    EXPECT_EQ(v.y, 3100.0f);
    ASSERT_TRUE(GetTownEntryPointB(&v, &angle, true));
    EXPECT_EQ(v.x, 10700.0f);
    EXPECT_EQ(v.y, 107.0f);
    EXPECT_EQ(angle, -1.5707964f);
    float a = 1, b = 1, c = 1, d = 1;
    EXPECT_FALSE(GetTownDrawRange(&a, &b, &c, &d)) << "town 52 has no draw range";
    EXPECT_EQ(b, 0.0f);

    env.SetStageId(51);
    ASSERT_TRUE(GetTownFocusPoint(&v));
    EXPECT_EQ(v.y, -1200.0f);
    ASSERT_TRUE(GetTownStartPoint(&v, &angle));
    // The slope gives 101 for x 10100. The angle is 100 degrees in radians, where town 52 had a
    // quarter turn.
    EXPECT_EQ(v.y, 101.0f);
    EXPECT_EQ(angle, 1.7453293f);
    ASSERT_TRUE(GetTownDrawRange(&a, &b, &c, &d));
    EXPECT_EQ(b, 15200.0f);
    EXPECT_EQ(d, 100000.0f);
    EXPECT_FALSE(GetTownEntryPointA(&v, &angle, false)) << "town 52 only";

    // Leaving scenario 0 takes away the focus point but not the start point. The setup word of 1
    // then refuses the start point and the draw range, and the town id becomes -1.
    env.SetScenarioId(3);
    EXPECT_FALSE(GetTownFocusPoint(&v)) << "the focus wants scenario 0";
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_TRUE(GetTownStartPoint(&v, &angle));
    env.SetScenarioSetupWord(1);
    EXPECT_FALSE(GetTownStartPoint(&v, &angle)) << "a combat scene";
    EXPECT_FALSE(GetTownDrawRange(&a, &b, &c, &d));
    EXPECT_EQ(GetCurrentTownId(), -1);
}

} // namespace querytest
