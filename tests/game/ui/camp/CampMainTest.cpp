/*
 * Runs the camp's main screen one frame at a time and checks which mode it asks for, which mode it
 * is in, and what it passes to shops, map, bar, music box, talks and departures. A typical case
 * puts the leader before a unit, door or sign, runs a Frame so the target is found, calls Decide
 * for the button and reads the requested mode; the next Frame makes that request current. The
 * fixture's parts feed in answers through fields such as mapState and talkState, and the log read
 * by TakeLog shows the calls the camp made. Save data, play log and bar manager are shared state,
 * so they are written before the step that reads them.
 */
#include "tests/game/ui/camp/CampFixture.h"

#include "game/main/BackReadScheduler.h"
#include "game/ui/flow/BattleResultCtrl.h"
#include "game/ui/camp/CampShop.h"
#include "game/ui/menu/BarShop.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/query/CampScreens.h"
#include "tests/game/ui/QueryFixture.h"
#include "game/ui/query/ScreenCommands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace camptest {

using CampMainTest = CampFixture;

constexpr float kPi = 3.14159265f;

TEST_F(CampMainTest, CounterRectanglesHoldTheirInsideAndEdges) {
    // The point (13100, 11800) lies inside rectangle 0 and is tried again under 3, -1 and 4. Under
    // 3 it shows that the rectangles are judged separately; -1 and 4 fall outside the valid
    // indices 0 to 3 and answer false.
    struct Case {
        std::int32_t rect;
        float x, z;
        bool inside;
    } cases[] = {
        // The corners form no true rectangle: measured from the next corner, the first
        // corner itself falls outside the third edge ((-428, -421) . (482, -462) < 0).
        {0, 13100.0f, 11800.0f, true},   {0, 12605.0f, 11802.0f, false},
        {0, 12500.0f, 11800.0f, false},  {0, 13100.0f, 12300.0f, false}, {1, 13050.0f, 13700.0f, true},
        {2, 14950.0f, 11750.0f, true},   {3, 14950.0f, 13700.0f, true},  {3, 13100.0f, 11800.0f, false},
        {-1, 13100.0f, 11800.0f, false}, {4, 13100.0f, 11800.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUICampMain::IsInsideCounterRect(c.rect, c.x, c.z), c.inside) << c.rect << " " << c.x << " " << c.z;
    // Maps a keeper to the counter rectangle that belongs to it: keepers 0 and 1 share rectangle
    // 0, and -1 means no counter. IsInsideCounterRect answers false for -1, so a keeper without a
    // counter counts as not being inside one.
    EXPECT_EQ(CUICampMain::GetCounterRect(0), 0);
    EXPECT_EQ(CUICampMain::GetCounterRect(1), 0);
    EXPECT_EQ(CUICampMain::GetCounterRect(3), 2);
    EXPECT_EQ(CUICampMain::GetCounterRect(8), 3);
    for (std::uint32_t k : {2u, 5u, 9u, 10u, 11u}) EXPECT_EQ(CUICampMain::GetCounterRect(k), -1) << k;
}

TEST_F(CampMainTest, APointIsAheadWithin430UnitsAndFortyDegrees) {
    const float forty = 0.6981317f;
    // Yaw 0 looks along +z and the distance limit is inclusive: 430 passes, 431 fails. The angle
    // cases stand at 300 units, well within reach, so the angle alone decides them. Their margins
    // of 0.001 and 0.01 radians keep float rounding at the exact limit out of the result.
    struct Case {
        float yaw, x, z;
        bool ahead;
    } cases[] = {
        {0.0f, 0.0f, 430.0f, true},
        {0.0f, 0.0f, 431.0f, false},
        {0.0f, 300.0f * std::sin(forty - 0.001f), 300.0f * std::cos(forty - 0.001f), true},
        {0.0f, 300.0f * std::sin(forty + 0.01f), 300.0f * std::cos(forty + 0.01f), false},
        {0.0f, 0.0f, -100.0f, false},
        // Behind the origin's yaw of pi lies straight down -z; the wrap joins both ends.
        {kPi, 10.0f, -300.0f, true},
        {-kPi + 0.01f, -10.0f, -300.0f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(CUICampMain::IsPointAhead(0.0f, 0.0f, c.yaw, c.x, c.z), c.ahead) << c.x << " " << c.z;
}

TEST_F(CampMainTest, AModeIsEnteredAtTheNextUpdateAndTheDrawStillShowsTheOldOne) {
    // Before the first update there is a request but no current mode, which reads as -1. One Frame
    // has to run before the camp is in the field.
    EXPECT_EQ(camp->GetMode(), -1);
    EXPECT_EQ(camp->GetRequestedMode(), 0) << "without a battle in the world progress the field comes first";
    Frame();
    EXPECT_EQ(camp->GetMode(), 0);
    // A request is just stored until the next update takes it. Draw goes by the current mode, so a
    // screen that has not been entered yet is not drawn.
    camp->RequestMode(CUICampMain::kMapFadeOut);
    camp->Draw();
    EXPECT_EQ(parts.fieldDraws, 1) << "the draw of the same frame keeps the field";
    EXPECT_EQ(camp->GetMode(), 0);
    Frame();
    EXPECT_EQ(camp->GetMode(), 2);
    EXPECT_EQ(CPadManager::Instance()->IsActionMapEnabled(), 0) << "any mode but the field turns control off";
    EXPECT_EQ(GetCampMain()->mode, 2u) << "the menus' queries read the same mode";
    // 16 frames of fade-out in all, then 41 of opening, then the map.
    for (int i = 0; i < 15; ++i) Frame();
    // The Frame that entered mode 2 was the first of the 16, so these 15 complete the fade. The
    // mode still reads 2 because the change to 3 is itself a request, taken by the following
    // Frame.
    EXPECT_EQ(camp->GetMode(), 2);
    Frame();
    EXPECT_EQ(camp->GetMode(), 3);
    // The field may be requested in the middle of the map's opening. Entering it switches the
    // action map back on, undoing what entering mode 2 did.
    camp->RequestMode(CUICampMain::kField);
    Frame();
    EXPECT_EQ(CPadManager::Instance()->IsActionMapEnabled(), 1);
}

TEST_F(CampMainTest, ReturningFromABattleShowsItsResultFirst) {
    UseSaveData();
    // Init chooses the first request from the world progress, so the scenario has to be in the
    // save before Init runs. With scenario 12 set the request is mode 12, the battle result,
    // instead of the field's 0.
    save->worldProgress.scenarioId = 12;
    CUIPlayLog::Get()->campEntryMode = 3;
    CScreenFade* fade = CScreenFade::Create();
    ASSERT_NE(fade, nullptr);
    camp->Init();
    EXPECT_EQ(camp->GetRequestedMode(), 12);
    // The screen still fades in: the closing result waits for it.
    fade->StartFadeFrames(CScreenFade::kFadeIn, 3.0f, CScreenFade::kBlackPreset);
    Frame();
    EXPECT_EQ(camp->GetMode(), 12);
    const CUIBattleResultCtrl& result = *CUIBattleResultCtrl::Get();
    EXPECT_EQ(result.shortResult, 1) << "entered from the end of the battle";
    EXPECT_EQ(result.state, CUIBattleResultCtrl::kLoading);
    // Without its sheet request the result has nothing to show and finishes at once
    // (the pages themselves: BattleResultCtrlTest).
    CBackReadScheduler::RemoveRequest(LoadBattleResultSheet);
    EXPECT_EQ(camp->GetRequestedMode(), 12);
    int frames = 0;
    // The loop steps the fade before the camp, so the camp sees this frame's fade state. The limit
    // of 10 keeps a result that does not finish from hanging the test; the expected count is 6.
    while (camp->GetRequestedMode() == 12 && frames < 10) {
        fade->Update();
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 6) << "the fade's three frames and its three tail steps";
    EXPECT_EQ(result.active, 0);
    // One Frame does two things here: it enters the field, and the field's own update then turns
    // the entry mode 3 into a shop request. That is why mode 0 is current while 1 is already
    // requested, with module 2, the church, chosen.
    Frame();
    EXPECT_EQ(camp->GetMode(), 0);
    // The end of the battle left the camp request word set: the church opens at once.
    EXPECT_EQ(camp->GetRequestedMode(), 1);
    EXPECT_EQ(camp->GetShop().GetCurrentModuleIndex(), 2);
    CScreenFade::Destroy();
}

TEST_F(CampMainTest, OnATieTheUnitExaminedLaterBecomesTheTarget) {
    Frame();
    // The leader looks along +z, so a unit at z 12200 is straight ahead at 200 units, inside the
    // 430 limit.
    MoveLeader(13000.0f, 12000.0f, 0.0f);
    Keeper(0).SetPosition(Vector4{13000.0f, 0.0f, 12200.0f, 1.0f});
    // A side unit at the same distance is examined after the keepers (and after the
    // keepers' own slots among the side's units, which come earlier).
    PlaceUnit(200, 60, 13000.0f, 12200.0f, 0.0f);
    Frame();
    // An equal distance replaces the candidate found so far. If the search accepted strictly
    // nearer units alone, keeper 0 would remain the target here.
    EXPECT_EQ(camp->GetTalkUnit(), 200u);
    EXPECT_EQ(parts.markerUnit, 200u);
    // At 250 units the side unit is farther than the keeper's 200, so being examined later no
    // longer helps it.
    battle->GetArmy(200).SetPosition(Vector4{13000.0f, 0.0f, 12250.0f, 1.0f});
    Frame();
    EXPECT_EQ(camp->GetTalkUnit(), kKeeperSlot + 0) << "the nearer keeper";
    // The HUD's flag cleared: no target at all.
    env.SetFlags(0);
    Frame();
    // 536 is the slot value for "no unit"; usable slots lie below it, so it must not be used as an
    // index.
    EXPECT_EQ(camp->GetTalkUnit(), 536u);
}

TEST_F(CampMainTest, InsideItsCounterRectangleTheWeaponKeeperTalksWhileTheChurchAlwaysShops) {
    Frame();
    // Mode 1 is a shop visit and mode 6 a conversation. Keeper 0 belongs to rectangle 0, so a
    // leader standing inside it gets a talk. Keeper 2 has rectangle -1, which contains no point,
    // so the same spot still opens the shop.
    struct Case {
        const char* name;
        std::uint32_t keeper;
        float leaderX, leaderZ;
        std::int32_t mode;
    } cases[] = {
        {"weapon keeper from outside", 0, 13000.0f, 11300.0f, 1},
        {"weapon keeper from inside rectangle 0", 0, 13100.0f, 11800.0f, 6},
        {"church keeper from inside rectangle 0", 2, 13100.0f, 11800.0f, 1},
        {"post keeper from outside", 3, 16000.0f, 12000.0f, 1},
    };
    for (const Case& c : cases) {
        // The previous round left a shop or talk requested. Targets are looked for in the field,
        // so the camp has to be brought back there first.
        camp->RequestMode(CUICampMain::kField);
        Frame();
        MoveLeader(c.leaderX, c.leaderZ, 0.0f);
        // Placed 200 units along +z from a leader with yaw 0, the keeper is straight ahead and in
        // reach.
        Keeper(c.keeper).SetPosition(Vector4{c.leaderX, 0.0f, c.leaderZ + 200.0f, 1.0f});
        // Throws away what earlier steps logged, so the comparison below sees the calls of this
        // one decision.
        TakeLog();
        Decide();
        EXPECT_EQ(camp->GetRequestedMode(), c.mode) << c.name;
        // Set to 600 by the talk, then counted once by the same frame's turning.
        EXPECT_EQ(camp->GetKeeperCooldown(c.keeper), 599) << c.name;
        // A talk value of 0 marks the unit as being spoken to; it goes back to -1 when the visit
        // or talk ends. The second round reuses keeper 0 while its cooldown is still running, so a
        // running cooldown does not refuse a new talk.
        EXPECT_EQ(camp->GetPartySlots().unitTalkValue[kKeeperSlot + c.keeper], 0) << c.name;
        if (c.mode == 1) {
            EXPECT_EQ(camp->GetShop().GetCurrentModuleIndex(), static_cast<std::int32_t>(c.keeper)) << c.name;
            EXPECT_EQ(TakeLog(), c.keeper == 3 ? std::vector<std::string>{"post flags"} : std::vector<std::string>{})
                << c.name;
        } else {
            EXPECT_EQ(TakeLog(), (std::vector<std::string>{"talk event 100",
                                                           "talk " + std::to_string(CUICampMain::kKeeperCharacters[0]) +
                                                               " 100"}))
                << c.name;
        }
        // Sends the keeper far away before the next round. Keeper 0 left near (13100, 11800) would
        // otherwise compete with keeper 2, who is placed at the same point.
        Keeper(c.keeper).SetPosition(Vector4{50000.0f + 1000.0f * c.keeper, 0.0f, 0.0f, 1.0f});
        camp->GetShop().LeaveModule();
    }
}

TEST_F(CampMainTest, AShopVisitRunsItsModuleAndHandsTheFieldBack) {
    Frame();
    MoveLeader(13000.0f, 11300.0f, 0.0f);
    Keeper(5).SetPosition(Vector4{13000.0f, 0.0f, 11500.0f, 1.0f});
    Decide();
    Frame();
    EXPECT_EQ(camp->GetMode(), 1);
    // The visited unit can be read in three places, the camp itself, the shared camp state and the
    // menu query, and they have to agree on the same slot.
    EXPECT_EQ(camp->GetShopUnit(), kKeeperSlot + 5);
    EXPECT_EQ(GetCampMain()->unitSlot, kKeeperSlot + 5);
    std::uint32_t queried = 0;
    EXPECT_TRUE(GetCampMenuUnit(&queried));
    EXPECT_EQ(queried, kKeeperSlot + 5);
    TakeLog();
    // The bar's visit: every message confirmed as it comes, the choice cancelled, the
    // farewell and finished.
    auto* bar = static_cast<CUIShopModuleBar*>(camp->GetShop().GetModule(CUICampShop::kBar));
    int frames = 0;
    while (camp->GetMode() == 1 && frames < 200) {
        // These two fields stand for a player confirming the page. They are set again before each
        // Frame because the visit shows several messages.
        camp->GetMessageWindow().textBox.pageDone = 1;
        camp->GetMessageWindow().textBox.advanced = 1;
        // State 5 is where the bar waits for its choice. The answer is written once, guarded by
        // resultReady, and -1 stands for cancelling.
        if (bar->state == 5 && !bar->choiceWindow.resultReady) {
            bar->choiceWindow.result = -1;
            bar->choiceWindow.resultReady = true;
        }
        Frame();
        ++frames;
    }
    EXPECT_EQ(camp->GetMode(), 0);
    // The end of the visit is reported exactly once, with the keeper's index 5. The talk value
    // returns to -1 and the current module to null, so nothing of the visit remains for the next
    // target.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"visit ended 5"}));
    EXPECT_EQ(camp->GetPartySlots().unitTalkValue[kKeeperSlot + 5], -1);
    EXPECT_EQ(camp->GetShop().GetCurrentModule(), nullptr);
}

TEST_F(CampMainTest, ARequestedChurchVisitOpensAtOnce) {
    struct Case {
        // The request word selects the church module's opening state: 3 and 4 start it at 82, 1
        // and 2 at 79.
        std::uint32_t request;
        std::int32_t next;
    } cases[] = {{3, 82}, {4, 82}, {1, 79}, {2, 79}};
    for (const Case& c : cases) {
        camp->GetShop().LeaveModule();
        camp->RequestMode(CUICampMain::kField);
        Frame();
        // Written after the Frame that enters the field, because the field's update acts on the
        // word and clears it. Set one step earlier, it would be used up by that Frame.
        CUIPlayLog::Get()->campEntryMode = c.request;
        Frame();
        EXPECT_EQ(camp->GetRequestedMode(), 1) << c.request;
        EXPECT_EQ(camp->GetShop().GetCurrentModuleIndex(), 2) << c.request;
        EXPECT_EQ(camp->GetShop().GetCurrentModule()->nextState, c.next) << c.request;
        // The church keeper becomes the talk unit although the leader was not moved to him; the
        // request names him directly.
        EXPECT_EQ(camp->GetTalkUnit(), kKeeperSlot + 2) << c.request;
        EXPECT_EQ(CUIPlayLog::Get()->campEntryMode, 0u) << c.request;
    }
}

TEST_F(CampMainTest, TheDeparturePromptOpensWithoutAButton) {
    UseStage(51);
    Frame();
    // At x 9000 the region begins somewhere between z 15100 and z 15300. Crossing into it is
    // enough, since no Decide is called in this test.
    MoveLeader(9000.0f, 15100.0f, 0.0f);
    Frame();
    EXPECT_EQ(camp->GetRequestedMode(), 0) << "still outside the region";
    MoveLeader(9000.0f, 15300.0f, 0.0f);
    Frame();
    EXPECT_EQ(camp->GetRequestedMode(), 5);
    // Character 49 has no unit here: 536 is handed on and never indexed.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"departure 536"}));
    Frame();
    // A heading is offered while the party is walking out. Yaw is the arctangent of x over z, so
    // 600 in x and -300 in z give about 2.03 radians.
    parts.walkingOut = true;
    float yaw = 0.0f;
    EXPECT_TRUE(camp->GetDepartureHeading(&yaw));
    EXPECT_NEAR(yaw, std::atan2(600.0f, -300.0f), 1e-5f);
    parts.walkingOut = false;
    // No: back to the field.
    parts.departureDone = true;
    Frame();
    EXPECT_EQ(camp->GetRequestedMode(), 0);
    // Bit 10 of the pending mask goes with an actual departure. Answering no must leave it clear,
    // or the camp would be left while the field is back in control.
    EXPECT_EQ(env.GetPendingSetMask() & (1ull << 10), 0u);
}

TEST_F(CampMainTest, ADepartureAnsweredYesLeavesEvenWithoutAScenario) {
    UseStage(53);
    Frame();
    MoveLeader(9000.0f, 16000.0f, 0.0f);
    // The first Frame notices the region and requests mode 5, the second enters it. The answer set
    // below is read by the prompt once that mode is running.
    Frame();
    Frame();
    EXPECT_EQ(camp->GetMode(), 5);
    // departureDone ends the prompt and departureYes is the answer read at that moment. With the
    // answer left false, as in the test before, the same ending returns to the field.
    parts.departureDone = true;
    parts.departureYes = true;
    Frame();
    EXPECT_EQ(camp->GetRequestedMode(), 7);
    EXPECT_NE(env.GetPendingSetMask() & (1ull << 10), 0u);
    EXPECT_EQ(env.GetResult(), 5);
    EXPECT_EQ(CUIPlayLog::Get()->nextBattleId, -1) << "no scenario at location 3 is written as none";
}

TEST_F(CampMainTest, TheSignpostOpensTheWorldMapOrTheBagMessage) {
    UseSaveData();
    // A capacity of 0 makes a single material too many, while 99 keeps the important bag from
    // causing the message itself.
    save->materialBag.SetUsableCapacity(0);
    save->importantBag.SetUsableCapacity(99);
    Frame();
    // The sign's marker point is (14000, 10900), which puts it 300 units straight ahead of the
    // leader. markerPoint holds x and z, in that order.
    MoveLeader(14000.0f, 10600.0f, 0.0f);
    Frame();
    EXPECT_TRUE(camp->IsSignpostAhead());
    EXPECT_FLOAT_EQ(parts.markerPoint[0], 14000.0f);
    EXPECT_FLOAT_EQ(parts.markerPoint[1], 10900.0f);
    // A material over the bag's limit of 0.
    save->materialBag.GetEntry(0)->item = CBagItem::Make(CBagItem::kItem, 10, 1);
    Decide();
    EXPECT_EQ(camp->GetRequestedMode(), 13);
    Frame();
    EXPECT_EQ(camp->GetMode(), 13);
    Frame();
    EXPECT_EQ(camp->GetMode(), 0) << "without a HUD every box counts as hidden";
    // The material stays in the bag and just the limit rises to 10, so the same button press now
    // starts the map. The log holds a single "map start", which shows that the refused press
    // started nothing.
    save->materialBag.SetUsableCapacity(10);
    Decide();
    EXPECT_EQ(camp->GetRequestedMode(), 2);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"map start"}));
}

