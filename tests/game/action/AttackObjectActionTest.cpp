// The attack object's action over the real compositions: the end and successor rules,
// the hit memory the damage collision asks, and the flight.
#include "tests/game/action/AttackObjectFixture.h"

#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/StageBlows.h"
#include "game/action/actions/ActionTimeState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr std::uint64_t FlagA(unsigned bit) { return std::uint64_t{1} << bit; }
constexpr std::uint32_t FlagB(unsigned bit) { return 1u << bit; }

struct SuccessorRuleCase {
    const char* name;
    void (*setup)(SAttackRecordView& r);
    std::uint64_t requestBits;
    std::uint8_t budget;
    float clock;
    std::uint32_t hits;
    bool reactionB;       // reaction code B is recorded
    std::int32_t request; // a successor asked for; -1 none
    float y;
    bool end;
    bool spawn;
    std::int32_t index;
};

// Record 0 under test; successors name records 1..6. Life 100 frames, object at y 500.
const SuccessorRuleCase kSuccessorRules[] = {
    {"negative maxHits never limits", [](SAttackRecordView& r) { r.maxHits = -1; }, 0, 60, 10.0f, 1000, false, -1,
     500.0f, false, false, -1},
    {"maxContactTime 0 is spent at once",
     [](SAttackRecordView& r) {
         r.maxContactTime = 0;
         r.hitSuccessor = 2;
     },
     0, 60, 1.0f, 0, false, -1, 500.0f, true, true, 2},
    {"maxHits reached",
     [](SAttackRecordView& r) {
         r.maxHits = 2;
         r.hitSuccessor = 3;
     },
     0, 60, 1.0f, 2, false, -1, 500.0f, true, true, 3},
    {"flagsA 21 lifts the hit limit",
     [](SAttackRecordView& r) {
         r.maxHits = 2;
         r.flagsA = FlagA(21);
     },
     0, 60, 1.0f, 5, false, -1, 500.0f, false, false, -1},
    {"reaction B only",
     [](SAttackRecordView& r) {
         r.reactionCodeB = 9;
         r.reactionSuccessorB = 4;
     },
     0, 60, 1.0f, 0, true, -1, 500.0f, true, true, 4},
    {"budget 0 with a hit spawns by the hit rule",
     [](SAttackRecordView& r) {
         r.flagsB = FlagB(25);
         r.hitSuccessor = 2;
     },
     CVeskModuleActionAAD::kHitThisFrame, 0, 1.0f, 1, false, -1, 500.0f, false, true, 2},
    {"budget 0 stops the life successor", [](SAttackRecordView& r) { r.lifeSuccessor = 1; }, 0, 0, 100.0f, 0, false,
     -1, 500.0f, true, false, 1},
    {"budget 1 spawns the life successor", [](SAttackRecordView& r) { r.lifeSuccessor = 1; }, 0, 1, 100.0f, 0, false,
     -1, 500.0f, true, true, 1},
    {"flagsB 3 withholds the life successor",
     [](SAttackRecordView& r) {
         r.lifeSuccessor = 1;
         r.flagsB = FlagB(3);
     },
     0, 1, 100.0f, 0, false, -1, 500.0f, true, false, -1},
    {"a tick due spawns without budget",
     [](SAttackRecordView& r) {
         r.flagsB = FlagB(17);
         r.tickPeriod = 10;
         r.tickSuccessor = 5;
     },
     0, 0, 9.5f, 0, false, -1, 500.0f, false, true, 5},
    {"ground contact spawns the ground successor", [](SAttackRecordView& r) { r.groundSuccessor = 3; }, 0, 1, 1.0f, 0,
     false, -1, 0.0f, true, true, 3},
    {"flagsB 10 withholds the ground successor",
     [](SAttackRecordView& r) {
         r.groundSuccessor = 3;
         r.flagsB = FlagB(10);
     },
     0, 1, 1.0f, 0, false, -1, 0.0f, true, false, 3},
    {"a requested successor ends the object", [](SAttackRecordView& r) { r.lifeSuccessor = 6; }, 0, 1, 1.0f, 0, false,
     6, 500.0f, true, true, 6},
    {"flagsA 17 keeps the object after a request",
     [](SAttackRecordView& r) {
         r.lifeSuccessor = 6;
         r.flagsA = FlagA(17);
     },
     0, 1, 1.0f, 0, false, 6, 500.0f, false, true, 6},
    {"request bit 3 ends without a successor", [](SAttackRecordView& r) { r.lifeSuccessor = 1; },
     CVeskModuleActionAAD::kEndNow, 1, 1.0f, 0, false, -1, 500.0f, true, false, 1},
};

