// The query interface's neutral answers for empty ids, the player rule, the HP bands
// and the attack objects near a unit, beams sampled along their length.
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorQueries.h"
#include "game/battle/AiUnitQueries.h"
#include "game/battle/HeadingProbe.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/main/ExhibitionManager.h"
#include "tests/game/battle/BattleWorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class ActorQueriesTest : public BattleWorldTest {};

TEST_F(ActorQueriesTest, AnEmptyIdAnswersTheNeutralValues) {
    for (std::int32_t id : {5, 1250, 1251, -1}) {
        EXPECT_FALSE(IsActorPresent(id)) << id;
        EXPECT_EQ(GetActorPosition(id).w, 1.0f) << id;
        EXPECT_EQ(GetActorPosition(id).x, 0.0f) << id;
        EXPECT_EQ(GetActorRotation(id).z, 1.0f) << id;
        EXPECT_EQ(GetActorYaw(id), 0.0f) << id;
        EXPECT_EQ(GetActorJointMatrix(id, 1).m[3][3], 1.0f) << id;
        EXPECT_EQ(GetActorJointMatrix(id, 1).m[0][0], 1.0f) << id;
        EXPECT_FALSE(IsActorHpCritical(id)) << id;
        EXPECT_TRUE(IsActorFreeOfAttrSetA(id)) << id;
        EXPECT_EQ(GetActorRideTargetId(id), -1) << id;
        EXPECT_EQ(GetHandleActorId(static_cast<ActorHandle>(id)), -1) << id;
        EXPECT_FALSE(GetMountActorStateBit14(id)) << id;
        EXPECT_EQ(CollectNearbyAttackObjects(id, nullptr, 4, 100.0f, 1.0f), 0u) << id;
    }
    EXPECT_TRUE(IsUnitActorId(315));
    EXPECT_FALSE(IsUnitActorId(316));
    EXPECT_TRUE(IsCursorActorId(1092));
}

TEST_F(ActorQueriesTest, HandlesOfFreedOrEmptySlotsAreNotAlive) {
    CVeskDataBase* unit = PlaceUnit(3, 3, 0);
    ActorHandle handle = kNoActorHandle;
    MakeActorHandleOf(&handle, 3);
    EXPECT_TRUE(IsActorHandleAlive(handle));
    EXPECT_TRUE(IsHandleActorUnit(handle, 3));
    EXPECT_EQ(GetHandleActorId(handle), 3);
    // An empty slot whose generation byte matches the handle's.
    EXPECT_FALSE(IsActorHandleAlive(MakeHandleOf(4, Actors().GetGeneration(4))));
    Actors().MarkActorForRemoval(unit);
    EXPECT_FALSE(IsActorHandleAlive(handle));
    EXPECT_FALSE(IsHandleActorUnit(handle, 3));
}

TEST_F(ActorQueriesTest, HpBandsAtTwentyAndFortyPercent) {
    PlaceUnit(3, 3, 0);
    const struct {
        std::int32_t hp;
        bool critical, low;
    } kCases[] = {{20, true, false}, {21, false, true}, {40, false, true}, {41, false, false}, {0, true, false}};
    for (const auto& c : kCases) {
        m_battle->GetArmy(3).SetHp(c.hp);
        EXPECT_EQ(IsActorHpCritical(3), c.critical) << c.hp;
        EXPECT_EQ(IsActorHpLow(3), c.low) << c.hp;
    }
    m_battle->GetArmy(3).SetMaxHp(0);
    EXPECT_FALSE(IsActorHpCritical(3));
    EXPECT_FALSE(IsActorHpLow(3));
}