TEST_F(CampMainTest, TheWorldMapsChoiceLeavesForItsBattleOrReturnsToTheField) {
    // Scenario 30 may be played at any location: it leaves through entry 68.
    querytest::AddFixtureRecord<CAllBtlSnFixData>(querytest::Scenario(30, 0, 1, 0, true));
    // Scenario 12 is its own next battle. Scenario 30 leaves through 68 and is itself kept as the
    // follow-up. -1 means nothing was chosen and 500 names no usable scenario; both return to the
    // field and leave the two ids at -1.
    struct Case {
        std::int32_t chosen;
        std::int32_t next, follow, mode;
    } cases[] = {{12, 12, -1, 7}, {30, 68, 30, 7}, {-1, -1, -1, 0}, {500, -1, -1, 0}};
    for (const Case& c : cases) {
        // Cleared in each round, so that a value left by the round before cannot satisfy the
        // checks. The flag word is set again after Reset, since the camp finds no targets when its
        // flags are empty.
        CUIPlayLog::Get()->nextBattleId = -1;
        CUIPlayLog::Get()->followBattleId = -1;
        env.Reset();
        env.SetFlags(1ull << 29);
        camp->RequestMode(CUICampMain::kMapOpen);
        parts.mapState = 3;
        parts.chosenBattle = c.chosen;
        // The choice is already present, yet with the map at state 3 it is ignored. Reading it
        // before state 44 would act on a choice the map has not finished reporting.
        Frame();
        EXPECT_EQ(camp->GetRequestedMode(), 4) << "the map runs until it reports 44";
        parts.mapState = 44;
        Frame();
        EXPECT_EQ(camp->GetRequestedMode(), c.mode) << c.chosen;
        EXPECT_EQ(CUIPlayLog::Get()->nextBattleId, c.next) << c.chosen;
        EXPECT_EQ(CUIPlayLog::Get()->followBattleId, c.follow) << c.chosen;
        EXPECT_EQ((env.GetPendingSetMask() >> 10) & 1u, c.mode == 7 ? 1u : 0u) << c.chosen;
        // Enters the requested mode before the next round asks for the map again.
        Frame();
    }
    // Four rounds give two stops: the two that returned to the field stopped the map, the two that
    // departed left it running.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"map stop", "map stop"}));
    // A stopped map (-1) counts as past its last state too.
    camp->RequestMode(CUICampMain::kMapOpen);
    parts.mapState = -1;
    parts.chosenBattle = 3;
    Frame();
    EXPECT_EQ(camp->GetRequestedMode(), 7);
    // Departing keeps the map running until it holds past 44.
    Frame();
    const int updates = parts.mapUpdates;
    // Both the current and the next state are set past 44, so the map is resting there and not
    // about to change. From then on the departing camp neither updates nor draws it.
    parts.mapState = parts.mapNextState = 45;
    Frame();
    camp->Draw();
    EXPECT_EQ(parts.mapUpdates, updates);
    EXPECT_EQ(parts.mapDraws, 0);
    // The scenario table is a singleton filled by this test, so it is removed before another test
    // can find its record.
    CAllBtlSnFixData::Destroy();
}