TEST_F(AttackObjectTest, EndAndSuccessorRulesFollowRecordRequestsAndBudget) {
    for (const SuccessorRuleCase& c : kSuccessorRules) {
        SCOPED_TRACE(c.name);
        m_records[0] = SAttackRecordView{};
        m_records[0].size = 100;
        m_records[0].lifeLength = 100;
        c.setup(m_records[0]);
        CVeskDataBase* shot = Shot(0, {2000.0f, c.y, 2000.0f, 1.0f}, {}, c.budget);
        ASSERT_NE(shot, nullptr);
        CVeskModuleActionAAD& aad = Aad(shot);
        aad.StartUp();
        aad.m_actionClock = c.clock;
        for (std::uint32_t i = 0; i < c.hits; ++i) aad.IncrementHitCount();
        aad.m_requestFlags |= c.requestBits;
        if (c.reactionB) aad.OnReactionCode(9, -1);
        if (c.request >= 0) aad.RequestSuccessor(c.request);
        EXPECT_EQ(aad.ShouldEnd(), c.end);
        EXPECT_EQ(aad.ShouldSpawnSuccessor(), c.spawn);
        if (c.spawn) {
            EXPECT_EQ(aad.GetSuccessorIndex(), c.index);
        }
        Actors().DeleteActor(shot);
    }
}

TEST_F(AttackObjectTest, AnObjectWithoutContactTimeEndsAtItsFirstClosingStep) {
    m_records[0].maxContactTime = 0;
    CVeskDataBase* shot = Shot(0, {2000.0f, 500.0f, 2000.0f, 1.0f});
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->GetStatusModule()->TestState(std::uint64_t{1} << 12)); // frozen until it starts
    Aad(shot).UpdateFromMotion(nullptr);
    EXPECT_TRUE(IsMarked(shot));
}

TEST_F(AttackObjectTest, ARehitIntervalBlocksAUnitForItsFramesAndZeroForever) {
    m_records[0].rehitInterval = 0;
    m_records[1].rehitInterval = 3;
    CVeskModuleActionAAD& once = Aad(Shot(0, {2000.0f, 500.0f, 2000.0f, 1.0f}));
    CVeskModuleActionAAD& again = Aad(Shot(1, {2000.0f, 500.0f, 2000.0f, 1.0f}));
    for (CVeskModuleActionAAD* aad : {&once, &again}) {
        aad->StartUp();
        EXPECT_TRUE(aad->CanHit(7));
        aad->RegisterHit(7);
    }
    // Hit in frame F; the counter of 3 runs down at the closing steps of F, F + 1 and
    // F + 2 and clears at F + 3: from F + 4 on the unit may be hit again.
    const bool expected[] = {false, false, false, true, true};
    for (std::uint32_t frame = 0; frame < 5; ++frame) {
        once.UpdateHitTimers();
        again.UpdateHitTimers();
        EXPECT_FALSE(once.CanHit(7)) << "frame F + " << frame + 1;
        EXPECT_EQ(again.CanHit(7), expected[frame]) << "frame F + " << frame + 1;
    }
    EXPECT_EQ(once.GetHitCount(), 1u);
    EXPECT_FLOAT_EQ(once.GetContactTime(), 1.0f);
}

