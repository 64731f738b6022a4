// The gimmicks as scripts, paragraphs and actions reach them by index: script indices
// through the data's id list, the lookup table and the kinds' lists with their indices
// checked, the searches ahead and in reach, and the idle test.
#include "game/data/GameParameterBlocks.h"
#include "game/stage/GimmickFrontEnd.h"
#include "game/stage/StageObjectManager.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/stage/GeneratedStageObjects.h"
#include "tests/game/stage/GimmickStandIns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

class GimmickFrontEnd : public SystemHeapTest {
protected:
    SStandInGimmicks standIns;
    SStageObjectGroup groups[4]{};
    SStageObject objects[4]{};
    std::uint8_t definition[64] = {};

    void SetUp() override {
        SystemHeapTest::SetUp();
        ASSERT_TRUE(CStageObjectManager::Create());
        (void)MakeGimmickManager();
        for (std::uint32_t i = 0; i < 4; ++i) {
            groups[i].Clear();
            objects[i].Clear();
            objects[i].index = static_cast<std::int32_t>(10 + i);
            groups[i].firstObject = &objects[i];
            groups[i].objectCount = 1;
        }
    }
    void TearDown() override {
        CGimmickManager::Destroy();
        CStageObjectManager::Destroy();
        SystemHeapTest::TearDown();
    }
    CGimmickManager& Gimmicks() { return *CGimmickManager::Instance(); }
};

TEST_F(GimmickFrontEnd, TheLookupTableAndTheListsCheckTheirIndex) {
    CGimmickBasic& gate = *Gimmicks().AddGimmick(0, -1, 63);
    gate.state = 3;
    EXPECT_TRUE(IsLookupGimmickInState3(63));
    EXPECT_FALSE(IsLookupGimmickInState1(63));
    for (std::uint32_t i : {64u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(IsLookupGimmickInState3(i));
        EXPECT_FALSE(RequestLookupGimmickState(i, true));
        EXPECT_EQ(GetMotionGimmickFirstObject(i), -1);
        EXPECT_FALSE(GetMoveShipPose(i, nullptr, nullptr));
    }
    EXPECT_TRUE(RequestLookupGimmickState(63, true));
    EXPECT_EQ(StandIn(&gate).requestedState, 4) << "then 4";
    EXPECT_TRUE(ResetLookupGimmicks());
    EXPECT_EQ(StandIn(&gate).requestedState, 0);

    CGimmickBasic& wall = *Gimmicks().AddGimmick(10, -1, 5);
    std::uint8_t drop[CGimmickBasic::kDropRecordBytes] = {7};
    SetGimmickTwoPartState(5, 1, drop);
    EXPECT_EQ(wall.state, 0);
    EXPECT_EQ(wall.shownParts, 2u);
    EXPECT_EQ(GetTwoStateGimmickDropRecord(5)[0], 7);
    SetGimmickTwoPartState(5, 2, nullptr);
    EXPECT_EQ(wall.state, 3) << "a part past the second removes it";
    EXPECT_TRUE(IsTwoPartGimmickActive(5));
    EXPECT_EQ(GetTwoStateGimmickDropRecord(32), nullptr);
    EXPECT_EQ(GetThreeStateGimmickDropRecord(0), nullptr);
}

TEST_F(GimmickFrontEnd, TheWallAheadIsTheFirstInListOrderWithinReachAndAQuarterTurn) {
    // Walls north (+z) of the origin at list indices 0..3: 0 is broken, 1 too far,
    // 2 to the side, 3 ahead; a type 40 wall never counts.
    const Vector4 centres[4] = {{0, 0, 100, 1}, {0, 0, 501, 1}, {400, 0, 100, 1}, {100, 0, 400, 1}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        groups[i].centre = centres[i];
        CGimmickBasic* g = Gimmicks().AddGimmick(10, -1, static_cast<std::int32_t>(i), &groups[i]);
        g->state = i == 0 ? 1 : 0;
    }
    Gimmicks().AddGimmick(40, -1, 4, &groups[0])->state = 0;
    std::int32_t out = 99;
    EXPECT_TRUE(FindTwoStateGimmickAhead(Vector4{0, 0, 0, 1}, 0.0f, &out));
    EXPECT_EQ(out, 13);
    EXPECT_FALSE(FindTwoStateGimmickAhead(Vector4{0, 0, 0, 1}, 3.14159f, &out)) << "facing away";
    EXPECT_EQ(out, -1);
    // Heading into the wrap: a heading of 2 pi sees what 0 sees.
    EXPECT_TRUE(FindTwoStateGimmickAhead(Vector4{0, 0, 0, 1}, 6.2831853f, &out));
    EXPECT_TRUE(FindTwoStateGimmickAhead(Vector4{0, 0, 0, 1}, 62.831853f, &out)) << "ten turns";
    // A heading that is not finite (a script's or a file's) sees nothing and ends.
    EXPECT_FALSE(FindTwoStateGimmickAhead(Vector4{0, 0, 0, 1}, std::numeric_limits<float>::infinity(), &out));
    // A huge one is brought into a turn in one step (stepping a turn at a time never ends).
    (void)FindTwoStateGimmickAhead(Vector4{0, 0, 0, 1}, 1e30f, &out);
}

TEST_F(GimmickFrontEnd, TheFirstLeverInReachWinsNotTheNearest) {
    GameParameterBlocks::Create();
    const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(61))[36] = 300;
    groups[0].centre = Vector4{0, 0, 290, 1};
    groups[1].centre = Vector4{0, 0, 10, 1};
    CGimmickBasic& far = *Gimmicks().AddGimmick(29, -1, 2, &groups[0]);
    CGimmickBasic& near = *Gimmicks().AddGimmick(29, -1, 7, &groups[1]);
    far.state = 1;
    near.state = 0;
    std::int32_t out = 0;
    EXPECT_TRUE(FindLeverInReach(Vector4{0, 0, 0, 1}, 0.0f, &out, false));
    EXPECT_EQ(out, 10) << "list order";
    EXPECT_TRUE(FindLeverInReach(Vector4{0, 0, 0, 1}, 0.0f, &out, true));
    EXPECT_EQ(out, 11) << "the busy lever is skipped";
    EXPECT_FALSE(FindLeverInReach(Vector4{0, 0, 700, 1}, 0.0f, &out, false));
    EXPECT_EQ(out, -1);
    near.state = 2;
    EXPECT_TRUE(IsGimmickIdle(near.slotIndex)) << "a lever without bit 1";
    near.state = 1;
    EXPECT_FALSE(IsGimmickIdle(near.slotIndex));
    EXPECT_FALSE(IsGimmickIdle(-1));
    GameParameterBlocks::Destroy();
}