TEST_F(CampMainTest, BothBarDoorsDependOnTheBarManager) {
    Frame();
    MoveLeader(11255.0f, 12500.0f, 0.0f);
    Frame();
    EXPECT_TRUE(camp->IsLeaveDoorAhead()) << "without the bar manager door A is a leave door";
    CBarManager::Create();
    // Creating the manager changes the answer at the same spot, since the doors' meaning is worked
    // out anew from the bar's state in each Frame: no manager gives leave, an idle bar gives
    // enter.
    Frame();
    EXPECT_TRUE(camp->IsEnterDoorAhead());
    MoveLeader(11100.0f, 12500.0f, 0.0f);
    Frame();
    EXPECT_TRUE(camp->IsLeaveDoorAhead() || camp->IsEnterDoorAhead());
    EXPECT_TRUE(camp->IsEnterDoorAhead()) << "door B with the bar idle enters";
    MoveLeader(11255.0f, 12500.0f, 0.0f);
    Frame();
    Decide();
    // Mode 9 is the way into the bar and mode 10 the way out; which one the button requests
    // depends on the bar's state at that moment.
    EXPECT_EQ(camp->GetRequestedMode(), 9);
    Frame();
    CBarManager* bar = CBarManager::GetInstance();
    EXPECT_EQ(bar->GetState(), 0u) << "the first door frame starts the visit";
    int frames = 0;
    // The bar manager is stepped here by the test, because the door mode waits for the bar as well
    // as for its own frames.
    while (camp->GetMode() == 9 && frames < 200) {
        bar->Step();
        Frame();
        ++frames;
    }
    EXPECT_EQ(camp->GetMode(), 0);
    EXPECT_TRUE(bar->IsSeated());
    // One door frame already ran before the loop, so 59 counted frames make 60.
    EXPECT_GE(frames, 59) << "the door takes 60 frames at least";
    Frame();
    EXPECT_TRUE(camp->IsLeaveDoorAhead()) << "seated: door A leaves";
    Decide();
    Frame();
    EXPECT_EQ(camp->GetMode(), 10);
    frames = 0;
    while (camp->GetMode() == 10 && frames < 200) {
        bar->Step();
        Frame();
        ++frames;
    }
    EXPECT_EQ(camp->GetMode(), 0);
    EXPECT_TRUE(bar->IsIdle());
}