TEST_F(AttackObjectTest, FlagA46HitsEveryFrameAndKeepsItsVictimsOutOfTheUnitSet) {
    m_records[1].flagsA = FlagA(46);
    CVeskDataBase* blocking = Shot(0, {2000.0f, 500.0f, 2000.0f, 1.0f});
    CVeskDataBase* open = Shot(1, {2000.0f, 500.0f, 2000.0f, 1.0f});
    for (CVeskDataBase* shot : {blocking, open}) {
        Aad(shot).StartUp();
        Aad(shot).RegisterHit(7);
        Aad(shot).UpdateCollision(shot->GetCollisionModule());
    }
    const CVeskCollideDamageManager& damage = GetActionSystem()->m_damage;
    const auto id = [](const CVeskDataBase* shot) { return static_cast<std::uint32_t>(shot->GetStatusModule()->GetId()); };
    EXPECT_FALSE(Aad(blocking).CanHit(7));
    EXPECT_TRUE(damage.IsTouchBlocked(id(blocking), 7));
    EXPECT_TRUE(Aad(open).CanHit(7));
    EXPECT_FALSE(damage.IsTouchBlocked(id(open), 7));
    // The owner never hits itself either way.
    EXPECT_TRUE(damage.IsTouchBlocked(id(blocking), 5));
    EXPECT_TRUE(damage.IsTouchBlocked(id(open), 5));
    EXPECT_EQ(blocking->GetCollisionModule()->m_groupMask, 0x28u);
}

TEST_F(AttackObjectTest, UnitsCloserThanTheMinimumDistanceOnTheGroundAreNotHit) {
    m_records[0].flagsA = FlagA(41);
    m_records[0].minHitDistance = 2; // 100 units
    CVeskDataBase* near = MakeUnit(0, 7);
    CVeskDataBase* far = MakeUnit(0, 8);
    near->GetPositionModule()->Warp({2060.0f, 0.0f, 2000.0f, 1.0f});
    far->GetPositionModule()->Warp({2000.0f, 0.0f, 2150.0f, 1.0f});
    CVeskModuleActionAAD& aad = Aad(Shot(0, {2000.0f, 500.0f, 2000.0f, 1.0f}));
    EXPECT_FALSE(aad.CanHit(7)); // 60 apart; the height does not count
    EXPECT_TRUE(aad.CanHit(8));
}

TEST_F(AttackObjectTest, ALaterObjectOfAVolleyTakesTheFirstsVictimsWithTheirCounters) {
    CVeskDataBase* first = Shot(0, {2000.0f, 500.0f, 2000.0f, 1.0f}, {}, 60, 0);
    ASSERT_NE(first, nullptr);
    RunAllActionPhases(); // the volley pair of the first object is made
    // The owner's attack moment stays the same: the later object's stamp matches.
    m_owner->GetActionModule()->m_actionClock = GetAccumulatedTime() - Aad(first).GetOwnerTimeStamp();
    Aad(first).RegisterHit(7); // rehit 0: never again
    CVeskDataBase* later = Shot(0, {2000.0f, 500.0f, 2000.0f, 1.0f}, {}, 60, 1);
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(Aad(later).CanHit(7));
    EXPECT_EQ(Aad(later).GetHitCount(), 1u);
    // Its first closing step keeps the copied block: the counters came with the bits.
    Aad(later).UpdateFromMotion(nullptr);
    EXPECT_FALSE(Aad(later).CanHit(7));
    EXPECT_TRUE(Aad(later).CanHit(8));
}

TEST_F(AttackObjectTest, ObjectsLeaveTheFieldAtItsHalfOpenBoundsExceptKind60) {
    m_records[1].shapeKind = 3; // kind 60
    CVeskDataBase* out = Shot(0, {64000.0f, 500.0f, 2000.0f, 1.0f});
    CVeskDataBase* in = Shot(0, {63999.0f, 500.0f, 2000.0f, 1.0f});
    CVeskDataBase* field = Shot(1, {64000.0f, 500.0f, 2000.0f, 1.0f});
    ASSERT_EQ(field->GetStatusModule()->GetKind(), 60);
    Aad(out).UpdateEarlyC(); // not started yet: stays
    EXPECT_FALSE(IsMarked(out));
    for (CVeskDataBase* shot : {out, in, field}) {
        Aad(shot).StartUp();
        Aad(shot).UpdateEarlyC();
    }
    EXPECT_TRUE(IsMarked(out));
    EXPECT_FALSE(IsMarked(in));
    EXPECT_FALSE(IsMarked(field));
}

