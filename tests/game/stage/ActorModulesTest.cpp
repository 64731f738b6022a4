// The position, collision-body, collision, push-back, trail and behaviour modules one
// operation at a time, over the real stage and battle collision world.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/BehaviorModules.h"
#include "game/action/actions/CollisionBodies.h"
#include "game/action/actions/CollisionModules.h"
#include "game/action/actions/PositionModules.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/WeaponCollisionFixData.h"
#include "game/battle/Battle.h"
#include "game/battle/FieldAreas.h"
#include "game/stage/StageManager.h"
#include "source/system/MathUtil.h"
#include "tests/game/stage/ActorSceneFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using HeightMCol = CVeskModulePositionHeightTmpl<CVeskModulePositionMCol, CVeskFuncPositionHeight>;

// Scene fixture for these tests, with a fixed set of common words so that the expected speeds and
// heights can be worked out by hand. Tests of pure movement use a bare HeightMCol without any
// unit. Tests that need bodies, pushes or behaviour place a unit and reach its modules through it.
class ActorModulesTest : public ActorSceneTest {
protected:
    // Each pair is a word's index and its raw value, not the value the modules work with. Words 12
    // and 13 hold 1000 and -1000 for limits of 100 and -100, while word 21 is used as it stands. A
    // changed word shifts the literals expected below.
    void SetUp() override {
        ActorSceneTest::SetUp();
        // Gravity -5, speeds within [-100, 100], acceleration -1 from speed 2, decay
        // base 0.5, rise +3, settle speed -20.
        SetCommonWords({{0, -10}, {1, 20}, {2, -50}, {12, 1000}, {13, -1000}, {19, 5}, {20, 30}, {21, -20},
                        {230, 30}, {232, 20}, {234, 20}, {143, 10}, {279, 50}, {280, 150}, {281, 100}, {282, 500}});
    }
    // Unit 1 after a frame of the phases: its push body is in the world.
    CVeskDataBase* UnitWithBody() {
        // The entries come first because the collision module fills its slots from them while the
        // unit is being built. The bodies themselves get their world objects during the phases, so
        // an object id is only available after the run below.
        actorworld::AddUnitEntries(*CAllPersonalData::GetInstance(), 40.0f);
        CVeskDataBase* unit = Unit(1);
        RunAllActionPhases(&UpdateBattleCollisionWorld);
        return unit;
    }
    // The cast is unchecked: the unit must be non-null and built by this scene's factory, whose
    // units carry the push-back module.
    static CVeskModuleCollisionPBPrim& PushBack(CVeskDataBase* unit) {
        return *static_cast<CVeskModuleCollisionPBPrim*>(unit->GetCollisionModule());
    }
};

// ---------------------------------------------------------------- position

TEST_F(ActorModulesTest, SpeedOperationsKeepTheirThresholdsAndLimits) {
    HeightMCol p;
    p.m_horizontalSpeed = 1.0e-5f; // about zero: no decay
    // The comparison after this call is exact on purpose. One second of decay at base 0.5 would
    // halve the value to 5e-6, a difference that a loose tolerance around zero would hide.
    p.DecaySpeed(1.0f, 0.5f);
    EXPECT_EQ(p.m_horizontalSpeed, 1.0e-5f);
    p.m_horizontalSpeed = 8.0f;
    p.DecaySpeed(2.0f, 0.5f); // 8 * 0.25
    EXPECT_FLOAT_EQ(p.m_horizontalSpeed, 2.0f);
    p.DecaySpeed(0.0f, 0.5f); // dt not above 0
    EXPECT_FLOAT_EQ(p.m_horizontalSpeed, 2.0f);
    p.AccelerateSpeed(1.0f); // at the threshold 2: 2 - 1
    EXPECT_FLOAT_EQ(p.m_horizontalSpeed, 1.0f);
    p.AccelerateSpeed(1.0f); // below it: kept
    EXPECT_FLOAT_EQ(p.m_horizontalSpeed, 1.0f);
    p.m_verticalSpeed = -98.0f;
    p.AccelerateFall(1.0f, false); // -103 held at -100
    EXPECT_FLOAT_EQ(p.m_verticalSpeed, -100.0f);
    p.m_verticalSpeed = -1.0f;
    p.AccelerateRise(1.0f); // -1 + 3
    EXPECT_FLOAT_EQ(p.m_verticalSpeed, 2.0f);
    p.m_verticalSpeed = -10.0f;
    // -10 + 3 gives -7, which is still a fall, so the speed is raised to 0. The case before ends
    // above zero at 2 and is kept.
    p.AccelerateRise(1.0f); // negative result becomes 0
    EXPECT_FLOAT_EQ(p.m_verticalSpeed, 0.0f);
    // Settle: at the ground 0, above it the settle speed.
    p.Warp({0.0f, 0.0f, 0.0f, 1.0f});
    p.SettleVerticalSpeed(1.0f);
    EXPECT_EQ(p.m_verticalSpeed, 0.0f);
    p.m_position.y = 50.0f;
    p.SettleVerticalSpeed(1.0f);
    EXPECT_FLOAT_EQ(p.m_verticalSpeed, -20.0f); // value 21 as stored
    // The actor is still 50 above the ground here, so it is the zero time step that takes the
    // speed from -20 to 0, not the ground.
    p.SettleVerticalSpeed(0.0f);
    EXPECT_EQ(p.m_verticalSpeed, 0.0f);
    // Rising is never at the ground, even below it.
    EXPECT_FALSE(p.IsAtGroundFor(0, 1.0f, -5.0f));
    // The second argument is the vertical speed and the third the height over the ground. With no
    // upward speed a height of 1e-5 still counts as standing, so rounding does not lift an actor
    // off the floor.
    EXPECT_TRUE(p.IsAtGroundFor(0, 0.0f, 1.0e-5f));
}