TEST_F(CampMainTest, TheMusicBoxWaitsForTheCampsProgress) {
    UseSaveData();
    Frame();
    MoveLeader(9470.0f, 11400.0f, 0.0f);
    // The byte must reach 11: at 10 the leader stands at the same place and the box is still not
    // offered.
    save->headBytes6196[6] = 10;
    Frame();
    EXPECT_FALSE(camp->IsMusicBoxAhead());
    save->headBytes6196[6] = 11;
    Frame();
    EXPECT_TRUE(camp->IsMusicBoxAhead());
    Decide();
    EXPECT_EQ(camp->GetRequestedMode(), 11);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"music box"}));
    Frame();
    // The chosen number is kept as pending when the box closes; it is requested later, on leaving
    // the bar.
    parts.campMusic = 24;
    parts.musicBoxDone = true;
    Frame();
    EXPECT_EQ(camp->GetRequestedMode(), 0);
    EXPECT_EQ(camp->GetPendingCampMusic(), 24);
}

TEST_F(CampMainTest, KeepersTurnHomeOneStepAFrameExceptAfterATalk) {
    Frame();
    const float step = 0.05235988f;
    // Home is 0.2 radians away and one step is about 0.0524, or three degrees. Three steps reach
    // 0.157 and leave 0.043, less than a step, so the fourth Frame moves nothing. Stopping short
    // prevents the keeper from swinging back and forth across the target.
    town.hasHome[4] = true;
    town.home[4] = 0.2f;
    Keeper(4).SetDirection(0.0f);
    Frame();
    EXPECT_NEAR(Keeper(4).GetDirection(), step, 1e-6f);
    Frame();
    Frame();
    EXPECT_NEAR(Keeper(4).GetDirection(), 3.0f * step, 1e-6f);
    Frame();
    EXPECT_NEAR(Keeper(4).GetDirection(), 3.0f * step, 1e-6f) << "a remainder of one step or less stays";
    // Across the wrap: home just past -pi from a yaw just below pi turns the short way.
    town.home[4] = -kPi + 0.1f;
    // Through pi the gap is 0.2 radians, the other way round about 6.08. The yaw therefore rises
    // by one step to about 3.094; comparing the raw angles would turn the keeper downwards.
    Keeper(4).SetDirection(kPi - 0.1f);
    Frame();
    EXPECT_NEAR(Keeper(4).GetDirection(), kPi - 0.1f + step, 1e-5f);
    // The town's turn unit counts its cooldown down first.
    town.hasTurnUnit = true;
    // The values are the unit's slot, the yaw to reach and the cooldown. A cooldown of 2 uses up
    // two Frames at yaw 0, and the third makes the first step.
    town.turnUnit = {kKeeperSlot + 9, 1.0f, 2};
    Keeper(9).SetDirection(0.0f);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(Keeper(9).GetDirection(), 0.0f);
    Frame();
    EXPECT_NEAR(Keeper(9).GetDirection(), step, 1e-6f);
    // A talk keeps the keeper still for 600 frames.
    MoveLeader(50000.0f + 4000.0f, -300.0f, 0.0f);
    Keeper(4).SetDirection(0.0f);
    town.home[4] = 0.5f;
    Frame();
    Decide();
    EXPECT_EQ(camp->GetKeeperCooldown(4), 599);
    // The decision requested a shop, so the module is closed and the field requested again. Moving
    // the leader away then keeps the keeper from being a target during the long wait.
    camp->GetShop().LeaveModule();
    camp->RequestMode(CUICampMain::kField);
    MoveLeader(0.0f, 0.0f, 0.0f);
    const float held = Keeper(4).GetDirection();
    // The count stands at 599 after the talk's own frame. These 599 Frames bring it to 0 without a
    // turn, and the next one takes the first step.
    for (int i = 0; i < 599; ++i) Frame();
    EXPECT_FLOAT_EQ(Keeper(4).GetDirection(), held);
    Frame();
    EXPECT_NEAR(Keeper(4).GetDirection(), held + step, 1e-6f);
}