TEST_F(AttackObjectTest, SpinGrowthAndStretchShapeTheObject) {
    m_records[0].spin[1] = 10;
    m_records[1].flagsB = FlagB(2);
    m_records[1].growthPercent = 50;
    m_records[2] = m_records[1];
    m_records[2].shapeKind = 1;
    m_records[2].height = 300;
    m_records[3].shapeKind = 6;
    CVeskDataBase* spinning = Shot(0, {2000.0f, 500.0f, 2000.0f, 1.0f});
    Aad(spinning).m_actionClock = 40.0f;
    Aad(spinning).UpdatePositionPre(spinning->GetPositionModule());
    // 10 degrees a frame for 40 frames: 400 degrees, one turn and 40 degrees.
    EXPECT_NEAR(spinning->GetPositionModule()->m_rotation.y, 40.0f * 0.017453292f, 1e-4f);

    CVeskModuleActionAAD& ball = Aad(Shot(1, {2000.0f, 500.0f, 2000.0f, 1.0f}));
    CVeskModuleActionAAD& capsule = Aad(Shot(2, {2000.0f, 500.0f, 2000.0f, 1.0f}));
    ball.m_actionClock = capsule.m_actionClock = 2.0f;
    EXPECT_FLOAT_EQ(ball.GetShapeRadius(), 20.0f); // 10 doubled
    EXPECT_FLOAT_EQ(capsule.GetShapeRadius(), 30.0f); // the height: no growth
    EXPECT_FLOAT_EQ(capsule.GetShapeHeight(), 20.0f);

    CVeskDataBase* stretch = Shot(3, {2000.0f, 500.0f, 2000.0f, 1.0f});
    CVeskModulePositionBase* place = stretch->GetPositionModule();
    place->SetPosition({2005.0f, 500.0f, 2000.0f, 1.0f});
    EXPECT_NEAR(Aad(stretch).GetShapeRadius(), 23.690182f, 1e-4f); // 10 x t + 1, t = 1 / cos 0.6632251 + 1
    place->SetPosition({2100.0f, 500.0f, 2000.0f, 1.0f});
    EXPECT_NEAR(Aad(stretch).GetShapeRadius(), 100.0f, 1e-3f);
}

TEST_F(AttackObjectTest, AGroundBounceKeepsHalfTheSpeedAtEveryFrameStep) {
    m_records[0].flagsB = FlagB(6);
    m_records[0].flagsA = FlagA(20); // no gravity
    for (const float step : {1.0f, 2.0f, 0.5f}) {
        SCOPED_TRACE(step);
        CVeskDataBase* shot = Shot(0, {2000.0f, 5.0f, 2000.0f, 1.0f});
        CVeskModuleActionAAD& aad = Aad(shot);
        aad.StartUp();
        aad.AdvanceTime(step);
        CVeskModulePositionBase* place = shot->GetPositionModule();
        place->SetLinearVelocity({6.0f, -8.0f, 0.0f, 0.0f});
        aad.UpdatePositionMain(place);
        ASSERT_TRUE(aad.IsBouncingOnGround());
        aad.UpdatePositionPost(place);
        // Reflected off the plane (0, 1, 0): (6, 8, 0) / 10 x 0.5 x 10.
        const Vector4 v = place->GetLinearVelocity();
        EXPECT_NEAR(v.x, 3.0f, 1e-5f);
        EXPECT_NEAR(v.y, 4.0f, 1e-5f);
        Actors().DeleteActor(shot);
    }
}

class AttackPlaneStage final : public IActionStage {
public:
    float GetGroundHeight(const Vector4&, Vector4* normal, std::int32_t* kind) const override {
        if (normal != nullptr) *normal = {0.0f, 1.0f, 0.0f, 0.0f};
        if (kind != nullptr) *kind = 0;
        return height;
    }
    bool IsAreaKind14(const Vector4&) const override { return false; }
    float height = 200.0f;
};