TEST_F(ActorModulesTest, TheGroundIsCachedWithinATenthUnlessARefreshIsAsked) {
    // The heights rise along x only, by 1000 over one cell of 10000, which is 0.1 per unit. That
    // puts x 5000 at 500 and x 5000.05 at 500.005.
    const float heights[4] = {0.0f, 1000.0f, 0.0f, 1000.0f};
    ASSERT_TRUE(m_stage.SetHeightGrid(heights, 2, 2, 10000.0f));
    HeightMCol p;
    p.UpdateGroundHeight({5000.0f, 0.0f, 5000.0f, 1.0f}, {}, 0.0f, 0.0f);
    EXPECT_NEAR(p.GetGroundHeight(), 500.0f, 0.01f);
    EXPECT_TRUE(p.IsGroundSampled());
    // 0.05 away: the cache answers and only dy is added.
    p.UpdateGroundHeight({5000.05f, 0.0f, 5000.0f, 1.0f}, {}, 0.0f, 3.0f);
    EXPECT_NEAR(p.GetGroundHeight(), 503.0f, 0.01f);
    // The position and dy are the same as in the call before, so the request alone makes the
    // difference. A fresh sample replaces the cached 503 and leaves dy out, giving 500.005 and not
    // 503.005 or 506.
    p.RequestHeightRefresh();
    p.UpdateGroundHeight({5000.05f, 0.0f, 5000.0f, 1.0f}, {}, 0.0f, 3.0f);
    EXPECT_NEAR(p.GetGroundHeight(), 500.005f, 0.01f);
    // The slope falls towards -x: 45 degrees at most in no direction here.
    EXPECT_GT(p.GetSlopeAngle(), 0.0f);
}

TEST_F(ActorModulesTest, CrossingOutOfAKind14CellStepsBackOnlyAtOrBelowTheGround) {
    // Cells are 250 wide, so index 4 covers 1000 to 1250. The sweep below starts inside the cell
    // at 1100 and ends in the next one at 1300.
    m_stage.SetAreaCellKind(4, 4, CStageManager::kAreaKindOutside); // x, z 1000..1250
    const struct {
        float y;
        bool back;
    } cases[] = {{0.0f, true}, {50.0f, false}};
    for (const auto& c : cases) {
        HeightMCol p;
        // The sweep start is both the side the crossing is judged from and the place a refused
        // actor returns to. It has to be set apart from the position, or there would be no
        // crossing to correct.
        p.SetSweepStart({1100.0f, 0.0f, 1100.0f, 1.0f});
        p.m_position = {1300.0f, c.y, 1100.0f, 1.0f};
        // The move target is set to the same point so that the checks can see it go back together
        // with the position. A target left at 1300 would keep pulling the actor over the border.
        p.SetMoveTarget(p.m_position);
        p.CorrectGroundPosition();
        EXPECT_EQ(p.GetPosition().x, c.back ? 1100.0f : 1300.0f) << c.y;
        EXPECT_EQ(p.GetMoveTarget().x, c.back ? 1100.0f : 1300.0f) << c.y;
    }
}

TEST_F(ActorModulesTest, ACeilingThatComesDownSendsTheActorBackWithItsMoveTarget) {
    // The ceiling covers x 1200 to 2000, so the first update at x 1100 is under open sky and the
    // second at 1300 is beneath it.
    ASSERT_TRUE(m_actorStage.AddCeiling(1200.0f, 0.0f, 2000.0f, 4000.0f, 150.0f));
    HeightMCol p;
    p.Warp({1100.0f, 0.0f, 1000.0f, 1.0f});
    p.UpdateHeight(100.0f, true); // open sky
    p.m_position.x = 1300.0f;
    p.SetMoveTarget({1310.0f, 0.0f, 1000.0f, 1.0f});
    p.UpdateHeight(100.0f, true); // 150 < 0 + 100? no: 100 < 150 keeps it free
    EXPECT_EQ(p.GetPosition().x, 1300.0f);
    ASSERT_TRUE(m_actorStage.AddCeiling(1200.0f, 0.0f, 2000.0f, 4000.0f, 80.0f));
    // The actor has not moved since the last update, so the new ceiling must be asked for: the
    // request makes the next update read the stage again.
    p.RequestHeightRefresh();
    // The actor is 100 tall and stands at 0, so a ceiling at 80 leaves no room. Position and
    // target both move by -200, from 1300 to 1100 and from 1310 to 1110, which keeps the actor's
    // heading intact.
    p.UpdateHeight(100.0f, true);
    // Lower than before: back to x 1100, the target keeping its 10 ahead.
    EXPECT_EQ(p.GetPosition().x, 1100.0f);
    EXPECT_EQ(p.GetMoveTarget().x, 1110.0f);
    // The stored ceiling stays the 150 accepted by the previous update. The 80 that turned the
    // actor back is not taken over.
    EXPECT_EQ(p.GetCeilingHeight(), 150.0f);
    EXPECT_NE(p.m_contactFlags & 2u, 0u);
}

