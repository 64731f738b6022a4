// A swung weapon's trail: each new action time fills the band its edges swept since the
// last sample with two triangles per edge in the battle collision world.
#include "game/action/actions/CollisionModules.h"
#include "game/data/WeaponCollisionFixData.h"
#include "tests/game/battle/BattleCollisionScope.h"
#include "tests/game/battle/BattleWorldFixture.h"
#include "tests/game/stage/ActorWorldUnits.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using TrailUnit = CVeskDataTmpl<actorworld::CWalkAction, CVeskModuleCollisionPoly, CVeskModuleInputBase,
                                CVeskModuleModelBase, CVeskModuleMotionBase, actorworld::Position,
                                CVeskModuleEffectBase, CVeskModuleBehaviorBase, actorworld::CWalkStatus>;

// The first function builds the unit in the caller's block and the second tells how large that
// block must be. Both test the kind in the same way, so an unknown one gives null and size 0
// together; change them as a pair.
const SActorFactory& TrailFactory() {
    static const SActorFactory factory = {
        [](std::int32_t kind, void* block) -> CVeskDataBase* {
            return GetCompositionIndex(kind) < 0 ? nullptr : new (block) TrailUnit;
        },
        [](std::int32_t kind) -> std::size_t { return GetCompositionIndex(kind) < 0 ? 0 : sizeof(TrailUnit); }};
    return factory;
}