TEST_F(GimmickFrontEnd, ScriptIndicesMapThroughTheIdListAndStrayOnesMatchNothing) {
    Gimmicks().AddGimmick(45, 3, -1, &groups[0]);
    EXPECT_FALSE(RequestScriptGimmickState(0)) << "no id list: index 0 is past it";
    EXPECT_FALSE(IsScriptGimmickInState(0));
    EXPECT_EQ(GetScriptGimmickHitCondition(3), -1) << "a group without definition";
    groups[0].definition = definition;
    definition[61] = 0xFE;
    EXPECT_EQ(GetScriptGimmickHitCondition(3), -2) << "read as signed";
    EXPECT_EQ(GetScriptGimmickHitCondition(4), 0);
    Gimmicks().AddGimmick(64, -1)->state = 5;
    Gimmicks().AddGimmick(65, -1)->state = 5;
    SetAppearGimmicks(true, false);
    EXPECT_EQ(Gimmicks().GetGimmick(1)->state, 1);
    EXPECT_EQ(Gimmicks().GetGimmick(2)->state, 5);
}

// A ship that answers for the points on its deck.
class CStandingShip : public CStandInGimmick {
public:
    bool GetStandPoint(Vector4* moved, Vector4*, const Vector4& point, const Vector4&, std::int32_t model) override {
        if (model != 7) return false;
        *moved = Vector4{point.x + 1.0f, point.y, point.z, 1.0f};
        return true;
    }
};

TEST_F(GimmickFrontEnd, AThreePartWallComesBackWholeAndShipsAnswerInListOrder) {
    CGimmickBasic& wall = *Gimmicks().AddGimmick(45, -1, 2, &groups[0]);
    wall.maxHp = 50.0f;
    wall.hp = 10.0f;
    wall.state = 1;
    wall.activePart = 0;
    objects[0].variant = 2;
    RestoreThreePartGimmick(2);
    EXPECT_FLOAT_EQ(wall.hp, 50.0f);
    EXPECT_FLOAT_EQ(wall.previousHp, 10.0f);
    EXPECT_EQ(wall.state, 0);
    EXPECT_EQ(objects[0].variant, 0);
    EXPECT_GE(objects[0].clockTime, 0.0f);
    EXPECT_LT(objects[0].clockTime, 60.0f);
    EXPECT_GE(objects[0].clockSpeed, 0.8f);
    EXPECT_LE(objects[0].clockSpeed, 1.2f);
    wall.activePart = 5; // past the group: nothing to restart
    RestoreThreePartGimmick(2);
    SetThreePartGimmickState1(2);
    EXPECT_EQ(wall.state, 1);
    RestoreThreePartGimmick(32);

    ASSERT_TRUE(RegisterGimmickClass<CStandingShip>(26));
    (void)Gimmicks().AddGimmick(25, -1); // a stand-in that answers nothing
    (void)Gimmicks().AddGimmick(26, -1);
    Vector4 moved{}, turned{};
    EXPECT_TRUE(FindShipStandPoint(&moved, &turned, Vector4{5, 0, 0, 1}, Vector4{}, 7));
    EXPECT_FLOAT_EQ(moved.x, 6.0f);
    EXPECT_FALSE(FindShipStandPoint(&moved, &turned, Vector4{5, 0, 0, 1}, Vector4{}, -1));
}

} // namespace