TEST_F(CampMainTest, TheConversationUnitFollowsOnlyUsableSpeakersInTheConversation) {
    Frame();
    PlaceUnit(7, 60, 0.0f, 300.0f, 0.0f);
    Decide();
    Frame();
    EXPECT_EQ(camp->GetMode(), 6);
    EXPECT_EQ(camp->GetConversationUnit(), 7u);
    std::uint32_t queried = 0;
    EXPECT_TRUE(GetCampSelectedUnit(&queried));
    // During a talk the speaker may change to another unit, and the conversation unit follows. It
    // starts as the unit that was addressed, slot 7.
    camp->SetConversationUnit(kKeeperSlot + 3);
    EXPECT_EQ(camp->GetConversationUnit(), kKeeperSlot + 3);
    // Refused values leave the last usable speaker in place. 0xFFFFFFFF is -1 read as unsigned,
    // which the limit of 536 catches as well.
    camp->SetConversationUnit(kLeader);
    camp->SetConversationUnit(536);
    camp->SetConversationUnit(0xFFFFFFFFu);
    EXPECT_EQ(camp->GetConversationUnit(), kKeeperSlot + 3) << "the leader and slots of 536 or more are refused";
    parts.talkState = 3;
    Frame();
    EXPECT_EQ(camp->GetRequestedMode(), 0);
    // When the talk ends, the talk value is taken back from the speaker set last, so the
    // conversation unit has to be a valid slot by then.
    EXPECT_EQ(camp->GetPartySlots().unitTalkValue[kKeeperSlot + 3], -1);
}

} // namespace camptest