// The weapon turns about y by a tenth of a radian per time unit.
bool SwingingWeapon(const CVeskDataBase*, float time, Matrix44* out) {
    // At time 1 the angle is 0.1, and a point 100 out along x comes to 99.5 along x.
    const float a = 0.1f * time, s = std::sin(a), c = std::cos(a);
    *out = Matrix44{{{c, 0.0f, -s, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {s, 0.0f, c, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
    return true;
}
// Ignores the time it is given: angle 0 is the identity, so the edge lies in the same place at
// each sample.
bool StillWeapon(const CVeskDataBase*, float, Matrix44* out) { return SwingingWeapon(nullptr, 0.0f, out); }

class WeaponTrailTest : public BattleWorldTest {
protected:
    void SetUp() override {
        BattleWorldTest::SetUp();
        m_collision = std::make_unique<BattleCollisionScope>();
        ASSERT_TRUE(m_collision->IsReady());
        CAllWeaponResourceData::Create();
        CAllWeaponCollisionData::Create();
        // Weapon kind 1 (no weapon record) with one edge record: edge 0 from (10, 50, 0)
        // to (100, 50, 0) in the weapon's frame.
        CWeaponResourceData resource;
        resource.Reset();
        resource.weaponType = 1;
        // Slot 0 names the edge record with id 0 made below. 255 in both companions means no
        // further record; the last test puts 0 in the first one to get two.
        resource.slots[0] = 0;
        resource.companions[0] = 255;
        resource.companions[1] = 255;
        // The record goes through its stored form, so the table is filled by its own reading code
        // and not by setting its fields.
        ASSERT_TRUE(fixtures::ReadInto(*CAllWeaponResourceData::GetInstance(), fixtures::WriteRecord(resource)));
        CWeaponCollisionData edges;
        edges.Reset();
        edges.id = 0;
        edges.boxes[0] = {{10, 50, 0}, {100, 50, 0}};
        // 255 marks a segment as absent. The loop must run before segment 0 is set, or it would
        // take the one edge away again.
        for (auto& segment : edges.segments) segment.presence = 255;
        edges.segments[0] = {0, 0, 0};
        // Kept for the last test, which builds its fuller records from this one.
        m_edges = edges;
        ASSERT_TRUE(fixtures::ReadInto(*CAllWeaponCollisionData::GetInstance(), fixtures::WriteRecord(edges)));
        m_unit = MakeUnit(47, Actors().AllocateActorId(47));
        ASSERT_NE(m_unit, nullptr);
        // Explains the 1000 in the expected positions: the edge is turned in the weapon's frame
        // first and then moved to the actor.
        m_unit->GetPositionModule()->Warp({1000.0f, 0.0f, 1000.0f, 1.0f});
        // Replaces the source of the weapon's matrix, so the swing depends on the action time
        // alone and needs no animated model.
        Trail().m_weaponMatrix = &SwingingWeapon;
    }
    void TearDown() override {
        // The actors go first, while the collision world holding their triangles and the weapon
        // tables still exist.
        ClearAllActors();
        m_collision.reset();
        CAllWeaponCollisionData::Destroy();
        CAllWeaponResourceData::Destroy();
        BattleWorldTest::TearDown();
    }
    const SActorFactory* ActorFactory() const override { return &TrailFactory(); }
    // The cast holds because TrailFactory makes no other type than TrailUnit, whose collision
    // module is this class.
    CVeskModuleCollisionPoly& Trail() { return *static_cast<CVeskModuleCollisionPoly*>(m_unit->GetCollisionModule()); }
    // Stands for one frame: sets the action clock directly, then lets the trail compare it with
    // the time of its last sample.
    void SampleAt(float time) {
        m_unit->GetActionModule()->m_actionClock = time;
        Trail().UpdateActive();
    }
    std::int32_t Made() {
        std::int32_t n = 0;
        // A negative id marks an entry without a triangle, so this counts the triangles the trail
        // holds now, not all it ever made.
        for (std::int32_t i = 0; i < CVeskModuleCollisionPoly::kTriangles; ++i) n += Trail().GetTriangleId(i) >= 0;
        return n;
    }

    std::unique_ptr<BattleCollisionScope> m_collision;
    CVeskDataBase* m_unit = nullptr;
    CWeaponCollisionData m_edges;
};

TEST_F(WeaponTrailTest, TheFirstSampleRecordsAndEachNewTimeFillsTheBand) {
    ASSERT_EQ(Trail().m_bodyType, 5);
    SampleAt(1.0f);
    // A band needs two edge positions; the first sample only stores one, here with its end at x =
    // 1099.5.
    EXPECT_EQ(Made(), 0);
    // The edge's end, turned and placed at the actor.
    EXPECT_NEAR(Trail().m_previousEnd[0].x, 1000.0f + 100.0f * std::cos(0.1f), 1e-3f);
    SampleAt(2.0f);
    // The old and the new edge are opposite sides of a four-cornered patch, which takes two
    // triangles.
    ASSERT_EQ(Made(), 2);
    const std::uint32_t id = static_cast<std::uint32_t>(Trail().GetTriangleId(0));
    EXPECT_EQ(GetObjectGroup(id), 5);
    EXPECT_EQ(GetObjectMask(id), 76);
    // The tag carries the unit's status id, which leads from a triangle in the world back to its
    // actor.
    EXPECT_EQ(GetBattleCollisionWorld()->GetObjectTagValue(id), m_unit->GetStatusModule()->GetId());
    // The same time again releases the band and makes none.
    SampleAt(2.0f);
    EXPECT_EQ(Made(), 0);
    // An edge that did not move sweeps nothing.
    Trail().m_weaponMatrix = &StillWeapon;
    // Two samples are needed: the first still moves the edge from its swung place to the resting
    // one, and only the second finds it unmoved.
    SampleAt(3.0f);
    SampleAt(4.0f);
    EXPECT_EQ(Made(), 0);
}

TEST_F(WeaponTrailTest, WithoutAResourceRecordTheOldBandGoesAndNoneComes) {
    SampleAt(1.0f);
    SampleAt(2.0f);
    ASSERT_EQ(Made(), 2);
    // The clock still advances to 3, so a band would be due; with the record gone the old
    // triangles are released all the same.
    CAllWeaponResourceData::GetInstance()->Clear();
    SampleAt(3.0f);
    EXPECT_EQ(Made(), 0);
}

TEST_F(WeaponTrailTest, PointModeOneEndsTheEdgeAtItsMiddle) {
    Trail().m_pointMode = 1;
    SampleAt(1.0f);
    // The edge runs from 10 to 100, so its middle is 55; the start stays at 10.
    EXPECT_NEAR(Trail().m_previousEnd[0].x, 1000.0f + 55.0f * std::cos(0.1f), 1e-3f);
    EXPECT_NEAR(Trail().m_previousStart[0].x, 1000.0f + 10.0f * std::cos(0.1f), 1e-3f);
}

TEST_F(WeaponTrailTest, SevenEdgesOfTwoRecordsStopAtFourteenTriangles) {
    CWeaponCollisionData full = m_edges;
    // All seven segments use box 0, so they sweep the same band; only their number matters here.
    for (std::uint8_t k = 0; k < 7; ++k) full.segments[k] = {0, 0, 0};
    CWeaponCollisionData second = full;
    second.id = 1;
    fixtures::Bytes both = fixtures::WriteRecord(full);
    // Records lie one after the other in the stored form, so appending the bytes makes a table of
    // two.
    fixtures::Append(both, fixtures::WriteRecord(second));
    ASSERT_TRUE(fixtures::ReadInto(*CAllWeaponCollisionData::GetInstance(), both));
    // Copied out, because the read that follows writes into the table this record comes from.
    CWeaponResourceData resource = *CAllWeaponResourceData::GetInstance()->GetById(1);
    resource.companions[0] = 0; // two records
    ASSERT_TRUE(fixtures::ReadInto(*CAllWeaponResourceData::GetInstance(), fixtures::WriteRecord(resource)));
    SampleAt(1.0f);
    SampleAt(2.0f);
    // Two records of seven edges would ask for 28 triangles at two per edge; the trail stops when
    // its own entries are full.
    EXPECT_EQ(Made(), CVeskModuleCollisionPoly::kTriangles);
}

} // namespace
