// A unit standing on the deck of stage 0's generated moving ship, as the actor layer asks
// the stage where its move took it each step: the ship sails its track and the unit,
// moving nothing itself, is carried round with it, keeping its place on the deck. A unit
// beside the ship and one on the anchored ship stay where they are.
#include "engine/math/Math.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/StageActionAdapter.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/stage/GeneratedStage0World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kDeckStep = 1.0f / 60.0f;
// Some 33 km from the stage's origin a float's step is about 0.004: over the 1,300-odd
// steps of the round the rider's place rounds away by at most about that much a step.
constexpr float kDeckDrift = 5.0f;

Vector4 DeckPoint(const Matrix44& m, const Vector4& p) {
    Vector4 out;
    Vector3TransformPoint(&out, &m, &p);
    return out;
}

class GeneratedDeckRider : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        m_world.Load();
        ASSERT_TRUE(m_world.IsLoaded());
    }
    void TearDown() override {
        m_world.Unload();
        SystemHeapTest::TearDown();
    }
    static void Step() { GeneratedStage0World::Step(kDeckStep); }
    static CGimmickBasic* OfType(std::int32_t type) { return GeneratedStage0World::OfType(type); }
    // A unit standing still at the point: its frame's move, resolved by the stage, taken.
    Vector4 Stand(const Vector4& at) const {
        Vector4 first{}, second{};
        EXPECT_TRUE(m_stage.ResolveStageObjectsAt(&first, &second, at, Vector4{}));
        EXPECT_EQ(first.x, second.x);
        EXPECT_EQ(first.z, second.z);
        return Vector4{at.x + first.x, at.y + first.y, at.z + first.z, 1.0f};
    }

    GeneratedStage0World m_world;
    CStageActionAdapter m_stage;
};

TEST_F(GeneratedDeckRider, AUnitOnTheSailingShipsDeckIsCarriedRoundItsTrackAndOneBesideItStays) {
    auto* mover = dynamic_cast<CGimmickMoveShip*>(OfType(26));
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(mover->objects[0], nullptr);
    auto* dummy = dynamic_cast<CGimmickShipBasic*>(OfType(27));
    ASSERT_NE(dummy, nullptr);
    // On the moving ship's deck (the hull's top, 160 above its keel), a quarter of the way
    // to its stern; another on the anchored dummy ship's deck; one on the water beside.
    const Vector4 spot{0.0f, 160.0f, -250.0f, 1.0f};
    Vector4 rider = DeckPoint(mover->group->world, spot);
    Vector4 anchored = DeckPoint(dummy->group->world, spot);
    const Vector4 besideStart = DeckPoint(mover->group->world, Vector4{800.0f, 160.0f, 0.0f, 1.0f});
    Vector4 beside = besideStart;
    const Vector4 riderStart = rider, anchoredStart = anchored;

    ASSERT_TRUE(mover->RequestState(25));
    std::uint32_t steps = 0;
    float worst = 0.0f, farthest = 0.0f;
    while (mover->trackPart.state != SShipTrack::kArrived && steps < 60 * 40) {
        Step();
        ++steps;
        rider = Stand(rider);
        anchored = Stand(anchored);
        beside = Stand(beside);
        // Where the rider stands in the ship's own space: the spot it started on.
        Matrix44 inverse;
        (void)Matrix44InverseCopy(&inverse, &mover->group->world);
        const Vector4 there = DeckPoint(inverse, rider);
        const float off = std::hypot(there.x - spot.x, there.y - spot.y, there.z - spot.z);
        worst = std::fmax(worst, off);
        ASSERT_LT(off, kDeckDrift) << "carried with the deck, step " << steps << " of the track at " << mover->trackPart.time;
        farthest = std::fmax(farthest, std::hypot(rider.x - riderStart.x, rider.z - riderStart.z));
    }
    EXPECT_EQ(mover->trackPart.state, SShipTrack::kArrived) << "it sailed its whole track";
    EXPECT_GT(farthest, 2500.0f) << "the rider went round the water with it";
    EXPECT_NEAR(rider.x, riderStart.x, kDeckDrift) << "and came back with it to where it set out";
    EXPECT_NEAR(rider.z, riderStart.z, kDeckDrift);
    EXPECT_EQ(anchored.x, anchoredStart.x) << "the anchored deck does not move";
    EXPECT_EQ(anchored.z, anchoredStart.z);
    EXPECT_EQ(beside.x, besideStart.x) << "nothing carries what stands beside the ship";
    EXPECT_EQ(beside.z, besideStart.z);
    RecordProperty("worst_off_deck", std::to_string(worst));
}

} // namespace