namespace camptest {

TEST_F(CampMainTest, ResetKeepsTheCooldownsAndFillsThePartySlotsWhileInitEmptiesThem) {
    Frame();
    MoveLeader(13000.0f, 11300.0f, 0.0f);
    Keeper(0).SetPosition(Vector4{13000.0f, 0.0f, 11500.0f, 1.0f});
    Decide();
    // A precondition, hence the assert: without a running cooldown the check after Reset would
    // prove nothing.
    ASSERT_EQ(camp->GetKeeperCooldown(0), 599);
    // Reset restarts the scene: no current mode, no open shop, party slots filled. The cooldowns
    // survive it.
    camp->Reset();
    EXPECT_EQ(camp->GetMode(), -1);
    EXPECT_EQ(camp->GetKeeperCooldown(0), 599) << "a restarted scene keeps the cooldowns";
    EXPECT_EQ(camp->GetShop().GetCurrentModule(), nullptr);
    EXPECT_EQ(camp->GetPartySlots().playerUnit, kLeader);
    EXPECT_EQ(camp->GetPartySlots().keeperFamilyId[10], 92);
    EXPECT_EQ(camp->GetPartySlots().unitTalkValue[kKeeperSlot], -1);
    // Init goes further and clears the cooldowns and the party slots. The slots then read 536 and
    // -1, so keepers cannot be looked up until the table is filled again.
    camp->Init();
    EXPECT_EQ(camp->GetKeeperCooldown(0), 0);
    EXPECT_EQ(camp->GetPartySlots().playerUnit, 536u);
    EXPECT_EQ(camp->GetPartySlots().keeperFamilyId[0], -1);
    EXPECT_EQ(camp->GetKeeperUnit(0), 536u) << "an emptied table names no keeper";

    // Term puts the yes/no window away; the next Init sets it up again.
    camp->Term();
    EXPECT_EQ(camp->GetYesNoWindow().state, CPartWindow::kNotSetUp);
    // Term also withdraws the shared camp state, so a query made between Term and the next Init
    // gets null.
    EXPECT_EQ(GetCampMain(), nullptr);
    camp->Init();
    EXPECT_EQ(camp->GetYesNoWindow().state, CPartWindow::kClosed);
    EXPECT_NE(GetCampMain(), nullptr);
}

} // namespace camptest