TEST_F(ActorModulesTest, TimedTurnsGoTheShortWayAndFinishOnTheTarget) {
    HeightMCol p;
    p.m_rotation.y = 3.0f;
    // The turn lasts 2 and aims at -3.0. The direct difference is -6.0, but across pi it is only 2
    // * pi - 6 = 0.283, so after a time of 1 the yaw is 3.0 + 0.1416.
    p.StartTimedTurn(2.0f, -3.0f);
    p.UpdateTimedTurns(1.0f, false);
    // Half of the 0.283 across pi, not of the 6.0 back round.
    EXPECT_NEAR(p.m_rotation.y, 3.1415927f, 1e-3f);
    // Finishing early writes the target itself. The yaw becomes -3.0 and not 3.283, the same
    // direction reached by adding up the short way.
    p.FinishYawTurn();
    EXPECT_FLOAT_EQ(p.m_rotation.y, -3.0f);
    p.FinishYawTurn(); // idle: nothing
    EXPECT_FLOAT_EQ(p.m_rotation.y, -3.0f);
}

// ---------------------------------------------------------------- bodies

TEST_F(ActorModulesTest, BodiesAreMadeOnlyWhenTheirShapeHasSizeAndSentOnlyWhatChanged) {
    S_COLLISION_BODY capsule;
    capsule.shapeKind = S_COLLISION_BODY::kHeightCapsule;
    capsule.bodyType = 0;
    // The height passed in is the radius times (1 / cos + 1), about 22.69, plus 1. The body keeps
    // half of what exceeds the first part, hence a sizeB of 0.5.
    capsule.SetBodySizes(10.0f, (1.0f / std::cos(0.6632251f) + 1.0f) * 10.0f + 1.0f, 0.0f);
    EXPECT_NEAR(capsule.sizeB, 0.5f, 1e-4f);
    capsule.CreateBodyObject();
    ASSERT_TRUE(capsule.OwnsObject());
    const std::uint32_t id = static_cast<std::uint32_t>(capsule.objectId);
    EXPECT_EQ(GetObjectGroup(id), 0);
    EXPECT_EQ(GetObjectMask(id), 0xD166);
    // A second call must keep the same object. Replacing the id would leave the first object in
    // the world with nobody to release it.
    capsule.CreateBodyObject(); // owns one already
    EXPECT_EQ(capsule.objectId, static_cast<std::int32_t>(id));
    capsule.SetBodyRotation({0.0f, 0.0f, 0.0f, 0.0f});
    // Turning an upright capsule about its own axis does not change the space it fills, so the y
    // angle is not applied and stays at 0.
    capsule.SetBodyRotation({0.0f, 1.0f, 0.0f, 0.0f}); // upright, turned about y
    EXPECT_EQ(capsule.appliedAngles[1], 0.0f);
    capsule.SetPendingPosition({0.0f, 0.0f, 0.0f, 1.0f}); // the "nothing" value
    capsule.SetPendingPosition({5.0f, 6.0f, 7.0f, 1.0f});
    capsule.SyncBody();
    Vector4 centre = {};
    // The centre is read back from the collision world and not from the body, which proves that
    // the sync really delivered the pending position.
    GetBattleCollisionWorld()->GetObjectCenter(id, &centre);
    EXPECT_EQ(centre.x, 5.0f);
    EXPECT_EQ(capsule.pendingPosition.w, 1.0f);
    // With false only the world object goes and the shape stays, so the body can be made again.
    // With true, as for the sphere further down, the body type is reset to -1 as well.
    capsule.ReleaseBodyObject(false);
    EXPECT_FALSE(capsule.OwnsObject());
    EXPECT_EQ(capsule.shapeKind, S_COLLISION_BODY::kHeightCapsule);
    S_COLLISION_BODY flat;
    flat.shapeKind = S_COLLISION_BODY::kSphere;
    flat.bodyType = 1;
    flat.CreateBodyObject(); // radius 0
    EXPECT_FALSE(flat.OwnsObject());
    flat.SetBodySizes(5.0f, 0.0f, 0.0f); // sizes kept until it can be made
    flat.CreateBodyObject();
    EXPECT_TRUE(flat.OwnsObject());
    flat.ReleaseBodyObject(true);
    EXPECT_EQ(flat.bodyType, -1);
}