namespace {

// The generated story field: its script indices name the door and the wall it places,
// then the gates and devices of its south edge.
TEST(GeneratedGimmicks, TheStoryFieldsScriptIndicesNameItsDoorAndWall) {
    SStandInGimmicks standIns;
    ASSERT_TRUE(LoadGeneratedStage0Objects());
    CGimmickManager& gimmicks = *CGimmickManager::Instance();
    EXPECT_EQ(gimmicks.GetCreationCounts().placements, 62u)
        << "the door, the wall, the yard's 33, the harbour's five ships and four deck riders, the south edge's 14, "
           "the story fight's wall, gate, fire and lantern";
    ASSERT_NE(gimmicks.FindById(10), nullptr);
    ASSERT_NE(gimmicks.FindById(12), nullptr);
    EXPECT_TRUE(RequestScriptGimmickState(1));
    EXPECT_EQ(StandIn(gimmicks.FindById(12)).requestedState, 1) << "the wall asked to break";
    EXPECT_EQ(StandIn(gimmicks.FindById(10)).requestedState, -1);
    // The packs' indices follow: index 2 opens the yard gate (id 70).
    EXPECT_TRUE(RequestScriptGimmickState(2));
    EXPECT_EQ(StandIn(gimmicks.FindById(70)).requestedState, 3);
    EXPECT_TRUE(RequestScriptGimmickState(9));
    // Index 10 pulls the yard's lever (id 41), which the yard gate's opening waits for.
    EXPECT_TRUE(RequestScriptGimmickState(10));
    EXPECT_EQ(StandIn(gimmicks.FindById(41)).requestedState, 3);
    // Indices 11..13 brighten the yard's ships (ids 84, 85) and unlink the harbour (86).
    EXPECT_TRUE(RequestScriptGimmickState(13));
    EXPECT_EQ(StandIn(gimmicks.FindById(86)).requestedState, 3);
    // Indices 14..17: the moving ship (87) brightens and sails, its deck's fire (90) is
    // lit, the dummy ship (88) brightens.
    EXPECT_TRUE(RequestScriptGimmickState(15));
    EXPECT_EQ(StandIn(gimmicks.FindById(87)).requestedState, 25);
    EXPECT_TRUE(RequestScriptGimmickState(16));
    EXPECT_EQ(StandIn(gimmicks.FindById(90)).requestedState, 1);
    EXPECT_TRUE(RequestScriptGimmickState(17));
    EXPECT_EQ(StandIn(gimmicks.FindById(88)).requestedState, 1);
    // Index 18 launches the yard's rolling stone (id 93).
    EXPECT_TRUE(RequestScriptGimmickState(18));
    EXPECT_EQ(StandIn(gimmicks.FindById(93)).requestedState, 1);
    // Indices 19 and 20 show and hide the yard's acting point (id 58).
    EXPECT_TRUE(RequestScriptGimmickState(19));
    EXPECT_EQ(StandIn(gimmicks.FindById(58)).requestedState, 0);
    EXPECT_TRUE(RequestScriptGimmickState(20));
    EXPECT_EQ(StandIn(gimmicks.FindById(58)).requestedState, 1);
    // Index 21 lowers the yard's drawbridge (id 43).
    EXPECT_TRUE(RequestScriptGimmickState(21));
    EXPECT_EQ(StandIn(gimmicks.FindById(43)).requestedState, 3);
    // Index 22 closes the story fight's breakable gate (id 95) at once.
    EXPECT_TRUE(RequestScriptGimmickState(22));
    EXPECT_EQ(StandIn(gimmicks.FindById(95)).requestedState, 0);
    ASSERT_NE(gimmicks.FindById(94), nullptr) << "the story fight's wall";
    // Index 23 lights the story fight's fire (id 96).
    EXPECT_TRUE(RequestScriptGimmickState(23));
    EXPECT_EQ(StandIn(gimmicks.FindById(96)).requestedState, 1);
    // Index 24 lights the lantern beside it (id 97).
    ASSERT_NE(gimmicks.FindById(97), nullptr) << "the story fight's lantern";
    EXPECT_TRUE(RequestScriptGimmickState(24));
    EXPECT_EQ(StandIn(gimmicks.FindById(97)).requestedState, 1);
    EXPECT_FALSE(RequestScriptGimmickState(25)) << "past the list";
    CStageObjectManager::Get()->Unload();
    CGimmickManager::Destroy();
    CStageObjectManager::Destroy();
}

} // namespace