namespace camptest {

TEST_F(CampMainTest, WithGameFlag15TheSignpostTalksThroughCharacter48) {
    UseSaveData();
    save->flagWords3388[0] |= 1u << 15;
    Frame();
    MoveLeader(14000.0f, 10600.0f, 0.0f);
    Frame();
    ASSERT_TRUE(camp->IsSignpostAhead());
    Decide();
    EXPECT_EQ(camp->GetRequestedMode(), 0) << "without character 48's unit nothing opens";
    EXPECT_TRUE(TakeLog().empty());
    // The unit stands far from the leader on purpose: the sign must stay the target, and character
    // 48 is found through the family slot, not by distance.
    PlaceUnit(300, 48, 60000.0f, 60000.0f, 0.0f);
    battle->SetFamilyUnitSlot(48, 300);
    Frame();
    Decide();
    EXPECT_EQ(camp->GetRequestedMode(), 6);
    // The log names character 48 and its slot and holds no "map start": with the flag set, the
    // talk takes the map's place.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"talk 48 300"}));
    EXPECT_EQ(camp->GetPartySlots().unitTalkValue[300], 0);
    Frame();
    EXPECT_EQ(camp->GetConversationUnit(), 536u) << "the talk names its speakers itself";
    // The talk ends with no talk unit: nothing is indexed, the field comes back.
    parts.talkState = 3;
    Frame();
    EXPECT_EQ(camp->GetRequestedMode(), 0);
}

} // namespace camptest