TEST_F(AttackObjectTest, GroundFollowingRidesItsOffsetAboveTheStageAndATetherHoldsTheObject) {
    AttackPlaneStage stage;
    SetActionStage(&stage);
    m_records[0].flagsB = FlagB(0) | FlagB(8); // ground following; no area or ground end test
    m_records[0].groundOffset = 4;             // 20 above the ground
    m_records[1].flagsA = FlagA(20);
    m_records[1].tetherDistance = 100;
    CVeskDataBase* crawler = Shot(0, {2000.0f, 500.0f, 2000.0f, 1.0f});
    CVeskDataBase* tethered = Shot(1, {3000.0f, 500.0f, 3000.0f, 1.0f});
    for (CVeskDataBase* shot : {crawler, tethered}) Aad(shot).StartUp();
    tethered->GetPositionModule()->SetLinearVelocity({300.0f, 0.0f, 0.0f, 0.0f});
    Aad(crawler).UpdatePositionPost(crawler->GetPositionModule());
    Aad(tethered).UpdatePositionPost(tethered->GetPositionModule());
    EXPECT_FLOAT_EQ(crawler->GetPositionModule()->GetPosition().y, 220.0f);
    EXPECT_FLOAT_EQ(crawler->GetPositionModule()->m_auxVectorD.y, 230.0f); // drawn at its radius above
    EXPECT_NEAR(tethered->GetPositionModule()->GetPosition().x, 3100.0f, 1e-3f);
    SetActionStage(nullptr);
}

} // namespace

namespace {

// Through whole action frames over a stage plane at 200: a falling stone lands, ends,
// and the next frame holds its ground successor where it came down.
TEST_F(AttackObjectTest, ALandingObjectLeavesItsGroundSuccessorForTheNextFrame) {
    AttackPlaneStage stage;
    SetActionStage(&stage);
    m_records[0].gravityScale = 36; // -1 a frame, per frame
    m_records[0].launchSpeed = 5;
    m_records[0].groundSuccessor = 1;
    m_records[1].maxContactTime = 0; // a burst of one frame
    CVeskDataBase* stone = Shot(0, {2000.0f, 260.0f, 2000.0f, 1.0f});
    ASSERT_NE(stone, nullptr);
    const std::int32_t stoneId = stone->GetStatusModule()->GetId();
    const auto findBurst = [this]() -> CVeskDataBase* {
        for (std::int32_t id = 763; id <= 1062; ++id) {
            CVeskDataBase* actor = GetActorById(id);
            if (actor != nullptr && Aad(actor).GetAttackObjectState()->recordIndex == 1) return actor;
        }
        return nullptr;
    };
    std::int32_t landedAt = -1;
    std::int32_t burstAt = -1;
    Vector4 burstPlace = {};
    for (std::int32_t frame = 0; frame < 40 && burstAt < 0; ++frame) {
        RunAllActionPhases();
        if (landedAt < 0 && GetActorById(stoneId) == nullptr) landedAt = frame;
        if (CVeskDataBase* burst = findBurst()) {
            burstAt = frame;
            burstPlace = burst->GetPositionModule()->GetPosition();
        }
    }
    SetActionStage(nullptr);
    // 60 above the plane, falling 1, 2, 3 ... a frame: 205 after ten frames of flight,
    // 194 after the eleventh, where the stone touched the plane and its burst starts.
    ASSERT_GE(landedAt, 0);
    EXPECT_EQ(burstAt, landedAt);
    EXPECT_NEAR(burstPlace.y, 194.0f, 1e-3f);
    EXPECT_GT(burstPlace.z, 2000.0f); // it flew ahead before it came down
    // The burst ends at its own first closing step.
    RunAllActionPhases();
    EXPECT_EQ(findBurst(), nullptr);
}

} // namespace

namespace {

// Homing turns by the record's rate over the global frame step: an object in slow
// motion (action step 2 at frame step 1) still turns 10 degrees a frame, no more.
TEST_F(AttackObjectTest, HomingTurnsByTheFrameStepNotTheActionStep) {
    m_records[0].flagsA = FlagA(12) | FlagA(20);
    m_records[0].turnRate = 10;
    CVeskDataBase* target = MakeUnit(0, 9);
    target->GetPositionModule()->Warp({3000.0f, 0.0f, 2000.0f, 1.0f}); // off to +x
    S_VESK_SPAWN_REQUEST request = Spawn(SelectAttackObjectKind(m_records[0]));
    request.paramList = m_list;
    request.ownerActor = m_owner;
    request.ownerHandle = Actors().MakeHandle(m_owner);
    request.targetHandle = Actors().MakeHandle(target);
    request.position = {2000.0f, 0.0f, 2000.0f, 1.0f};
    CVeskDataBase* shot = Actors().CreateFromSpawnRequest(request);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(GetFrameStepAsFloat(), 1.0f);
    CVeskModuleActionAAD& aad = Aad(shot);
    aad.AdvanceTime(2.0f);
    CVeskModulePositionBase* place = shot->GetPositionModule();
    place->SetLinearVelocity({0.0f, 0.0f, 10.0f, 0.0f}); // along +z
    aad.UpdatePositionMain(place);
    const Vector4 v = place->GetLinearVelocity();
    EXPECT_NEAR(std::atan2(v.x, v.z), 10.0f * 0.017453292f, 1e-4f);
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.z * v.z), 10.0f, 1e-4f);
}

} // namespace

