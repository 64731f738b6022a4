// The beam: its length over its life, and the one follow-up object it keeps while its
// tip rests on the ground.
#include "tests/game/action/AttackObjectFixture.h"

#include "engine/math/MathMatrix.h"
#include "game/action/actions/BeamAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"

#include <gtest/gtest.h>

namespace {

class BeamActionTest : public AttackObjectTest {
protected:
    void SetUp() override {
        AttackObjectTest::SetUp();
        m_records[0].objectKind = 11; // a beam
        m_records[0].launchSpeed = 20;
        m_records[0].flagsB = (1u << 20) | (1u << 8); // no life limit; the tip's ground contact ends nothing
        m_records[0].hitSuccessor = 1;
        m_records[1].objectKind = 255;
        m_records[1].flagsB = (1u << 20) | (1u << 8);
    }
    CVeskDataBase* Beam(const Vector4& at) {
        CVeskDataBase* beam = Shot(0, at);
        EXPECT_NE(beam, nullptr);
        EXPECT_EQ(beam->GetStatusModule()->GetKind(), 64);
        return beam;
    }
};

TEST_F(BeamActionTest, TheBeamGrowsByItsSpeedUpToItsTetherOrForItsWholeLife) {
    struct Case {
        std::int16_t tether;
        float at10, at100;
    };
    const Case cases[] = {{0, 200.0f, 2000.0f}, {500, 200.0f, 500.0f}};
    for (const Case& c : cases) {
        m_records[0].tetherDistance = c.tether;
        auto& beam = static_cast<CVeskModuleActionBeam&>(*Beam({1000.0f, 100.0f, 1000.0f, 1.0f})->GetActionModule());
        EXPECT_FLOAT_EQ(beam.GetBeamLength(), 0.0f);
        beam.m_actionClock = 10.0f;
        EXPECT_FLOAT_EQ(beam.GetBeamLength(), c.at10) << c.tether;
        beam.m_actionClock = 100.0f;
        EXPECT_FLOAT_EQ(beam.GetBeamLength(), c.at100) << c.tether;
    }
}

// The tip is then left to the attack object's own flight.
TEST_F(BeamActionTest, WithoutItsOwnersModelTheBeamKeepsItsOrigin) {
    CVeskDataBase* actor = Beam({1000.0f, 100.0f, 1000.0f, 1.0f});
    auto& beam = static_cast<CVeskModuleActionBeam&>(*actor->GetActionModule());
    Vector4 origin;
    beam.GetBeamOrigin(&origin);
    EXPECT_FLOAT_EQ(origin.x, 0.0f);
    EXPECT_FLOAT_EQ(origin.w, 1.0f);
    CVeskModulePositionBase* position = actor->GetPositionModule();
    position->m_auxVectorA = {7.0f, 8.0f, 9.0f, 1.0f};
    for (std::int32_t frame = 0; frame < 5; ++frame) RunAllActionPhases();
    EXPECT_FLOAT_EQ(position->m_auxVectorA.x, 7.0f);
}

TEST_F(BeamActionTest, OneFollowUpPerContactReleasedWhenTheContactEndsAndMadeAgainOnTheNext) {
    CVeskDataBase* actor = Beam({1000.0f, 0.0f, 1000.0f, 1.0f}); // its tip on the ground
    auto& beam = static_cast<CVeskModuleActionBeam&>(*actor->GetActionModule());
    const std::int32_t followKind = SelectAttackObjectKind(m_records[1]);
    for (std::int32_t frame = 0; frame < 4; ++frame) RunAllActionPhases();
    EXPECT_TRUE(beam.IsImpactSpawned());
    EXPECT_EQ(CountActorsOfKind(followKind), 1); // once for the whole contact
    actor->GetPositionModule()->SetPosition({1000.0f, 100.0f, 1000.0f, 1.0f}); // lifted off
    beam.UpdateFromMotion(nullptr);
    EXPECT_FALSE(beam.IsImpactSpawned());
    RunAllActionPhases();
    EXPECT_EQ(CountActorsOfKind(followKind), 0); // released with the contact
    actor->GetPositionModule()->SetPosition({1000.0f, 0.0f, 1000.0f, 1.0f});
    for (std::int32_t frame = 0; frame < 2; ++frame) RunAllActionPhases();
    EXPECT_TRUE(beam.IsImpactSpawned());
    // A new contact, a new follow-up: the first one went with its spawner pair.
    EXPECT_EQ(CountActorsOfKind(followKind), 1);
}

// A wall across the beam's way at z = wallZ (none at 0) and the terrain at a height.
class BeamWallWorld : public IActionWorld {
public:
    std::uint32_t CastCollisionRay(Vector4* hit, SCollisionHitInfo* /*info*/, const Vector4& start,
                                   const Vector4& direction, float length, std::uint64_t /*groupMask*/,
                                   ICollisionObjectVisitor* /*visitor*/) override {
        if (wallZ == 0.0f || direction.z <= 0.0f) return 1024;
        const float t = (wallZ - start.z) / direction.z;
        if (t < 0.0f || t > length) return 1024;
        *hit = {start.x + direction.x * t, start.y + direction.y * t, wallZ, 1.0f};
        return 5;
    }
    float wallZ = 0.0f;
};
class BeamTerrainStage : public IActionStage {
public:
    float GetTerrainHeight(const Vector4& /*position*/) const override { return height; }
    float height = 0.0f;
};

TEST_F(BeamActionTest, TheTipStopsAtAWallOrOnTheTerrainAndRestsThere) {
    BeamWallWorld world;
    BeamTerrainStage stage;
    SetActionWorld(&world);
    SetActionStage(&stage);
    struct Case {
        float wallZ, terrain;
        Vector4 tip;
        float ground; // the stored ground height; -1 when left as it was
    };
    // The joint points along +z from (1000, 100, 1000); 10 frames at 20 a frame: 200.
    const Case cases[] = {
        {0.0f, 0.0f, {1000.0f, 100.0f, 1200.0f, 1.0f}, -1.0f},
        {1100.0f, 0.0f, {1000.0f, 100.0f, 1100.0f, 1.0f}, 100.0f},  // the wall
        {0.0f, 150.0f, {1000.0f, 150.0f, 1200.0f, 1.0f}, 150.0f},   // below the terrain
        {1100.0f, 150.0f, {1000.0f, 100.0f, 1100.0f, 1.0f}, 100.0f}, // the wall first
    };
    Matrix44 joint;
    Matrix44Identity(&joint);
    for (const Case& c : cases) {
        world.wallZ = c.wallZ;
        stage.height = c.terrain;
        CVeskDataBase* actor = Beam({1000.0f, 100.0f, 1000.0f, 1.0f});
        auto& beam = static_cast<CVeskModuleActionBeam&>(*actor->GetActionModule());
        CVeskModulePositionBase* position = actor->GetPositionModule();
        position->SetGroundHeight(-1.0f);
        beam.m_actionClock = 10.0f;
        beam.PlaceBeam(position, joint, {1000.0f, 100.0f, 1000.0f, 1.0f});
        const Vector4 tip = position->GetPosition();
        EXPECT_NEAR(tip.y, c.tip.y, 1e-3f) << c.wallZ << " " << c.terrain;
        EXPECT_NEAR(tip.z, c.tip.z, 1e-3f) << c.wallZ << " " << c.terrain;
        EXPECT_NEAR(position->GetGroundHeight(), c.ground, 1e-3f) << c.wallZ << " " << c.terrain;
        EXPECT_FLOAT_EQ(position->m_auxVectorA.z, 1000.0f); // the origin
    }
    SetActionStage(nullptr);
    SetActionWorld(nullptr);
}

} // namespace