// ---------------------------------------------------------------- collision module

TEST_F(ActorModulesTest, EntriesFillSlotsBitByBitUpToFortyNine) {
    using actorworld::SEntry;
    // Entry 0 with two body bits; entry 1 a type-0 bit and a type-5 bit; entry 2 gated
    // by action-state bit 0 (clear); entry 3 a plain push body.
    actorworld::SetUnitEntries(*CAllPersonalData::GetInstance(),
                               {SEntry{0x06, 0, 0, 10, 0, 10, 3}, SEntry{0x0A, 0, 0, 10, 0, 10, 4},
                                SEntry{0x02, 0x08, 0, 10, 0, 10, 5}, SEntry{0x02, 0, 0, 10, 0, 10, 6}});
    CVeskDataBase* unit = Unit(1);
    ASSERT_NE(unit, nullptr);
    auto& module = PushBack(unit);
    // Entry 0 gives two slots, entry 1 two, entry 2 none and entry 3 one: 2 + 2 + 0 + 1 = 5.
    ASSERT_EQ(module.GetPrimitiveCount(), 5);
    EXPECT_EQ(module.GetPrimitive(0).bodyType, 0);
    EXPECT_EQ(module.GetPrimitive(1).bodyType, 1);
    EXPECT_EQ(module.GetPrimitive(2).bodyType, 0);
    // This bit still takes up a slot although it gets no body type and never owns an object here.
    // Slot numbers after it therefore count it, and code walking the slots must expect a -1.
    EXPECT_EQ(module.GetPrimitive(3).bodyType, -1); // the type-5 slot
    // Slot and entry numbers drift apart: slot 4 belongs to entry 3. Anything that needs the entry
    // of a primitive has to ask for it and cannot reuse the slot index.
    EXPECT_EQ(module.GetPrimitiveEntry(4), 3);     // entry 2 skipped without a slot
    RunAllActionPhases(&UpdateBattleCollisionWorld);
    EXPECT_FALSE(module.GetPrimitive(3).OwnsObject());
    EXPECT_TRUE(module.GetPrimitive(2).OwnsObject());
    const std::int32_t first = module.GetPrimitiveId(0);
    ASSERT_GE(first, 0);
    // The lookup takes a world object id, not a slot, and answers with the last value of the entry
    // behind it, which is 3 for entry 0.
    EXPECT_EQ(module.GetPrimitiveKind(first), 3);
    EXPECT_FALSE(module.HasMultiplePrimitives()); // one type-1 primitive
    CVeskDataBase* other = Unit(2, {3000.0f, 0.0f, 3000.0f, 1.0f});
    RunAllActionPhases(&UpdateBattleCollisionWorld);
    // Ids that belong to another unit, or to none of this unit's primitives, answer 255. A caller
    // can therefore pass any id it met in a contact.
    EXPECT_EQ(module.GetPrimitiveKind(other->GetCollisionModule()->GetPrimitiveId(0)), 255);
    EXPECT_EQ(module.GetPrimitiveKind(1024), 255);
    ClearAllActors();
    // Sixty one-bit entries: 49 slots.
    actorworld::SetUnitEntries(*CAllPersonalData::GetInstance(), std::vector<SEntry>(60));
    CVeskDataBase* crowded = Unit(3);
    ASSERT_NE(crowded, nullptr);
    // The 11 entries beyond the limit are dropped and the unit is still built.
    EXPECT_EQ(crowded->GetCollisionModule()->GetPrimitiveCount(), 49);
}

TEST_F(ActorModulesTest, MasksChangeOnlyWhenAsked) {
    CVeskDataBase* unit = UnitWithBody();
    auto& module = PushBack(unit);
    const std::uint32_t id = static_cast<std::uint32_t>(module.GetPrimitiveId(0));
    // Changing the field alone does not reach the world object. UpdateMasks sends it only while
    // bit 0x80 is set, and then clears that bit, so each change needs its own request. The result
    // is 0xD166 | 0x0001 = 0xD167.
    module.m_groupMask = 0x0001;
    module.UpdateMasks();
    EXPECT_EQ(GetObjectMask(id), 0xD166);
    module.m_flags |= 0x80u;
    module.UpdateMasks();
    EXPECT_EQ(GetObjectMask(id), 0xD167);
    EXPECT_EQ(module.m_flags & 0x80u, 0u);
}

// ---------------------------------------------------------------- push-back