namespace {

// An object out of successor budget may still spawn by the hit rule; its successor must
// not come out with a budget of 255 (0 - 1 wrapped), which would let the chain go on.
TEST_F(AttackObjectTest, ASuccessorOfAnObjectWithoutBudgetHasNoBudgetEither) {
    m_records[0].flagsB = FlagB(25);
    m_records[0].hitSuccessor = 1;
    m_records[1].successorGenerations = 5;
    CVeskDataBase* shot = Shot(0, {2000.0f, 500.0f, 2000.0f, 1.0f}, {}, 0);
    ASSERT_NE(shot, nullptr);
    Actors().ClearRequests();
    CVeskModuleActionAAD& aad = Aad(shot);
    aad.StartUp();
    aad.RegisterHit(7);
    aad.UpdateFromMotion(nullptr);
    const S_VESK_SPAWN_REQUEST* successor = Actors().GetSpawnRequest(0, 0);
    ASSERT_NE(successor, nullptr);
    EXPECT_EQ(successor->paramIndex, 1);
    EXPECT_EQ(successor->actionByteA, 0);
}

} // namespace

// What a stage piece reads of the blow that struck it: where it landed, the way from its
// owner to there, its power; a blow without a re-hit interval lands on the stage once.
TEST_F(AttackObjectTest, AStagePieceReadsTheBlowThatStruckItAndABlowThatLandsOnceIsSpent) {
    m_records[0].damageValueA = 12;
    m_records[0].rehitInterval = 0;
    m_records[1].damageValueA = 12;
    m_records[1].rehitInterval = 3;
    CVeskDataBase* once = Shot(0, {1300.0f, 100.0f, 1400.0f, 1.0f});
    CVeskDataBase* again = Shot(1, {1300.0f, 100.0f, 1400.0f, 1.0f});
    ASSERT_NE(once, nullptr);
    ASSERT_NE(again, nullptr);
    const std::int32_t onceId = once->GetStatusModule()->GetId(), againId = again->GetStatusModule()->GetId();
    SActorAttackInfo info{};
    ASSERT_TRUE(GetActorAttackInfo(onceId, &info));
    EXPECT_FLOAT_EQ(info.position.x, 1300.0f);
    EXPECT_FLOAT_EQ(info.position.z, 1400.0f);
    // From the owner at (1000, 1000), level: (300, 0, 400).
    EXPECT_FLOAT_EQ(info.direction.x, 300.0f);
    EXPECT_FLOAT_EQ(info.direction.y, 0.0f);
    EXPECT_FLOAT_EQ(info.direction.z, 400.0f);
    EXPECT_FLOAT_EQ(info.power, static_cast<float>(Aad(once).GetDamageValueA()));
    EXPECT_GT(info.power, 0.0f);
    EXPECT_EQ(info.player, -1) << "no player drives the owner";
    // Neither the owner unit nor an empty id carries an attack.
    EXPECT_FALSE(GetActorAttackInfo(m_owner->GetStatusModule()->GetId(), &info));
    EXPECT_FALSE(GetActorAttackInfo(-1, &info));
    EXPECT_FALSE(GetActorAttackInfo(static_cast<std::int32_t>(kActorIdCount) + 5, &info));
    for (std::int32_t id : {onceId, againId}) EXPECT_FALSE(IsSingleHitAttackSpent(id)) << id;
    MarkSingleHitAttackSpent(onceId);
    MarkSingleHitAttackSpent(againId);
    EXPECT_TRUE(IsSingleHitAttackSpent(onceId));
    EXPECT_FALSE(IsSingleHitAttackSpent(againId)) << "a blow that may land again is never spent";
}