TEST_F(ActorQueriesTest, PlayerQueriesReadThePlayersActorOrNone) {
    CVeskDataBase* zero = PlaceUnit(0, 0, 0);
    CVeskDataBase* one = PlaceUnit(1, 1, 0);
    zero->GetPositionModule()->m_rotation.y = 0.5f;
    one->GetPositionModule()->m_rotation.y = 1.5f;
    CPlayerManager::Destroy();
    EXPECT_EQ(GetPlayerActorYaw(1), 0.0f); // id 316
    CExhibitionManager exhibition;
    exhibition.SetPreparingViews(1);
    CExhibitionManager::SetInstance(&exhibition);
    EXPECT_EQ(GetPlayerActorYaw(1), 1.5f);
    EXPECT_EQ(GetPlayerActorYaw(0), 0.5f);
    CExhibitionManager::SetInstance(nullptr);
    CPlayerManager::Create();
    Players().SetPlayer(0, 0, 1);
    EXPECT_EQ(GetPlayerActorYaw(0), 1.5f);
    EXPECT_FALSE(TestPlayerActionAttr(1, 4)); // player 1 has no unit
}

TEST_F(ActorQueriesTest, PlayerPositionIsTheActorsOrTheOrigin) {
    PlaceUnit(0, 0, 0, {10.0f, 2.0f, 30.0f, 1.0f});
    PlaceUnit(1, 1, 0, {40.0f, 0.0f, 50.0f, 1.0f});
    Players().SetPlayer(0, 0, 1);
    EXPECT_EQ(GetPlayerActorPositionRef(0).x, 40.0f);
    EXPECT_EQ(GetPlayerActorPositionRef(0).z, 50.0f);
    const Vector4& none = GetPlayerActorPositionRef(1); // no unit: id 316
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_EQ(none.w, 1.0f);
    CPlayerManager::Destroy();
    EXPECT_EQ(GetPlayerActorPositionRef(0).w, 1.0f);
    EXPECT_EQ(GetPlayerActorPositionRef(0).x, 0.0f);
    CExhibitionManager exhibition;
    exhibition.SetPreparingViews(1);
    CExhibitionManager::SetInstance(&exhibition);
    EXPECT_EQ(GetPlayerActorPositionRef(0).x, 10.0f); // the showcase's actor 0
    EXPECT_EQ(GetPlayerActorPositionRef(1).x, 40.0f);
    EXPECT_EQ(GetPlayerActorPositionRef(5).x, 10.0f);
    CExhibitionManager::SetInstance(nullptr);
    CPlayerManager::Create();
}

TEST_F(ActorQueriesTest, ABeamAddsSamplesAlongItsLengthInTheCone) {
    CVeskDataBase* target = PlaceUnit(0, 0, 0);
    CVeskDataBase* enemy = PlaceUnit(1, 1, 1, {0.0f, 0.0f, 5000.0f, 1.0f});
    // A beam from (0, 0, 100) to (0, 0, 350) pointing along +z, in front of the target.
    CVeskDataBase* beam = PlaceShot(enemy, {0.0f, 0.0f, 350.0f, 1.0f}, 64);
    ASSERT_NE(beam, nullptr);
    beam->GetPositionModule()->m_auxVectorD = {0.0f, 0.0f, 100.0f, 1.0f};
    SNearbyAttackEntry out[8] = {};
    const struct {
        std::int32_t step;
        std::uint32_t max;
        std::vector<float> z;
    } kCases[] = {
        {100, 8, {200.0f, 300.0f, 350.0f}}, // the last step clamped to the length
        {100, 2, {200.0f, 300.0f}},         // max count stops in the middle of the beam
        {0, 8, {350.0f}},                   // no step: only the end
        {-5, 8, {350.0f}},
        {1000, 8, {350.0f}},                // a beam shorter than one step
    };
    for (const auto& c : kCases) {
        SetCommonWords({{317, c.step}});
        const std::uint32_t n = CollectNearbyAttackObjects(0, out, c.max, 1000.0f, 1.0f);
        ASSERT_EQ(n, c.z.size()) << c.step;
        for (std::uint32_t i = 0; i < n; ++i) {
            EXPECT_NEAR(out[i].position.z, c.z[i], 1e-3f) << c.step;
            EXPECT_EQ(out[i].beamSample, 1) << c.step;
        }
    }
    (void)target;
}