TEST_F(ActorModulesTest, StageContactsCountByPartKindAndAWallCutsThePushIntoIt) {
    CVeskDataBase* unit = UnitWithBody();
    auto& module = PushBack(unit);
    const struct {
        const char* name;
        Vector4 push;
        Vector4 stage;
        float x, z;
    } cases[] = {
        {"no wall: whole", {3.0f, 0.0f, 4.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, 3.0f, 4.0f},
        // Into a wall pushing +x: the x part goes, the stage push adds its own 2.
        {"into the wall", {-3.0f, 0.0f, 4.0f, 0.0f}, {2.0f, 0.0f, 0.0f, 0.0f}, 2.0f, 4.0f},
        {"away from it", {3.0f, 0.0f, 4.0f, 0.0f}, {2.0f, 0.0f, 0.0f, 0.0f}, 5.0f, 4.0f},
    };
    CVeskModulePositionBase* p = unit->GetPositionModule();
    for (const auto& c : cases) {
        // Pushes add up until this call drops them, so every case has to start with it. The check
        // after the loop confirms that nothing is left.
        module.UpdateActive();
        p->Warp({1000.0f, 0.0f, 1000.0f, 1.0f});
        module.AddPush(c.push);
        // Part -1 stands for a contact that belongs to no stage part. The x test is enough because
        // the table's stage pushes have no other component.
        if (c.stage.x != 0.0f) module.AddStageContact(-1, c.stage);
        // In the second case the push of -3 runs against the wall's +2, so its x part is removed
        // and only 2 remains, while z keeps its 4. In the third both point the same way and add up
        // to 5.
        module.ResolveCollision(p, true);
        EXPECT_FLOAT_EQ(p->GetPosition().x - 1000.0f, c.x) << c.name;
        EXPECT_FLOAT_EQ(p->GetPosition().z - 1000.0f, c.z) << c.name;
        EXPECT_FLOAT_EQ(p->GetMoveTarget().x - 1000.0f, c.x) << c.name;
    }
    module.UpdateActive();
    EXPECT_FALSE(module.HasAnyPush());
    // Actor pushes are flat: the y of 7 is dropped before it is recorded, so units cannot lift
    // each other.
    module.AddActorPush({1.0f, 7.0f, 0.0f, 0.0f});
    EXPECT_EQ(module.GetContactRecord().actorPush.y, 0.0f);
    EXPECT_EQ(module.GetFacingPart(), CVeskModuleCollisionBase::kNoFacingPart);
}

// A stage whose parts 0..10 are of the kind of their number and whose climb spots
// count their claims.
class PartAndSpotStage final : public IActionStage {
public:
    // A refused part leaves both outputs untouched. The number is unsigned, so a -1 converted to
    // it becomes a huge value and is refused as well.
    bool GetStagePart(std::uint32_t part, std::uint8_t* kind, std::int32_t* gimmick) const override {
        if (part > 10) return false;
        *kind = static_cast<std::uint8_t>(part);
        *gimmick = -1;
        return true;
    }
    // The spot indexes the array directly and must lie within 0 to 64.
    std::int32_t GetClimbSpotClaims(std::int32_t spot) const override { return claims[spot]; }
    void ReleaseClimbSpotClaim(std::int32_t spot) override { --claims[spot]; }
    std::int32_t claims[65] = {};
};

TEST_F(ActorModulesTest, ZoneContactStatesNeedAStandingUnitAndLastWhileItReengages) {
    CVeskDataBase* unit = UnitWithBody();
    auto& module = PushBack(unit);
    CVeskModulePositionBase* p = unit->GetPositionModule();
    PartAndSpotStage parts;
    // Zone parts 5..9 mark contact bits 2, 3, 4, 6 and 5; states 12..15 are read off
    // them as module bits 12 (part 6), 13 (part 7), 14 (part 9) and 15 (part 5 or 8).
    const struct {
        const char* name;
        float y;
        bool reengage;
        bool attribute18;
        std::vector<std::int32_t> parts;
        // Bit n here is module bit 12 + n. Part 6 gives 0x1, part 7 gives 0x2, part 9 gives 0x4
        // and parts 5 and 8 give 0x8, so parts 5, 6, 7 and 9 together make 0xF.
        std::uint32_t states;
    } cases[] = {
        {"standing in every zone", 0.0f, false, false, {5, 6, 7, 9}, 0xFu},
        {"out of them", 0.0f, false, false, {}, 0x0u},
        {"standing in the three", 0.0f, false, false, {6, 7, 9}, 0x7u},
        {"re-engaging keeps the two standing zones", 0.0f, true, false, {}, 0x3u},
        {"re-engaging in the air", 100.0f, true, false, {6, 7, 9}, 0x3u},
        {"in the air", 100.0f, false, false, {6, 7, 9}, 0x0u},
        {"attribute 18 keeps the no-entry state", 0.0f, false, true, {8}, 0x0u},
        {"a no-entry zone", 0.0f, false, false, {8}, 0x8u},
        {"attribute 18 keeps it set", 0.0f, false, true, {}, 0x8u},
    };
    // The cases share one module and their order matters, since some expect what the case before
    // left. Re-engaging starts from 0x7 and keeps 0x3. Attribute 18 freezes the no-entry bit
    // either way: part 8 cannot set it from 0x0, and its absence cannot clear it from 0x8.
    for (const auto& c : cases) {
        if (c.reengage) {
            SetUnitArmyFlags(1, std::uint64_t{1} << 54);
        } else {
            ClearUnitArmyFlags(1, std::uint64_t{1} << 54);
        }
        actorworld::WalkOf(unit).attributes[0] = c.attribute18 ? std::uint64_t{1} << 18 : 0;
        module.UpdateActive();
        p->Warp({1000.0f, c.y, 1000.0f, 1.0f});
        SetActionStage(&parts);
        // The contacts carry no push, so only the kind of the part counts and the unit stays where
        // it was warped to.
        for (std::int32_t part : c.parts) module.AddStageContact(part, {0.0f, 0.0f, 0.0f, 0.0f});
        module.ResolveCollision(p, true);
        // The stage is a local of this test, while the units are cleared later in TearDown, so it
        // must not stay registered.
        SetActionStage(&m_stage);
        EXPECT_EQ((module.m_flags >> 12) & 0xFu, c.states) << c.name;
    }
}

TEST_F(ActorModulesTest, CrossingIntoAnotherAreaNeedsThePassageAndAnOpenGate) {
    CVeskDataBase* unit = UnitWithBody();
    auto& module = PushBack(unit);
    CVeskModulePositionBase* p = unit->GetPositionModule();
    // Area 1 lies east of x 2000, area 0 west of it; a unit steps from 1900 to 2100.
    SFieldTables field = m_battle->GetFieldTables();
    for (std::uint32_t column = 0; column < field::kCells; ++column) {
        for (std::uint32_t row = 0; row < field::kCells; ++row) {
            SFieldCell& cell = field.cells[FieldRecordIndex(column, row)];
            // Byte 1 names the cell's area. Area 1 begins at column 4, so a column is 500 wide: x
            // 1900 falls into column 3 and area 0, x 2100 into column 4 and area 1.
            cell.bytes[1] = column >= 4 ? 1 : 0;
            cell.bytes[10] = 0; // one area per cell
        }
    }
    S_BATTLE_AREA& west = field.areas[0];
    S_BATTLE_AREA& east = field.areas[1];
    west.state = east.state = 1;
    west.kind = east.kind = 1;
    // The fixture sets this byte for area 0 only, so the second area has to receive it here.
    east.stageByte = 1;
    const struct {
        const char* name;
        std::int8_t eastState;
        bool gateOpen;
        bool freeOfAreaPushes;
        bool attribute43;
        float x;
    } cases[] = {
        {"into an area the side may not enter", 0, true, false, false, 1900.0f},
        {"through a shut gate", 1, false, false, false, 1900.0f},
        {"through an open gate", 1, true, false, false, 2100.0f},
        {"free of area pushes, past the shut gate", 1, false, true, false, 2100.0f},
        {"attribute 43 passes everywhere", 0, false, false, true, 2100.0f},
    };
    for (const auto& c : cases) {
        east.state = c.eastState;
        west.links[0].neighbour = 1;
        // The gate belongs to the link from west to east: 2 opens it and 0 shuts it. It is written
        // in every case because the battle keeps the value of the one before.
        west.links[0].stateA[0] = c.gateOpen ? 2 : 0;
        actorworld::WalkOf(unit).attributes[0] = c.attribute43 ? std::uint64_t{1} << 43 : 0;
        module.m_flags = c.freeOfAreaPushes ? (module.m_flags | (1u << 8)) : (module.m_flags & ~(1u << 8));
        // Warp marks where the step begins and SetPosition then moves the unit without resetting
        // that mark. The check compares the two, and a refused step returns position and target to
        // 1900.
        p->Warp({1900.0f, 0.0f, 1000.0f, 1.0f});
        p->SetPosition({2100.0f, 0.0f, 1000.0f, 1.0f});
        p->SetMoveTarget({2100.0f, 0.0f, 1000.0f, 1.0f});
        module.UpdateContactStates(p);
        EXPECT_EQ(p->GetPosition().x, c.x) << c.name;
        EXPECT_EQ(p->GetMoveTarget().x, c.x) << c.name;
    }
}

// ---------------------------------------------------------------- behaviour

TEST_F(ActorModulesTest, RideAndMarkerRequestsLastOneFrame) {
    actorworld::AddUnitEntries(*CAllPersonalData::GetInstance(), 40.0f);
    CVeskDataBase* unit = Unit(1);
    auto& behavior = *static_cast<CVeskModuleBehaviorNpc*>(unit->GetBehaviorModule());
    const struct {
        std::int32_t target;
        std::int32_t after;
    } cases[] = {{316, -1}, {317, 317}, {5, -1}};
    for (const auto& c : cases) {
        behavior.SetRideTarget(c.target);
        behavior.Update(); // the request is answered and dropped
        behavior.Update(); // no request: ids up to 316 are forgotten
        // 316 is the last id that is forgotten without a fresh request and 317 the first that
        // stays, so the two cases pin both sides of the limit.
        EXPECT_EQ(behavior.GetRideTarget(), c.after) << c.target;
    }
    behavior.SetMarkerRequest(3, 0);
    behavior.Update(); // no stone marker is usable without the story mode
    EXPECT_FALSE(behavior.IsMarkerAvailable());
    Vector4 out;
    behavior.ProjectOntoClimbSpot(&out, {5.0f, 9.0f, 5.0f, 1.0f});
    EXPECT_EQ(out.y, 0.0f); // the empty spot: its bottom, not 0 / 0
    EXPECT_FALSE(behavior.CanStartClimb());
}

TEST_F(ActorModulesTest, ARideCheckPlacesTheRiderBesideTheMountsSeatUnlessTheMountIsPressedToAPart) {
    actorworld::AddUnitEntries(*CAllPersonalData::GetInstance(), 40.0f);
    CVeskDataBase* rider = Unit(1);
    // The army needs its unit type before the unit is placed. Unit() does this itself, but the
    // mount is placed directly because it needs another kind.
    m_battle->GetArmy(2).SetUnitType(&m_type);
    CVeskDataBase* mount = PlaceUnit(2, 2, 0, {1000.0f, 0.0f, 1000.0f, 1.0f}, actorworld::kMountKind);
    ASSERT_NE(mount, nullptr);
    // Kind 24 has no composition of its own yet: a unit takes its identity.
    mount->GetStatusModule()->SetIdentity(mount, 24, 2, mount->GetStatusModule()->GetUpdateGroup());
    auto& seat = *static_cast<actorworld::CMountModel*>(mount->GetModelModule());
    auto& behavior = *static_cast<CVeskModuleBehaviorNpc*>(rider->GetBehaviorModule());
    const struct {
        const char* name;
        Vector4 at;
        bool model;
        // A rider exactly on the seat's axis counts as on the positive side, so straight ahead
        // gives 0x04 | 0x08 = 0x0C. A rider level with the seat is not in front, which leaves 0x02
        // or 0x04 alone.
        std::uint32_t flags; // bit 1 negative side, 2 positive side, 3 in front
    } cases[] = {
        {"ahead of the mount", {1000.0f, 0.0f, 1100.0f, 1.0f}, false, 0x0Cu},
        {"on its -x side", {900.0f, 0.0f, 1000.0f, 1.0f}, false, 0x02u},
        {"on its +x side", {1100.0f, 0.0f, 1000.0f, 1.0f}, false, 0x04u},
        // With its model the mount's seat faces +x.
        {"ahead of the seat", {1100.0f, 0.0f, 1000.0f, 1.0f}, true, 0x0Cu},
        {"ahead of the mount, beside the seat", {1000.0f, 0.0f, 1100.0f, 1.0f}, true, 0x02u},
    };
    for (const auto& c : cases) {
        // This switches between the mount's own facing and the seat of its model. The same rider
        // position at x 1100 is beside the mount in one case and ahead of the seat in the other.
        seat.valid = c.model;
        rider->GetPositionModule()->Warp(c.at);
        behavior.SetRideTarget(2);
        behavior.Update();
        EXPECT_EQ(behavior.GetRideCheck().flags & 0x1Fu, c.flags) << c.name;
        // The side is 1 for the negative side and 0 for the positive one: 0x02 gives 1, 0x0C gives
        // 0.
        EXPECT_EQ(behavior.GetRideSide(), static_cast<std::int32_t>((c.flags >> 1) & 1u)) << c.name;
        EXPECT_EQ(behavior.IsRideTargetInFront(), (c.flags & 8u) != 0) << c.name;
    }
    // A mount pressed against a part solid only for it cannot be boarded.
    PartAndSpotStage parts;
    SetActionStage(&parts);
    PushBack(mount).UpdateActive();
    PushBack(mount).AddStageContact(1, {1.0f, 0.0f, 0.0f, 0.0f});
    SetActionStage(&m_stage);
    // This makes sure the contact was recorded, so that the empty ride result below can be put
    // down to it. The flag lives in the mount's module and outlasts the switch back to the normal
    // stage.
    ASSERT_TRUE(PushBack(mount).TestContactFlags(1u));
    behavior.SetRideTarget(2);
    behavior.Update();
    EXPECT_EQ(behavior.GetRideCheck().flags & 0x1Fu, 0u);
    EXPECT_FALSE(behavior.HasRideResult());
}

TEST_F(ActorModulesTest, ACameraInvertingPlayerAimsTheOtherWay) {
    actorworld::AddUnitEntries(*CAllPersonalData::GetInstance(), 40.0f);
    m_battle->GetArmy(2).SetUnitType(&m_type);
    CVeskDataBase* unit = PlaceUnit(2, 2, 0, {1000.0f, 0.0f, 1000.0f, 1.0f}, actorworld::kMountKind);
    ASSERT_NE(unit, nullptr);
    static_cast<actorworld::CStickInput*>(unit->GetInputModule())->stick = 40;
    auto game = std::make_unique<CGameSaveData>();
    game->Reset();
    SetCurrentGameData(game.get());
    // This behaviour belongs to no unit and borrows the status module of the placed one, which
    // holds the player bits that the cases change.
    CVeskModuleBehaviorNpc behavior;
    behavior.m_status = unit->GetStatusModule();
    // Rate 0.1 at half of the full input 80: a step of 0.05.
    const struct {
        const char* name;
        std::uint64_t player;
        std::int32_t inverted;
        float pitch;
    } cases[] = {
        {"player 0", 1u, 0, 0.05f},
        {"player 0, inverted", 1u, 1, -0.05f},
        {"player 1, inverted", 2u, 1, -0.05f},
    };
    for (const auto& c : cases) {
        // Both player bits are cleared first, otherwise the last case would carry player 0 and
        // player 1 together.
        unit->GetStatusModule()->ClearState(3u);
        unit->GetStatusModule()->SetState(c.player);
        game->options.SetFlagOption(18, c.inverted);
        // Starting again puts the pitch back to 0. Without it the steps would add up and the
        // second case would end at 0 and not at -0.05.
        behavior.StartAim(0.1f, -1, 0);
        behavior.Update();
        EXPECT_FLOAT_EQ(behavior.GetAim().pitch, c.pitch) << c.name;
    }
    // The save data is owned by this test, so the global pointer has to be dropped before the
    // object is destroyed.
    SetCurrentGameData(nullptr);
}

// The climb spot is never filled by the game; a test fills it to see the stage's claims
// answered and handed back.
class ClimbingNpc final : public CVeskModuleBehaviorNpc {
public:
    S_CLIMB_SPOT& Climb() { return m_climb; }
};

TEST_F(ActorModulesTest, AClaimedClimbSpotBlocksAnotherClimberAndTermHandsAnAttachedClaimBack) {
    PartAndSpotStage spots;
    SetActionStage(&spots);
    ClimbingNpc npc;
    const struct {
        std::uint32_t state;
        std::int32_t claims;
        bool npcStarts, npcBlocked;
    } cases[] = {{2, 0, true, false}, {2, 1, false, false}, {3, 0, false, false}, {3, 2, false, true}};
    // State 2 is a climber about to start, which a single claim on the spot prevents. State 3 is
    // one already attached: it can no longer start, and two claims on its spot block it.
    for (const auto& c : cases) {
        npc.Climb().state = c.state;
        npc.Climb().claim = 5;
        spots.claims[5] = c.claims;
        EXPECT_EQ(npc.CanStartClimb(), c.npcStarts) << c.state << " " << c.claims;
        EXPECT_EQ(npc.IsClimbBlocked(), c.npcBlocked) << c.state << " " << c.claims;
    }
    // Only an attached climber holds a claim to give back.
    npc.Climb().state = 2;
    spots.claims[5] = 1;
    npc.Term();
    EXPECT_EQ(spots.claims[5], 1);
    EXPECT_EQ(npc.Climb().claim, -1);
    // The first Term has already reset the claim to -1, so state and claim both have to be filled
    // in again. This time the claim is handed back, the count falls from 1 to 0 and the state
    // returns to 0.
    npc.Climb().state = 3;
    npc.Climb().claim = 5;
    npc.Term();
    EXPECT_EQ(spots.claims[5], 0);
    EXPECT_EQ(npc.Climb().state, 0u);
    EXPECT_FALSE(npc.IsClimbBlocked());
    SetActionStage(&m_stage);
}

TEST_F(ActorModulesTest, AimStaysInItsLimitsAndAimTowardLandsFromEitherSide) {
    actorworld::AddUnitEntries(*CAllPersonalData::GetInstance(), 40.0f);
    CVeskDataBase* unit = Unit(1);
    auto& behavior = *static_cast<CVeskModuleBehaviorNpc*>(unit->GetBehaviorModule());
    behavior.StartAim(0.1f, -1, 0);
    S_AIM_STATE& aim = behavior.GetAim();
    EXPECT_EQ(aim.distance, 500.0f);
    const Vector4 above = {1000.0f, 500.0f, 1500.0f, 1.0f};
    const Vector4 below = {1000.0f, -500.0f, 1500.0f, 1.0f};
    for (const Vector4& point : {above, below}) {
        // The start of 0.3 lies between the two target pitches, so the aim has to move down for
        // one point and up for the other. With true it must land on the target in one call and not
        // stop short or overshoot.
        aim.pitch = 0.3f;
        behavior.AimToward(point, true);
        float pitch = 0.0f, yaw = 0.0f;
        const Vector4 origin = aim.Origin();
        PitchYawBetween(&pitch, &yaw, &origin, &point);
        EXPECT_NEAR(aim.pitch, pitch, 1e-4f);
        aim.pitch = 0.0f;
        behavior.AimToward(point, false); // one rate step at most
        // The step is limited by the rate of 0.1 given to StartAim. Its sign depends on which
        // point is aimed at, so only the size is compared.
        EXPECT_NEAR(std::fabs(aim.pitch), 0.1f, 1e-5f);
    }
    behavior.AimAtPoint(500.0f, above);
    // Looking up is a negative pitch, so a point above the unit may not give a positive one.
    EXPECT_LE(aim.pitch, 0.0f);
}

} // namespace