namespace camptest {

TEST_F(CampMainTest, TheTurnStepIsThreeDegreesTimesTheFrameStepOfItsFirstUse) {
    // 0.05235988 radians are three degrees, so a third of it is one degree.
    const float degree = 0.05235988f / 3.0f;
    for (std::uint32_t frameStep : {1u, 3u}) {
        // The frame step has to be set before a new camp is built, because the camp fixes its turn
        // step at first use and keeps it.
        SetFrameStep(frameStep);
        camp = std::make_unique<CUICampMain>();
        camp->Init();
        // Has to follow Init, which empties the party slots; with an empty table no keeper would
        // be found to turn.
        camp->InitPartySlots();
        town.hasHome[4] = true;
        town.home[4] = 1.0f;
        Keeper(4).SetDirection(0.0f);
        Frame();
        Frame();
        // With a frame step of 3 one turn is 9 degrees, about 0.157 radians. Three turns come to
        // 0.47, still short of the home yaw of 1.0, so the stop near home does not disturb the
        // count.
        EXPECT_NEAR(Keeper(4).GetDirection(), 2.0f * 3.0f * degree * static_cast<float>(frameStep), 1e-5f) << frameStep;
        // Kept from the first use: a later frame step does not change it.
        SetFrameStep(frameStep == 1 ? 2u : 1u);
        Frame();
        EXPECT_NEAR(Keeper(4).GetDirection(), 3.0f * 3.0f * degree * static_cast<float>(frameStep), 1e-5f) << frameStep;
        camp->Term();
    }
    // The frame step is global, so it is put back to 1 for the tests that follow.
    SetFrameStep(1);
}

TEST_F(CampMainTest, LeavingTheBarRequestsThePendingCampMusicOnlyBelow240) {
    UseSaveData();
    save->headBytes6196[6] = 11;
    CBarManager::Create();
    CBarManager* bar = CBarManager::GetInstance();
    // 239 is the last number that is requested and then forgotten, 240 the first that stays
    // pending. 0xFFFFFFFF becomes -1 when signed, the value for nothing pending, so -1 remains.
    struct Case {
        std::uint32_t word;
        std::int32_t afterLeaving;
    } cases[] = {{24, -1}, {239, -1}, {240, 240}, {0xFFFFFFFFu, -1}};
    for (const Case& c : cases) {
        // Into the bar, then the music box chooses the music for the way out.
        camp->RequestMode(CUICampMain::kField);
        MoveLeader(11255.0f, 12500.0f, 0.0f);
        Frame();
        ASSERT_TRUE(camp->IsEnterDoorAhead()) << c.word;
        Decide();
        // The door mode requests the field when it is done, which ends the loop; the Frame after
        // it enters the field. Without that Frame the seat and the doors would be read while the
        // door mode is still current.
        for (int i = 0; i < 200 && camp->GetRequestedMode() != 0; ++i) {
            bar->Step();
            Frame();
        }
        Frame();
        ASSERT_TRUE(bar->IsSeated()) << c.word;
        MoveLeader(9470.0f, 11400.0f, 0.0f);
        Frame();
        ASSERT_TRUE(camp->IsMusicBoxAhead()) << c.word;
        // Set before the button, so the music box is finished at its first update: one Frame
        // enters and ends it, the second returns to the field.
        parts.campMusic = c.word;
        parts.musicBoxDone = true;
        Decide();
        Frame();
        Frame();
        EXPECT_EQ(camp->GetPendingCampMusic(), static_cast<std::int32_t>(c.word)) << c.word;
        MoveLeader(11255.0f, 12500.0f, 0.0f);
        Frame();
        ASSERT_TRUE(camp->IsLeaveDoorAhead()) << c.word;
        Decide();
        for (int i = 0; i < 200 && camp->GetRequestedMode() != 0; ++i) {
            bar->Step();
            Frame();
        }
        ASSERT_TRUE(bar->IsIdle()) << c.word;
        // Asked for and forgotten below 240; kept from 240 on.
        EXPECT_EQ(camp->GetPendingCampMusic(), c.afterLeaving) << c.word;
    }
}

} // namespace camptest