// The facing point pick over the attacks on their way: a beam's samples come towards
// the unit or go away from it; only those heading at it within the tolerance count.
TEST_F(ActorQueriesTest, TheFacingPointPickTakesTheNearestAttackHeadingAtTheUnit) {
    PlaceUnit(0, 0, 0);
    CArmy& unit = m_battle->GetArmy(0);
    unit.SetFlags(1);
    unit.SetNavMode(1);
    CVeskDataBase* enemy = PlaceUnit(1, 1, 1, {0.0f, 0.0f, 5000.0f, 1.0f});
    SetCommonWords({{317, 100}});
    std::int32_t* block60 = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(60));
    // Nearest: a beam from z 100 to 300 that moves on away from the unit (samples 200, 300).
    CVeskDataBase* away = PlaceShot(enemy, {0.0f, 0.0f, 300.0f, 1.0f}, 64);
    away->GetPositionModule()->m_auxVectorD = {0.0f, 0.0f, 100.0f, 1.0f};
    away->GetPositionModule()->m_previousPosition = {0.0f, 0.0f, 250.0f, 1.0f};
    // Farther: one from z 900 to 600 moving towards it, 21.8 degrees off its line.
    CVeskDataBase* towards = PlaceShot(enemy, {0.0f, 0.0f, 600.0f, 1.0f}, 64);
    towards->GetPositionModule()->m_auxVectorD = {0.0f, 0.0f, 900.0f, 1.0f};
    towards->GetPositionModule()->m_previousPosition = {20.0f, 0.0f, 650.0f, 1.0f};
    const struct {
        std::int32_t beamTolerance, navMode;
        std::uint32_t slot;
        bool found;
    } kCases[] = {
        {600, 1, 0, true},    // within 30 degrees: the sample at z 600, not the nearer one going away
        {300, 1, 0, false},   // 15 degrees: too far off
        {600, 0, 0, false},   // not a walker
        {600, 1, 536, false}, // no unit
    };
    for (const auto& c : kCases) {
        block60[56] = c.beamTolerance;
        block60[55] = 3600; // the plain points' tolerance is never used here
        unit.SetNavMode(c.navMode);
        Vector4 at = {};
        float yaw = 0.0f;
        std::uint8_t flag = 0;
        ASSERT_EQ(PickNavPointFacingUnit(c.slot, 1000.0f, &at, &yaw, &flag), c.found) << c.beamTolerance << c.navMode;
        if (!c.found) continue;
        EXPECT_FLOAT_EQ(at.z, 600.0f);
        EXPECT_NEAR(yaw, std::atan2(-20.0f, -50.0f), 1e-5f);
        EXPECT_EQ(flag, 1);
    }
}

} // namespace

namespace {

// An army's own actor holds its target search back only while the actor's status bit 8
// is set; the army standing off a base area is held back whatever its actor does.
TEST_F(ActorQueriesTest, AnArmysBoundActorHoldsItsTargetSearchBackOnlyByStatusBit8) {
    CVeskDataBase* actor = PlaceUnit(3, 3, 1);
    ASSERT_NE(actor, nullptr);
    CAlgArmy& army = *m_ai->GetArmy(3);
    army.Start(3);
    army.BindActor(3);
    ASSERT_TRUE(army.HasActor());
    m_battle->GetArea(1)->kind = 1;
    army.m_areaIndex = 1;
    EXPECT_FALSE(TestActorStatusBit(3));
    EXPECT_FALSE(IsAiMoveTargetFree(3));
    actor->GetStatusModule()->SetState(std::uint64_t{1} << 8);
    EXPECT_TRUE(TestActorStatusBit(3));
    EXPECT_TRUE(IsAiMoveTargetFree(3));
    actor->GetStatusModule()->ClearState(std::uint64_t{1} << 8);
    m_battle->GetArea(1)->kind = 0;
    EXPECT_TRUE(IsAiMoveTargetFree(3));
    EXPECT_FALSE(TestActorStatusBit(5)); // no actor there
}

} // namespace
